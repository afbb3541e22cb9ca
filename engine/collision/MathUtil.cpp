/*
 * Builds rotations from a yaw angle or a look direction and finds the nearest point on a segment,
 * keeping no state between calls.
 */
#include "engine/collision/MathUtil.h"

#include "engine/core/math/MathTrig.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Vector3.h"

#include <cmath>

namespace Qorv {

namespace {

// Compared with squared lengths, so a vector of length 1e-6 or less counts as having no direction.
constexpr float kTinyLengthSq = 1.0e-12f;

bool normalise(Vector3& v)
{
    const float lengthSq = Dot(v, v);
    if (lengthSq <= kTinyLengthSq)
        return false;
    v = v * (1.0f / std::sqrt(lengthSq));
    return true;
}

} // namespace

void muBuildQuatFromYaw(Quat& out, float yaw)
{
    out = Quat(0.0f, TrigSin(yaw * 0.5f), 0.0f, TrigCos(yaw * 0.5f));
}

void muLookAtToQuat(Quat& out, const Vector3& direction, const Vector3& up)
{
    Vector3 forward = direction;
    if (!normalise(forward))
    {
        out = Quat();
        return;
    }
    // Up (0, 1, 0) and forward (0, 0, 1) give side (1, 0, 0); crossing forward with side then
    // gives (0, 1, 0), already of unit length.
    Vector3 side = Cross(up, forward);
    if (!normalise(side))
    {
        // Looking straight along up: any axis across the direction will do.
        side = Cross(std::fabs(forward.x) < 0.9f ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 0.0f, 1.0f), forward);
        // Cannot fail, as the axis chosen above is well away from parallel to forward.
        normalise(side);
    }
    const Vector3 trueUp = Cross(forward, side);
    Matrix4 m = Matrix4::IDENTITY;
    m(0, 0) = side.x;
    m(0, 1) = side.y;
    m(0, 2) = side.z;
    m(1, 0) = trueUp.x;
    m(1, 1) = trueUp.y;
    m(1, 2) = trueUp.z;
    m(2, 0) = forward.x;
    m(2, 1) = forward.y;
    m(2, 2) = forward.z;
    QuatFromMatrix(out, m);
}

void ClosestPointOnSegment(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 ab = b - a;
    const float lengthSq = Dot(ab, ab);
    if (lengthSq <= 0.0f)
    {
        out = a;
        return;
    }
    // With a (0, 0, 0), b (10, 0, 0) and p (12, 3, 0), t is 120 / 100 = 1.2, clamped to 1, which
    // gives b.
    float t = Dot(p - a, ab) / lengthSq;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    out = a + ab * t;
}

} // namespace Qorv
