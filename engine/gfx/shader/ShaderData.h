#pragma once
// The parameter block of one material: its lighting material, culling mode,
// textures, shader-specific fields and an optional property animation. Each
// class describes its fields with a property list, which is how records name
// them. Reference counted; shader data with an animation, or whose class
// needs it, advances every frame on the update list (main thread only).
#include "engine/core/containers/GrowableArraySegmented.h"
#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderState.h"

#include <cstdint>

namespace Qorv {

class PropertyAnim;
class PropertyList;
class SerialData;
class Status;
class Texture;

class ShaderData
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    static constexpr uint32_t kIdLambert = 1;
    static constexpr uint32_t kIdUVAnimSingleTexture = 2;
    static constexpr uint32_t kIdSimpleLambert = 6;

    ShaderData();
    virtual ~ShaderData();
    ShaderData(const ShaderData&) = delete;
    ShaderData& operator=(const ShaderData&) = delete;

    virtual uint32_t GetId() const = 0;
    virtual PropertyList* GetPropertyList() const = 0;
    virtual bool IsTransparent() const = 0;
    virtual bool IsRenderedAfter() const { return false; }
    virtual bool NeedsDirectUpdate() const { return false; }
    // Copies the class's own fields, referencing every texture it copies.
    virtual void CopyParamsFromSrc(ShaderData* source) = 0;
    virtual uint16_t GetNumTextureSelections() const { return muTextureCount; }
    virtual Texture* GetTextureForSelection(unsigned short index)
    {
        (void)index;
        return GetBaseTexture();
    }
    virtual void SetTextureForSelection(unsigned short index, Texture* texture)
    {
        (void)index;
        SetBaseTexture(texture);
    }
    virtual Texture* GetBaseTexture() = 0;
    virtual void SetBaseTexture(Texture* texture) = 0;
    virtual void Update(float dt);
    virtual void SetupStateObjects(unsigned int pass, unsigned short flags)
    {
        (void)pass;
        (void)flags;
    }
    virtual void Compile() {}
    virtual void FixupDisplayList() {}
    virtual void PostRead() {}

    void AddRef() { ++muRefCount; }
    void RemoveRef();
    uint16_t GetRefCount() const { return muRefCount; }

    // One record (after its shader id). False, with the status failed, when
    // the stream ends early, a property has another type than the class's
    // property of that name, or a texture or animation reference names
    // nothing read from this file; the fields read so far stay.
    bool Read(SerialData* data, Status* status);
    // The shader id and the record: a new shader data with one reference,
    // or null (nothing kept) for an unknown id or a bad record.
    static ShaderData* ReadRecord(SerialData* data, Status* status);
    // An independent copy with one reference; null for an unregistered id.
    static ShaderData* Clone(ShaderData* source);

    void SetPropertyAnim(PropertyAnim* anim);
    PropertyAnim* GetPropertyAnim() const { return mpPropertyAnim; }
    void InitDirectUpdate();
    bool IsOnUpdateList() const { return mbOnUpdateList; }
    static void UpdateAll(float dt);

    bool HasSpecularComponent() const;
    // Sends the material to the device as the material state's dispatch does.
    void DispatchMaterial();

    MaterialState& GetMaterial() { return mMaterial; }
    const MaterialState& GetMaterial() const { return mMaterial; }
    uint32_t GetCullingMode() const { return muCullingMode; }
    void SetCullingMode(uint32_t mode) { muCullingMode = mode; }
    uint16_t GetTextureCount() const { return muTextureCount; }
    void SetTextureCount(uint16_t count) { muTextureCount = count; }

    static InlineList smUpdateList;
    static GrowableArraySegmented<ShaderData*> LoadingManager;

protected:
    // Stores texture into slot, referencing the new one before the old one is released.
    static void _setTexture(Texture*& slot, Texture* texture);

private:
    bool _checkPropertyTypes(SerialData* data);

    uint16_t muTextureCount = 0;
    uint16_t muRefCount = 1;
    ListNode mUpdateNode;
    PropertyAnim* mpPropertyAnim = nullptr;
    bool mbOnUpdateList = false;
    MaterialState mMaterial;
    uint32_t muCullingMode = 0;
};

} // namespace Qorv
