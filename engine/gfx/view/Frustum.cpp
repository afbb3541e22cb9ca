/*
 * Classifies spheres and boxes against six planes whose normals point out of the volume. The
 * sphere test reads the planes alone. The box test also reads corner choices and absolute normals,
 * so ComputeCullingAccelerators must run after SetClipPlane and before TestAxisAlignedBox; the
 * stale flag records that this is due, but the tests do not check it.
 */
#include "engine/gfx/view/Frustum.h"

#include <cmath>

namespace Qorv {

Frustum::Frustum()
    : maPlanes{Plane(-1.0f, 0.0f, 0.0f, -1.0f), Plane(1.0f, 0.0f, 0.0f, -1.0f),  Plane(0.0f, -1.0f, 0.0f, -1.0f),
               Plane(0.0f, 1.0f, 0.0f, -1.0f),  Plane(0.0f, 0.0f, -1.0f, -1.0f), Plane(0.0f, 0.0f, 1.0f, -1.0f)}
{}

void Frustum::SetClipPlane(ClipPlane plane, const Plane& value)
{
    maPlanes[plane] = value;
    muFlags |= kFlagAcceleratorsStale;
}

void Frustum::ComputeCullingAccelerators()
{
    for (uint32_t i = 0; i < kNumPlanes; ++i)
    {
        const float n[3] = {maPlanes[i].nx, maPlanes[i].ny, maPlanes[i].nz};
        for (int axis = 0; axis < 3; ++axis)
        {
            // A component of 0 or more picks the box's maximum on that axis, a negative one its
            // minimum, which gives the corner farthest along the normal.
            maauCorner[i][axis] = n[axis] >= 0.0f ? 1 : 0;
            maafAbsNormals[i][axis] = std::fabs(n[axis]);
        }
    }
    muFlags &= static_cast<uint8_t>(~kFlagAcceleratorsStale);
}

void Frustum::GetCullingAcceleratorVertex(const AxisAlignedBox& box, ClipPlane plane, Vector3& out) const
{
    const uint8_t* corner = maauCorner[plane];
    out.x = corner[0] ? box.mMax.x : box.mMin.x;
    out.y = corner[1] ? box.mMax.y : box.mMin.y;
    out.z = corner[2] ? box.mMax.z : box.mMin.z;
}

int Frustum::TestSphere(const Sphere& sphere) const
{
    int result = Inside;
    for (const Plane& plane : maPlanes)
    {
        // The radius is compared directly with m, so normals must have unit length. With m = 0.5
        // and radius 1 the sphere straddles the plane, but the loop goes on because a later plane
        // may still exclude it.
        const float m = plane.Distance(sphere.mCenter);
        if (m - sphere.mfRadius > 0.0f)
            return Outside;
        if (m + sphere.mfRadius > 0.0f)
            result = Intersecting;
    }
    return result;
}

int Frustum::TestAxisAlignedBox(const AxisAlignedBox& box) const
{
    // A box with its x extents reversed is reported Inside untested, so it is not culled.
    if (box.mMax.x < box.mMin.x)
        return Inside;
    int result = Inside;
    const Plane& nearPlane = maPlanes[Near];
    const float dN = nearPlane.d;
    const float dF = maPlanes[Far].d;
    Vector3 c;
    // This corner lies deepest towards the near side; if even it is past the far plane, so is the
    // whole box. In the default cube, a box with z from 2 to 3 gives along = -2, and 2 - 1 > 0
    // means outside.
    GetCullingAcceleratorVertex(box, Near, c);
    float along = nearPlane.nx * c.x + nearPlane.ny * c.y + nearPlane.nz * c.z;
    if (-along + dF > 0.0f)
        return Outside; // beyond the far plane
    if (along + dN > 0.0f)
        result = Intersecting;
    GetCullingAcceleratorVertex(box, Far, c);
    along = nearPlane.nx * c.x + nearPlane.ny * c.y + nearPlane.nz * c.z;
    if (along + dN > 0.0f)
        return Outside; // before the near plane
    if (-along + dF > 0.0f)
        result = Intersecting;

    // The side planes use centre and half extents, r being the box's half size along the normal.
    // For x from 0.5 to 1.5 against the default right plane, m = 0 and r = 0.5, so the box
    // intersects.
    const Vector3 k = (box.mMin + box.mMax) * 0.5f;
    const Vector3 e = (box.mMax - box.mMin) * 0.5f;
    for (uint32_t i = Left; i <= Top; ++i)
    {
        const float m = maPlanes[i].Distance(k);
        const float r = maafAbsNormals[i][0] * e.x + maafAbsNormals[i][1] * e.y + maafAbsNormals[i][2] * e.z;
        if (m + r <= 0.0f)
            continue;
        result = Intersecting;
        if (m - r > 0.0f)
            return Outside;
    }
    return result;
}

} // namespace Qorv
