/*
 * Builds, inverts, multiplies and applies 4x4 matrices for row vectors. The projection helpers
 * reduce to MatrixOrtho and MatrixFrustum, and the adjoint and inverse functions share two
 * adjugate routines, one general and one affine, followed by a common store step. Matrix results
 * are built in a local or a temporary and assigned to the output last, which is what lets the
 * output be one of the inputs.
 */
#include "engine/core/math/MatrixMath.h"

#include "engine/core/math/MathTrig.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"

namespace Qorv {

void MatrixTranslate(Matrix4& m, const Vector3& t)
{
    MatrixTranslate(m, t.x, t.y, t.z);
}

void MatrixTranslate(Matrix4& m, float x, float y, float z)
{
    // The offset sits in row 3 because points are row vectors: the 1 in (p, 1) picks that row up
    // unscaled.
    m = Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

void MatrixScale(Matrix4& m, const Vector3& s)
{
    MatrixScale(m, s.x, s.y, s.z);
}

void MatrixScale(Matrix4& m, float x, float y, float z)
{
    m = Matrix4(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

void MatrixRotateX(Matrix4& m, float angle)
{
    float c = TrigCos(angle), s = TrigSin(angle);
    m = Matrix4(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

void MatrixRotateY(Matrix4& m, float angle)
{
    float c = TrigCos(angle), s = TrigSin(angle);
    m = Matrix4(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

void MatrixRotateZ(Matrix4& m, float angle)
{
    // At a quarter turn c is about 0 and s is 1, so row 0 becomes (0, 1, 0) and X lands on Y.
    float c = TrigCos(angle), s = TrigSin(angle);
    m = Matrix4(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// Translation by -eye, then the rotation whose columns are -left, up, -at.
void MatrixView(Matrix4& m, const Vector3& eye, const Vector3& left, const Vector3& up, const Vector3& at)
{
    // Row 3 is -eye times the rotation, so the eye itself lands on the origin; the left and at
    // columns are negated, which turns their dot products positive. The point eye + at comes out
    // at z = -1.
    m = Matrix4(-left.x, up.x, -at.x, 0, -left.y, up.y, -at.y, 0, -left.z, up.z, -at.z, 0, Dot(eye, left),
                -Dot(eye, up), Dot(eye, at), 1);
}

void MatrixOrtho(Matrix4& m, float left, float right, float bottom, float top, float zNear, float zFar, bool flag)
{
    // Opposite planes must differ, as each extent is a divisor. With near 1, far 5 and flag true
    // the depth terms are -0.25 and -1.25: z = -1 gives -1 and z = -5 gives 0. With flag false
    // they are -0.5 and -1.5, giving -1 and 1.
    float w = right - left, h = top - bottom, d = zFar - zNear;
    m = Matrix4(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, flag ? -1 / d : -2 / d, 0, -(right + left) / w,
                -(top + bottom) / h, flag ? -zFar / d : -(zFar + zNear) / d, 1);
}

void MatrixFrustum(Matrix4& m, float left, float right, float bottom, float top, float zNear, float zFar, bool flag)
{
    float w = right - left, h = top - bottom, d = zFar - zNear;
    // The -1 at (2,3) makes the resulting w equal to -z, the divisor for perspective. With near 1,
    // far 5 and flag true both depth terms are -1.25: z = -5 gives 6.25 - 1.25 = 5, and 5 / 5 = 1;
    // z = -1 gives 0.
    m = Matrix4(2 * zNear / w, 0, 0, 0, 0, 2 * zNear / h, 0, 0, (right + left) / w, (top + bottom) / h,
                flag ? -zFar / d : -(zFar + zNear) / d, -1, 0, 0, flag ? -zFar * zNear / d : -2 * zFar * zNear / d, 0);
}

void MatrixParallel(Matrix4& m, float fov, float aspect, float zNear, float zFar, bool flag)
{
    // The angle is in radians and aspect is width over height: a right-angle fov with near 1 and
    // aspect 2 gives a half width of 1 and a half height of 0.5.
    float halfWidth = zNear * TrigTan(fov * 0.5f);
    float halfHeight = halfWidth / aspect;
    MatrixOrtho(m, -halfWidth, halfWidth, -halfHeight, halfHeight, zNear, zFar, flag);
}

void MatrixPerspective(Matrix4& m, float fov, float aspect, float zNear, float zFar, bool flag)
{
    float halfWidth = zNear * TrigTan(fov * 0.5f);
    float halfHeight = halfWidth / aspect;
    MatrixFrustum(m, -halfWidth, halfWidth, -halfHeight, halfHeight, zNear, zFar, flag);
}

namespace {

// The adjugate of a (inverse times determinant) from the 2x2 minors of the
// top and bottom row pairs; also gives the determinant.
float Adjugate4x4(Matrix4& b, const Matrix4& a)
{
    // s0 to s5 are the minors of rows 0 and 1, c0 to c5 those of rows 2 and 3, both numbered by
    // column pair: 01, 02, 03, 12, 13, 23. Each cofactor below reuses three of them.
    float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1), s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3), s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3), s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3), c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2), c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2), c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    b = Matrix4(a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3, -a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3,
                a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3, -a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3,
                -a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1, a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1,
                -a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1, a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1,
                a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0, -a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0,
                a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0, -a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0,
                -a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0, a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0,
                -a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0, a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0);
    // Laplace expansion over the row pairs: each s is multiplied by the c of the two columns it
    // leaves out.
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

// Affine adjugate: 3x3 adjugate, translation cofactors in row 3, and the 3x3
// determinant at (3,3).
void Adjugate4x3(Matrix4& b, const Matrix4& r)
{
    // The names give the cell in the result, with the cofactor's sign already worked into the
    // order of the products.
    float a00 = r(1, 1) * r(2, 2) - r(1, 2) * r(2, 1), a01 = r(0, 2) * r(2, 1) - r(0, 1) * r(2, 2);
    float a02 = r(0, 1) * r(1, 2) - r(0, 2) * r(1, 1), a10 = r(1, 2) * r(2, 0) - r(1, 0) * r(2, 2);
    float a11 = r(0, 0) * r(2, 2) - r(0, 2) * r(2, 0), a12 = r(0, 2) * r(1, 0) - r(0, 0) * r(1, 2);
    float a20 = r(1, 0) * r(2, 1) - r(1, 1) * r(2, 0), a21 = r(0, 1) * r(2, 0) - r(0, 0) * r(2, 1);
    float a22 = r(0, 0) * r(1, 1) - r(0, 1) * r(1, 0);
    float d = r(2, 0) * (r(0, 1) * r(1, 2) - r(0, 2) * r(1, 1)) + r(0, 0) * (r(1, 1) * r(2, 2) - r(1, 2) * r(2, 1)) -
              r(1, 0) * (r(0, 1) * r(2, 2) - r(0, 2) * r(2, 1));
    float tx = r(3, 0), ty = r(3, 1), tz = r(3, 2);
    // Row 3 is -t times the 3x3 adjugate, so dividing everything by d yields -t times the inverse
    // rotation and scale. The d at (3,3) then becomes 1, up to rounding, and gives
    // MatrixInverse4x3 its determinant.
    b = Matrix4(a00, a01, a02, 0, a10, a11, a12, 0, a20, a21, a22, 0, -(tx * a00 + ty * a10 + tz * a20),
                -(tx * a01 + ty * a11 + tz * a21), -(tx * a02 + ty * a12 + tz * a22), d);
}

// The adjugate as it is (flag) or transposed.
void StoreAdjugate(Matrix4& out, const Matrix4& adjugate, bool flag)
{
    if (flag)
        out = adjugate;
    else
        MatrixTranspose(out, adjugate);
}

// The adjugate divided by the determinant; a singular matrix leaves out as it was.
void StoreInverse(Matrix4& out, Matrix4& adjugate, float determinant)
{
    // Only an exact zero counts as singular.
    if (determinant == 0.0f)
        return;
    const float k = 1.0f / determinant;
    for (float& e : adjugate.m)
        e *= k;
    out = adjugate;
}

} // namespace

void MatrixAdjoint4x4(Matrix4& out, const Matrix4& m, bool flag)
{
    Matrix4 b;
    Adjugate4x4(b, m);
    StoreAdjugate(out, b, flag);
}

void MatrixAdjoint4x3(Matrix4& out, const Matrix4& m, bool flag)
{
    Matrix4 b;
    Adjugate4x3(b, m);
    StoreAdjugate(out, b, flag);
}

void MatrixInverse4x4(Matrix4& out, const Matrix4& m)
{
    Matrix4 b;
    const float d = Adjugate4x4(b, m);
    StoreInverse(out, b, d);
}

void MatrixInverse4x3(Matrix4& out, const Matrix4& m)
{
    Matrix4 b;
    Adjugate4x3(b, m);
    StoreInverse(out, b, b(3, 3));
}

void MatrixExtractScale(Vector3& scale, const Matrix4& m)
{
    // Lengths carry no sign, so a mirrored axis reports the same scale as a plain one; a row of
    // (0, 3, 4) gives 5.
    scale = Vector3(TrigSqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1) + m(0, 2) * m(0, 2)),
                    TrigSqrt(m(1, 0) * m(1, 0) + m(1, 1) * m(1, 1) + m(1, 2) * m(1, 2)),
                    TrigSqrt(m(2, 0) * m(2, 0) + m(2, 1) * m(2, 1) + m(2, 2) * m(2, 2)));
}

void MatrixTranspose(Matrix4& out, const Matrix4& m)
{
    Matrix4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t(c, r) = m(r, c);
    out = t;
}

void MatrixCopy(Matrix4& out, const Matrix4& m)
{
    out = m;
}

void MatrixMult(Matrix4& out, const Matrix4& a, const Matrix4& b)
{
    // Writing the products straight into out would overwrite elements still to be read when out is
    // a or b.
    Matrix4 p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
    out = p;
}

Matrix4 MatrixProduct(const Matrix4& a, const Matrix4& b)
{
    // Returning by value lets products nest: MatrixProduct(MatrixProduct(s, r), t) applies s, then
    // r, then t.
    Matrix4 out;
    MatrixMult(out, a, b);
    return out;
}

void MatrixTransformPoint(Vector3& out, const Vector3& p, const Matrix4& m)
{
    Vector3 v = p;
    // Column 3 is not used, so no divide by w takes place; a projection matrix needs that done
    // separately.
    out = Vector3(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0) + m(3, 0),
                  v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1) + m(3, 1),
                  v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2) + m(3, 2));
}

void MatrixTransformVector(Vector3& out, const Vector3& d, const Matrix4& m)
{
    // Row 3 is left out, so translation does not affect directions.
    Vector3 v = d;
    out = Vector3(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                  v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}

} // namespace Qorv
