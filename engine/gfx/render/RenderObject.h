#pragma once
// A drawable model: a transform hierarchy that poses it, an optional bounding
// hierarchy, and mesh instances pairing meshes with shader data. On top of
// the shared content it carries what the draw loops hand the shaders: the
// world matrix, a light list, an effect shader and 16 bits of render flags.
// Clone makes per-instance copies sharing what the caller allows.
#include <cstddef>
#include <cstdint>

#include "engine/core/math/AxisAlignedBox.h"
#include "engine/gfx/render/Sphere.h"

namespace Qorv {

struct Matrix4;
class BoundingHierarchy;
class LightList;
class MeshInstance;
class SerialData;
class ShaderData;
class Status;
class SurfaceShader;
class TransformHierarchy;

// A shader data with a selection index or a selection count.
struct TextureSelection
{
    ShaderData* mpShaderData = nullptr;
    uint16_t muValue = 0;
};

class RenderObject
{
public:
    // Clone options; what is not shared is cloned.
    enum : unsigned int
    {
        kCloneShareMeshes = 0x1,
        kCloneShareShaders = 0x2,
        kCloneShareHierarchy = 0x4, // the transform and the bounding hierarchy
    };
    // Render flags: bits 0-7 a constant alpha.
    enum : uint16_t
    {
        kRenderFlagAlphaMask = 0x00FF,
        kRenderFlagBlend = 0x1000,
        kRenderFlagDepthTest = 0x2000,
        kRenderFlagDepthWrite = 0x4000,
        kRenderFlagFogOff = 0x8000,
        kRenderFlagsDefault = kRenderFlagDepthTest | kRenderFlagDepthWrite,
    };
    // State bits.
    enum : uint8_t
    {
        kStateVisible = 0x80,
        kStateWhollyInside = 0x40, // sector cull results
        kStateCulled = 0x20,
        kStateClipCandidate = 0x10,
        kStateSeveralSelections = 0x08, // a shader data has more than one texture selection
    };

    RenderObject();
    ~RenderObject();
    RenderObject(const RenderObject&) = delete;
    RenderObject& operator=(const RenderObject&) = delete;

    static void* operator new(size_t size) noexcept; // null when memory runs out
    static void operator delete(void* block);

    void AddRef() { ++miRefs; }
    // Deletes the object when the last reference goes.
    void RemoveRef();
    int GetRefCount() const { return miRefs; }

    // A new object sharing what options say (null when memory runs out).
    // Without kCloneShareHierarchy the source needs a bounding hierarchy
    // holding every instance's volume.
    static RenderObject* Clone(RenderObject* source, unsigned int options);

    void SetMatrix(const Matrix4* matrix) { mpMatrix = matrix; }
    const Matrix4* GetMatrix() const { return mpMatrix; }
    // Holds one reference, taken before the old one goes; the bounding
    // hierarchy follows it.
    void SetHierarchy(TransformHierarchy* hierarchy);
    TransformHierarchy* GetHierarchy() const { return mpHierarchy; }
    void SetBoundingHierarchy(BoundingHierarchy* hierarchy);
    BoundingHierarchy* GetBoundingHierarchy() const { return mpBoundingHierarchy; }

    // n fresh instances owned by this object (the old ones released); false
    // when memory runs out, leaving no instances.
    bool AllocateMeshes(unsigned int n);
    MeshInstance* GetMeshInstance(unsigned int i) const
    {
        return i < muMeshInstanceCount ? mppMeshInstances[i] : nullptr;
    }
    unsigned int GetNumMeshInstances() const { return muMeshInstanceCount; }
    unsigned int GetNumVertices() const { return muVertexCount; }
    unsigned int GetNumUniqueShaderData() const { return muUniqueShaderDataCount; }
    void SetNumUniqueShaderData(uint16_t count) { muUniqueShaderDataCount = count; }

    void SetLightList(LightList* list) { mpLightList = list; }
    LightList* GetLightList() const { return mpLightList; }
    // Drawn in place of every instance's own shader while set.
    void SetEffectShader(SurfaceShader* shader, void* data)
    {
        mpEffectShader = shader;
        mpEffectShaderData = data;
    }
    SurfaceShader* GetEffectShader() const { return mpEffectShader; }
    void* GetEffectShaderData() const { return mpEffectShaderData; }
    void SetRenderFlags(uint16_t flags) { muRenderFlags = flags; }
    uint16_t GetRenderFlags() const { return muRenderFlags; }
    void SetAlpha(uint8_t alpha) { muRenderFlags = uint16_t((muRenderFlags & ~kRenderFlagAlphaMask) | alpha); }
    uint8_t GetStateBits() const { return muStateBits; }
    void SetStateBits(uint8_t bits) { muStateBits |= bits; }
    void ClearStateBits(uint8_t bits) { muStateBits &= uint8_t(~bits); }
    void SetVisible(bool visible) { visible ? SetStateBits(kStateVisible) : ClearStateBits(kStateVisible); }
    const AxisAlignedBox& GetBox() const { return mBox; }
    void SetBox(const AxisAlignedBox& box) { mBox = box; }
    // The longest triangle edge of its meshes; the sector cull compares it with the guard band.
    float GetLongestEdge() const { return mfLongestEdge; }
    void SetLongestEdge(float length) { mfLongestEdge = length; }

    // out = composed matrix of the transform x the world matrix.
    void ComputeWorldMatrix(unsigned int transform, Matrix4& out) const;
    // The world sphere of a bounding volume, its radius scaled by the world
    // matrix's first row (or by radiusScale). False without a bounding
    // hierarchy, a world matrix or that volume.
    bool ComputeWorldBoundingSphereComposed(unsigned int volume, Sphere& out) const;
    bool ComputeWorldBoundingSphereComposed(unsigned int volume, Sphere& out, float radiusScale) const;

    // Applies to every instance the first record naming its shader data.
    void SelectTexture(const TextureSelection* list, unsigned short count);
    // One record per distinct shader data in first-use order, the rest zeroed:
    // the selected index, or the number of selections. Stops when list is full.
    void GetSelectedTextureIndex(TextureSelection* list, unsigned short count) const;
    void GetTextureSelections(TextureSelection* list, unsigned short count) const;

    bool ShadersUseSpecular() const;
    void PrepareSkinningBuffers();
    // Queues every instance, hidden ones too.
    void Render();

    // The render world's draw order: opaque before transparent, then by
    // shader, then by shader data.
    static bool MeshInstanceCompare(const MeshInstance* a, const MeshInstance* b);

    // Reads one render-object record over the current file's loading lists.
    // False on a short record, an unknown shader id or a reference beyond
    // what the file has read; the object then keeps what was read, for the
    // caller to release.
    bool Read(SerialData* stream, Status* status);

private:
    int miRefs = 1;

    bool _readMeshInstances(uint32_t count, SerialData* stream, Status* status);
    void _releaseMeshes();
    template <typename Fill>
    void _perShaderData(TextureSelection* list, unsigned short count, Fill fill) const;

    AxisAlignedBox mBox;
    float mfLongestEdge = 0.0f;
    const Matrix4* mpMatrix = nullptr;
    TransformHierarchy* mpHierarchy = nullptr;
    BoundingHierarchy* mpBoundingHierarchy = nullptr;
    MeshInstance** mppMeshInstances = nullptr;
    uint32_t muMeshInstanceCount = 0;
    LightList* mpLightList = nullptr;
    SurfaceShader* mpEffectShader = nullptr;
    void* mpEffectShaderData = nullptr;
    uint16_t muUniqueShaderDataCount = 0;
    uint16_t muVertexCount = 0;
    uint16_t muRenderFlags = kRenderFlagsDefault;
    uint8_t muStateBits = kStateVisible;
};

} // namespace Qorv
