#pragma once
// A convex volume bounded by six planes, and the sphere and box tests that
// culling uses. A point p is outside a plane (n, d) when n.p + d > 0.
#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/render/Sphere.h"

#include <cstdint>

namespace Qorv {

struct Plane
{
    float nx = 1.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    float d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(float x, float y, float z, float dist) : nx(x), ny(y), nz(z), d(dist) {}
    float Distance(const Vector3& p) const { return nx * p.x + ny * p.y + nz * p.z + d; }
};

class Frustum
{
public:
    enum ClipPlane : uint32_t
    {
        Left = 0,
        Right = 1,
        Bottom = 2,
        Top = 3,
        Near = 4,
        Far = 5,
        kNumPlanes = 6,
    };
    enum Result : int
    {
        Inside = 0,
        Outside = 1,
        Intersecting = 2,
    };
    static constexpr uint8_t kFlagAcceleratorsStale = 0x1;

    Frustum(); // the cube from -1 to 1; accelerators not computed yet

    void SetClipPlane(ClipPlane plane, const Plane& value);
    const Plane& GetClipPlane(ClipPlane plane) const { return maPlanes[plane]; }
    uint8_t GetFlags() const { return muFlags; }

    // The per-plane corner choices and absolute normals the box test reads;
    // run after the planes change.
    void ComputeCullingAccelerators();
    // The box corner farthest along the plane's normal.
    void GetCullingAcceleratorVertex(const AxisAlignedBox& box, ClipPlane plane, Vector3& out) const;

    int TestSphere(const Sphere& sphere) const;
    // The far plane's normal is taken to be the negated near normal, as every
    // camera frustum has it.
    int TestAxisAlignedBox(const AxisAlignedBox& box) const;

private:
    Plane maPlanes[kNumPlanes];
    float maafAbsNormals[kNumPlanes][3] = {};
    uint8_t muFlags = 0;
    uint8_t maauCorner[kNumPlanes][3] = {};
};

} // namespace Qorv
