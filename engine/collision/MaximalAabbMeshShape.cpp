/*
 * Measures the farthest scaled vertex from the mesh origin once, at construction, and afterwards
 * only shifts the resulting cube to where the mesh stands.
 */
#include "engine/collision/MaximalAabbMeshShape.h"

#include <cmath>

#include "engine/collision/CollisionMesh.h"
#include "engine/core/math/Matrix4.h"

namespace Qorv {

MaximalAabbMeshShape::MaximalAabbMeshShape(const CollisionMesh& mesh, const Vector3& scaling) : mScaling(scaling)
{
    computeMaximalAabb(mesh);
}

void MaximalAabbMeshShape::computeMaximalAabb(const CollisionMesh& mesh)
{
    // Starts below zero so that a mesh without vertices differs from one whose only vertex is at
    // the origin, which gives radius 0.
    float largest = -1.0f;
    for (uint32_t p = 0; p < mesh.GetPartCount(); ++p)
    {
        const CollisionMeshPart* part = mesh.GetPart(p);
        const float* v = part->GetVertices();
        for (uint32_t i = 0; i < part->GetVertexCount(); ++i, v += 3)
        {
            // Scaling comes before measuring, since uneven factors can change which vertex is
            // farthest. Vertex (1, 2, 2) at scale 1 gives 9, hence radius 3.
            const float x = v[0] * mScaling.x;
            const float y = v[1] * mScaling.y;
            const float z = v[2] * mScaling.z;
            const float squared = x * x + y * y + z * z;
            if (squared > largest)
                largest = squared;
        }
    }
    mfRadius = largest < 0.0f ? -1.0f : std::sqrt(largest);
    mAabb.mMin = Vector3(-mfRadius, -mfRadius, -mfRadius);
    mAabb.mMax = Vector3(mfRadius, mfRadius, mfRadius);
}

void MaximalAabbMeshShape::getAabb(const Matrix4& transform, float, AxisAlignedBox& out) const
{
    // Row 3 of the matrix holds the translation.
    const Vector3 translation(transform(3, 0), transform(3, 1), transform(3, 2));
    out.mMin = mAabb.mMin + translation;
    out.mMax = mAabb.mMax + translation;
}

} // namespace Qorv
