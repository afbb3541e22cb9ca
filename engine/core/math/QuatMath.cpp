/*
 * Converts rotations between quaternions, Euler angles, axis and angle, and matrices, and applies
 * them to vectors. The conversions agree with the row-vector matrices of MatrixMath: a quaternion
 * and the matrix QuatToMatrix makes from it turn a vector the same way. Quaternions passed in are
 * expected to have unit length; QuatFromEuler and QuatFromAxisAngle normalise what they build.
 */
#include "engine/core/math/QuatMath.h"

#include "engine/core/math/MathTrig.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

#include <cmath>

namespace Qorv {

namespace {

constexpr float kEulerDeadZone = 0.001f;

// Angle from atan2, or 0 when both terms are too small to give a direction.
float EulerAngle(float numerator, float denominator)
{
    if (std::fabs(denominator) < kEulerDeadZone && std::fabs(numerator) < kEulerDeadZone)
        return 0.0f;
    return TrigAtan2(numerator, denominator);
}

} // namespace

void QuatSet(Quat& q, float x, float y, float z, float w)
{
    q = Quat(x, y, z, w);
}

void QuatTransformVector(Vector3& out, const Vector3& v, const Quat& q)
{
    // The vector travels as a quaternion with w = 0. A q that is not of unit length would scale
    // the result by its squared length.
    Quat t = q * Quat(v.x, v.y, v.z, 0.0f);
    Quat r = t * q.Conjugate();
    out = Vector3(r.x, r.y, r.z);
}

void QuatRotateVector(Vector3& out, const Quat& q, const Vector3& v)
{
    // For a unit q this equals QuatTransformVector with fewer products: t = 2 (u x v), then v + w
    // t + u x t. Note that the two functions take q and v in opposite order.
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t(2.0f * (u.y * v.z - u.z * v.y), 2.0f * (u.z * v.x - u.x * v.z), 2.0f * (u.x * v.y - u.y * v.x));
    out = Vector3(v.x + q.w * t.x + (u.y * t.z - u.z * t.y), v.y + q.w * t.y + (u.z * t.x - u.x * t.z),
                  v.z + q.w * t.z + (u.x * t.y - u.y * t.x));
}

void QuatFromEuler(Quat& q, const Vector3& e)
{
    float sx = TrigSin(e.x * 0.5f), cx = TrigCos(e.x * 0.5f);
    float sy = TrigSin(e.y * 0.5f), cy = TrigCos(e.y * 0.5f);
    float sz = TrigSin(e.z * 0.5f), cz = TrigCos(e.z * 0.5f);
    // The product qz * qy * qx written out, so the turn about X is applied first, then Y, then Z,
    // all about the fixed axes.
    Quat r(cy * sx * cz - sy * cx * sz, cy * sx * sz + sy * cx * cz, cy * cx * sz - sy * sx * cz,
           cy * cx * cz + sy * sx * sz);
    float length = TrigSqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (length != 0.0f)
        r = Quat(r.x / length, r.y / length, r.z / length, r.w / length);
    q = r;
}

// A right-angle turn about Z or X makes that angle's denominator vanish while
// its numerator does not; only when both vanish is the angle undefined.
void QuatToEuler(Vector3& e, const Quat& q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    // The terms are elements of the matrix QuatToMatrix builds: (0,1) over (0,0) for Z, (1,2) over
    // (2,2) for X, and minus (0,2) as the sine of Y. They undo the order used in QuatFromEuler,
    // with Y limited to a quarter turn either way.
    float ez = EulerAngle(2.0f * (x * y + z * w), w * w + x * x - y * y - z * z);
    float ex = EulerAngle(2.0f * (y * z + x * w), w * w - x * x - y * y + z * z);
    float s = -2.0f * (x * z - y * w);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    e = Vector3(ex, TrigAsin(s), ez);
}

void QuatFromAxisAngle(Quat& q, const Vector3& axis, float angle)
{
    Vector3 a = axis;
    float length = TrigSqrt(Dot(a, a));
    // A zero axis has no direction to normalise, so Z stands in for it.
    if (length == 0.0f)
        a = Vector3(0.0f, 0.0f, 1.0f);
    else
        a = Vector3(a.x / length, a.y / length, a.z / length);
    float s = TrigSin(angle * 0.5f);
    q = Quat(a.x * s, a.y * s, a.z * s, TrigCos(angle * 0.5f));
}

void QuatToAxisAngle(Vector4& out, const Quat& q)
{
    float length = TrigSqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // Near the identity the axis is lost in rounding, so the result is Y with angle 0. The negated
    // test sends NaN the same way.
    if (!(length > 0.0001f))
    {
        out = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
        return;
    }
    float w = q.w < -1.0f ? -1.0f : (q.w > 1.0f ? 1.0f : q.w);
    // The angle lies between 0 and a full turn: (0, 0, 0.7071, 0.7071) gives axis Z and about
    // 1.5708.
    out = Vector4(q.x / length, q.y / length, q.z / length, 2.0f * TrigAcos(w));
}

// Ties between candidates go to the later one in the order w, x, y, z.
void QuatFromMatrix(Quat& q, const Matrix4& m)
{
    float m00 = m(0, 0), m11 = m(1, 1), m22 = m(2, 2);
    // For a pure rotation these are the squares of w, x, y and z. They sum to 1, so the largest is
    // at least 0.25 and its root is safe to divide by. A half turn about X gives tw = 0 and tx =
    // 1, which is why w cannot be used every time.
    float tw = (1.0f + m00 + m11 + m22) / 4.0f;
    float tx = (1.0f + m00 - m11 - m22) / 4.0f;
    float ty = (1.0f - m00 + m11 - m22) / 4.0f;
    float tz = (1.0f - m00 - m11 + m22) / 4.0f;
    if (tw > tx && tw > ty && tw > tz)
    {
        float w = TrigSqrt(tw), k = 0.25f / w;
        // Element (1,2) minus (2,1) is 4xw, so multiplying by 0.25 / w leaves x; the other
        // branches work alike with their own component.
        q = Quat((m(1, 2) - m(2, 1)) * k, (m(2, 0) - m(0, 2)) * k, (m(0, 1) - m(1, 0)) * k, w);
    }
    else if (tx > ty && tx > tz)
    {
        float x = TrigSqrt(tx), k = 0.25f / x;
        q = Quat(x, (m(0, 1) + m(1, 0)) * k, (m(0, 2) + m(2, 0)) * k, (m(1, 2) - m(2, 1)) * k);
    }
    else if (ty > tz)
    {
        float y = TrigSqrt(ty), k = 0.25f / y;
        q = Quat((m(0, 1) + m(1, 0)) * k, y, (m(1, 2) + m(2, 1)) * k, (m(2, 0) - m(0, 2)) * k);
    }
    else
    {
        float z = TrigSqrt(tz), k = 0.25f / z;
        q = Quat((m(0, 2) + m(2, 0)) * k, (m(1, 2) + m(2, 1)) * k, z, (m(0, 1) - m(1, 0)) * k);
    }
}

void QuatToMatrix(Matrix4& m, const Quat& q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    // Rows are the images of the axes. A quarter turn about Z has z = w = 0.7071, so row 0 is
    // about (0, 1, 0), as in MatrixRotateZ.
    m = Matrix4(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0, 2 * (x * y - z * w),
                1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0, 2 * (x * z + y * w), 2 * (y * z - x * w),
                1 - 2 * (x * x + y * y), 0, 0, 0, 0, 1);
}

void MatrixBreakdown(Vector3& translation, Vector3& scale, Quat& rotation, const Matrix4& m)
{
    translation = Vector3(m(3, 0), m(3, 1), m(3, 2));
    Vector3 s;
    MatrixExtractScale(s, m);
    Matrix4 unit = m;
    // Rows 0-2 must have non-zero length, as each is divided by its own. Dividing takes the scale
    // out, because QuatFromMatrix expects unit rows.
    const float rowScale[3] = {s.x, s.y, s.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            unit(r, c) = m(r, c) / rowScale[r];
    scale = s;
    QuatFromMatrix(rotation, unit);
}

} // namespace Qorv
