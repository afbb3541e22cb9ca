/*
 * Builds lengths, unit vectors and rotations on Dot, Cross and the Trig functions. Both
 * normalisers measure with VectorLength and differ only in when they fall back and to what.
 */
#include "engine/core/math/VectorMath.h"

#include "engine/core/math/MathTrig.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

namespace Qorv {

float VectorMax(const Vector3& v)
{
    float m = v.x > v.y ? v.x : v.y;
    return m > v.z ? m : v.z;
}

float VectorMax(const Vector4& v)
{
    float a = v.x > v.y ? v.x : v.y;
    float b = v.z > v.w ? v.z : v.w;
    return a > b ? a : b;
}

void VectorUp(Vector3& out)
{
    out = Vector3(0.0f, 1.0f, 0.0f);
}

float VectorLength(const Vector3& v)
{
    return TrigSqrt(Dot(v, v));
}

void VectorRotateY(Vector3& out, const Vector3& in, float angle)
{
    float c = TrigCos(angle);
    float s = TrigSin(angle);
    Vector3 v = in;
    // A quarter turn (c = 0, s = 1) takes +Z to +X and +X to -Z.
    out = Vector3(v.x * c + v.z * s, v.y, v.z * c - v.x * s);
}

void VectorRotateZ(Vector3& out, const Vector3& in, float angle)
{
    float c = TrigCos(angle);
    float s = TrigSin(angle);
    Vector3 v = in;
    out = Vector3(v.x * c - v.y * s, v.y * c + v.x * s, v.z);
}

void VectorRotateAxis(Vector3& out, const Vector3& in, const Vector3& axis, float angle)
{
    float c = TrigCos(angle);
    float s = TrigSin(angle);
    Vector3 v = in;
    Vector3 a = axis;
    // The middle term restores the part along the axis that v * c shrank: for v equal to a it adds
    // 1 - c, leaving v unchanged.
    out = v * c + a * (Dot(a, v) * (1.0f - c)) + Cross(a, v) * s;
}

Vector3 VectorNormalisedOrZero(const Vector3& v)
{
    const float length = VectorLength(v);
    // A NaN length fails this test too and gives zero.
    return length > 1e-6f ? v * (1.0f / length) : Vector3();
}

Vector3 VectorNormalisedOrZ(const Vector3& v)
{
    const float length = VectorLength(v);
    // Squares of tiny components can underflow, so a vector like (1e-23, 0, 0) also counts as zero
    // length.
    return length == 0.0f ? Vector3(0.0f, 0.0f, 1.0f) : v * (1.0f / length);
}

} // namespace Qorv
