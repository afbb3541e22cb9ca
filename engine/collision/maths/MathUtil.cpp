/*
 * Converts between yaw angles, heading vectors, spherical coordinates, heading-pitch-roll triples
 * and quaternions, and finds the nearest point on a segment. The quaternion readers go through the
 * matrix rows built by Row0 to Row2, with Row2 giving the facing, so these rows and the builders
 * below must keep the same sign convention. Inputs without a usable direction get a fixed fallback
 * instead of a division by zero.
 */
#include "engine/collision/maths/MathUtil.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"

#include <cmath>

namespace Qorv {

const Vector3 LEFT_VECTOR3(1.0f, 0.0f, 0.0f);
const Vector3 UP_VECTOR3(0.0f, 1.0f, 0.0f);
const Vector3 FACING_VECTOR3(0.0f, 0.0f, 1.0f);
const Vector4 LEFT_VECTOR4(1.0f, 0.0f, 0.0f, 1.0f);
const Vector4 UP_VECTOR4(0.0f, 1.0f, 0.0f, 1.0f);
const Vector4 FACING_VECTOR4(0.0f, 0.0f, 1.0f, 1.0f);

namespace {

// Rows of the rotation matrix: the rotated +X, +Y and +Z.
Vector3 Row0(const Quat& q)
{
    return Vector3(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z),
                   2.0f * (q.x * q.z - q.w * q.y));
}

Vector3 Row1(const Quat& q)
{
    return Vector3(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                   2.0f * (q.y * q.z + q.w * q.x));
}

Vector3 Row2(const Quat& q)
{
    return Vector3(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                   1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

// Unit length, or the facing when v has no length.
Vector3 NormalisedOrFacing(const Vector3& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : FACING_VECTOR3;
}

} // namespace

void muBuildQuatFromYaw(Quat& out, float yaw)
{
    QuatFromAxisAngle(out, UP_VECTOR3, yaw);
}

float muGetYawFromQuat(const Quat& q)
{
    const Vector3 facing = Row2(q);
    return std::atan2(facing.x, facing.z);
}

float muGetYawFromHeadingVec(const Vector3& v)
{
    return std::atan2(v.x, v.z);
}

void muGetHeadingVecFromYaw(Vector3& out, float yaw)
{
    out = Vector3(std::sin(yaw), 0.0f, std::cos(yaw));
}

void muFromSphericalToVec(Vector3& out, float yaw, float pitch, float radius)
{
    const float flat = radius * std::cos(pitch);
    out = Vector3(flat * std::sin(yaw), radius * std::sin(pitch), flat * std::cos(yaw));
}

void muFromVecToSpherical(const Vector3& v, float* yaw, float* pitch, float* radius)
{
    const float lengthSq = Dot(v, v);
    // The limit applies to the squared length, so 1e-6 here means a length of 1e-3.
    if (lengthSq < 1.0e-6f)
    {
        if (yaw)
            *yaw = 0.0f;
        if (pitch)
            *pitch = kHalfPi;
        if (radius)
            *radius = 0.0f;
        return;
    }
    if (yaw)
        *yaw = std::atan2(v.x, v.z);
    if (!pitch && !radius)
        return;
    const float length = std::sqrt(lengthSq);
    if (pitch)
    {
        float sine = v.y / length;
        // Rounding can push the ratio just past 1, where asin returns NaN.
        sine = sine < -1.0f ? -1.0f : (sine > 1.0f ? 1.0f : sine);
        *pitch = std::asin(sine);
    }
    if (radius)
        *radius = length;
}

void muQuatToHeadingPitchRoll(Vector3& out, const Quat& q)
{
    const Vector3 facing = NormalisedOrFacing(Row2(q));
    float sine = facing.y < -1.0f ? -1.0f : (facing.y > 1.0f ? 1.0f : facing.y);
    // This equals atan2(x, z) except for where it wraps. A facing of -X gives pi/2 - pi = -pi/2,
    // while one turned slightly from there towards -Z gives nearly 3pi/2.
    out.x = kHalfPi - std::atan2(facing.z, facing.x);
    out.y = std::asin(sine);
    // With no roll the rotated +X has no height, so atan2 sees (positive, 0), returns pi/2 and the
    // roll comes out 0.
    out.z = kHalfPi - std::atan2(Row1(q).y, -Row0(q).y);
}

void muHeadingPitchRollToQuat(Quat& out, const Vector3& hpr)
{
    const float a = hpr.x * 0.5f;
    // Pitch and roll are negated because a positive turn about +X lowers the facing. A pitch of
    // pi/2 gives b = -pi/4, so x = -0.707 and w = 0.707, and Row2 then has y = 1: straight up.
    const float b = -hpr.y * 0.5f;
    const float c = -hpr.z * 0.5f;
    const float ca = std::cos(a), sa = std::sin(a);
    const float cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    Quat q(cc * ca * sb + sc * sa * cb, cc * sa * cb - sc * ca * sb, sc * ca * cb - cc * sa * sb,
           cc * ca * cb + sc * sa * sb);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length > 0.0f)
    {
        const float inv = 1.0f / length;
        q = Quat(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
    }
    out = q;
}

void muLookAtToQuat(Quat& out, const Vector3& direction, const Vector3& up)
{
    const Vector3 forward = NormalisedOrFacing(direction);
    // The order of the factors sets the handedness: +Y cross +Z is +X, the left side that row 0
    // must hold.
    Vector3 side = Cross(up, forward);
    const float sideLength = std::sqrt(Dot(side, side));
    // A side axis this short cannot be trusted: looking along up has no roll to keep.
    if (sideLength <= 1.0e-6f)
    {
        out = Quat();
        return;
    }
    side = side * (1.0f / sideLength);
    // Up is rebuilt from the two unit axes, because the caller's up need not be at right angles to
    // the direction.
    const Vector3 trueUp = NormalisedOrFacing(Cross(forward, side));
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

float ClosestPointOnSegment(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 d = b - a;
    const float lengthSq = Dot(d, d);
    if (lengthSq <= 0.001f)
    {
        out = a;
        return 0.0f;
    }
    // Projects p - a onto d as a fraction of the segment. For a = (0,0,0), b = (4,0,0) and p =
    // (1,3,0) this is 4/16 = 0.25, giving the point (1,0,0). Values outside 0 to 1 fall back to an
    // end point.
    const float t = (Dot(p, d) - Dot(a, d)) / lengthSq;
    if (t <= 0.0f)
    {
        out = a;
        return 0.0f;
    }
    if (t >= 1.0f)
    {
        out = b;
        return 1.0f;
    }
    out = a + d * t;
    return t;
}

} // namespace Qorv
