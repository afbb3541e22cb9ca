#pragma once
// Bounds of a mesh that stay valid under any rotation about its origin: a cube
// of half-size r, r the distance of the farthest vertex. Keyframed meshes that
// turn keep such bounds instead of recomputing them each step. The physics
// kit's own bounds of the mesh are left as they are.
#include "engine/collision/CollisionMesh.h"
#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

struct Matrix4;

class MaximalAabbMeshShape
{
public:
    QORV_TOKEN_NEW(CollisionMesh::GetMemoryToken())

    // scaling multiplies each vertex component-wise.
    explicit MaximalAabbMeshShape(const CollisionMesh& mesh, const Vector3& scaling = Vector3(1.0f, 1.0f, 1.0f));

    // r from the mesh's vertices; -1 (an inside-out box) when it has none.
    void computeMaximalAabb(const CollisionMesh& mesh);
    // The stored box moved by the transform's translation; rotation and tolerance play no part.
    void getAabb(const Matrix4& transform, float tolerance, AxisAlignedBox& out) const;

    float GetRadius() const { return mfRadius; }
    const AxisAlignedBox& GetLocalAabb() const { return mAabb; }

private:
    Vector3 mScaling;
    float mfRadius = -1.0f;
    AxisAlignedBox mAabb;
};

} // namespace Qorv
