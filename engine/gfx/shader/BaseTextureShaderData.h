#pragma once
// Shader data of a class whose own fields are still only its base texture
// ("Texture"): what the shaders that draw through one texture share until
// their parameters arrive. Other properties of a record are read and dropped.
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/SurfaceShader.h"

#include <cstddef>

namespace Qorv {

template <uint32_t Id>
class BaseTextureShaderData : public ShaderData
{
public:
    static constexpr uint32_t kId = Id;

    ~BaseTextureShaderData() override { _setTexture(mpTexture, nullptr); }

    static void InitPropertyList()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        if (sPropertyList.GetCount() != 0 && sPropertyList.AllAdded())
            return;
        sPropertyList.Clear();
        sPropertyList.AddNewProperty(kPropertyTypeTexture, "Texture", offsetof(BaseTextureShaderData, mpTexture));
#pragma GCC diagnostic pop
    }

    uint32_t GetId() const override
    {
        return Id;
    }
    PropertyList* GetPropertyList() const override
    {
        return &sPropertyList;
    }
    bool IsTransparent() const override
    {
        return false;
    }
    void CopyParamsFromSrc(ShaderData* source) override
    {
        _setTexture(mpTexture, static_cast<BaseTextureShaderData*>(source)->mpTexture);
    }
    Texture* GetBaseTexture() override
    {
        return mpTexture;
    }
    void SetBaseTexture(Texture* texture) override
    {
        _setTexture(mpTexture, texture);
    }

    static PropertyList sPropertyList;

    Texture* mpTexture = nullptr;
};

template <uint32_t Id>
PropertyList BaseTextureShaderData<Id>::sPropertyList;

// The registration of a one-pass surface shader over its own data class, so
// that meshes and records naming its id load and queue. Its pass sets nothing
// up unless the shader overrides SetupPass, as the shimmer does.
template <class Self, class DataClass>
class PendingSurfaceShader : public SurfaceShader
{
public:
    static constexpr uint32_t kId = DataClass::kId;

    static SurfaceShader* Create() { return new Self(); }
    static void Destroy(SurfaceShader* shader) { delete shader; }
    static ShaderData* CreateData() { return new DataClass(); }
    static void DestroyData(ShaderData* data) { delete data; }
    static void Init()
    {
        DataClass::InitPropertyList();
        ShaderFactory::RegisterShader(kId, Create, Destroy, CreateData, DestroyData);
    }

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    bool SetupPass(unsigned int, ShaderPassInfo*) const override { return false; }
};

} // namespace Qorv
