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
class MeshInstance;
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
};

} // namespace Qorv
