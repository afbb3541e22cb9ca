#pragma once
// A drawable model: mesh instances placed by a transform hierarchy, with a
// local bounding sphere. Level streams carry one per model asset (the image
// of its file); meshes draw per-instance clones of them (Clone).
#include <cstddef>
#include <cstdint>

#include "engine/gfx/device/GfxBlobResource.h"
#include "engine/gfx/render/Sphere.h"

namespace Qorv {

struct Matrix4;
struct Vector3;
class BoundingHierarchy;
class Mesh;
class MeshInstance;
class SerialData;
class ShaderData;
class Status;
class TransformHierarchy;

class RenderObject : public GfxBlobResource
{
public:
    enum : unsigned int
    {
        kCloneShareMeshes = 0x1,
        kCloneShareShaders = 0x2,
        kCloneShareHierarchy = 0x4,
    };
    enum : uint32_t
    {
        kRenderFlagBlend = 0x1000,
    };

    RenderObject();
    ~RenderObject() override;

    // A per-instance copy of source; what the options do not share is copied.
    // Null when memory runs out.
    static RenderObject* Clone(RenderObject* source, unsigned int options);

    // Holds one reference on the hierarchy, taken before the old one goes.
    void SetHierarchy(TransformHierarchy* hierarchy);
    TransformHierarchy* GetHierarchy() const { return mpHierarchy; }

    // World bounding sphere of a bounding volume (only volume 0 exists), radius
    // times scale. False for another volume.
    bool ComputeWorldBoundingSphereComposed(unsigned int volume, Sphere& out, float scale) const;
    bool ShadersUseSpecular() const { return mbSpecular; }
    void PrepareSkinningBuffers() { ++muSkinningPrepares; }
    // The world matrix of one transform: the object's matrix, as bones carry no
    // offsets of their own yet.
    void ComputeWorldMatrix(unsigned int transformIndex, Matrix4& out) const;

    // Copies the instances; false when memory runs out.
    bool SetMeshInstances(const MeshInstance* instances, unsigned int count);
    MeshInstance* GetMeshInstances() const { return mpInstances; }
    unsigned int GetNumMeshInstances() const { return muInstanceCount; }

    void SetLocalBoundingSphere(const Sphere& sphere) { mLocalSphere = sphere; }
    void SetShadersUseSpecular(bool on) { mbSpecular = on; }
    uint32_t GetSkinningPrepareCount() const { return muSkinningPrepares; }

    const Matrix4* mpMatrix = nullptr; // the world matrix the owner keeps
    const Vector3* mpScale = nullptr;  // the owner's visual scale
    uint32_t muRenderFlags = 0;
    uint8_t muAlpha = 255;

private:
    TransformHierarchy* mpHierarchy = nullptr;
    MeshInstance* mpInstances = nullptr;
    unsigned int muInstanceCount = 0;
    Sphere mLocalSphere;
    bool mbSpecular = false;
    uint32_t muSkinningPrepares = 0;

    // ---- Filled by the render-object record reader (RenderObjectRecord.cpp) ----
public:
    enum : uint8_t
    {
        kStateVisible = 0x80,
        kStateSeveralSelections = 0x08, // a shader data offers more than one texture selection
    };

    // Reads one render-object record over the current file's loading lists.
    // False on a short record, an unknown shader id or a reference beyond
    // what the file has read; the object then keeps what was read, for the
    // caller to release.
    bool Read(SerialData* stream, Status* status);
    // Holds one reference, taken before the old one goes.
    void SetBoundingHierarchy(BoundingHierarchy* hierarchy);
    BoundingHierarchy* GetBoundingHierarchy() const { return mpBoundingHierarchy; }
    unsigned int GetNumVertices() const { return muVertexCount; }
    unsigned int GetNumUniqueShaderData() const { return muUniqueShaderDataCount; }
    uint8_t GetStateBits() const { return muStateBits; }
    void SetStateBits(uint8_t bits) { muStateBits |= bits; }

private:
    // One reference on each mesh and shader data the read instances name,
    // released with the object.
    struct SHeldContent
    {
        SHeldContent() = default;
        SHeldContent(const SHeldContent&) = delete;
        SHeldContent& operator=(const SHeldContent&) = delete;
        ~SHeldContent();
        bool Hold(Mesh* mesh, ShaderData* shaderData); // false when memory runs out

        Mesh** mppMeshes = nullptr;
        ShaderData** mppShaderData = nullptr;
        unsigned int muCount = 0;
        unsigned int muCapacity = 0;
    };
    bool _readMeshInstances(uint32_t count, SerialData* stream, Status* status);

    BoundingHierarchy* mpBoundingHierarchy = nullptr;
    uint16_t muUniqueShaderDataCount = 0;
    uint16_t muVertexCount = 0;
    uint8_t muStateBits = kStateVisible;
    SHeldContent mHeld;
};

} // namespace Qorv
