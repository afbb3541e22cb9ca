/*
 * Checks the vector, matrix and quaternion functions against results worked out by hand or reached
 * by a second route. Vectors are rows multiplied from the left, elements are addressed as m(row,
 * column), translation sits in row 3 and rotations are right-handed; nearly every expected value
 * here rests on those conventions. Comparisons use a tolerance where rounding is expected and
 * exact equality where the result must be a particular float.
 */
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/math/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Qorv;

namespace {

const float kPi = 3.14159265358979f;
const float kTol = 1e-5f;

void ExpectVec(const Vector3& expected, const Vector3& actual, const char* what, float tol = kTol)
{
    EXPECT_NEAR(expected.x, actual.x, tol) << what;
    EXPECT_NEAR(expected.y, actual.y, tol) << what;
    EXPECT_NEAR(expected.z, actual.z, tol) << what;
}

void ExpectMatrix(const Matrix4& expected, const Matrix4& actual, const char* what, float tol = kTol)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], tol) << what << " element " << i;
}

// Applies the matrix without dividing by w, which is enough for rotations, translations, views and
// orthographic projections.
Vector3 Point(const Matrix4& m, const Vector3& p)
{
    Vector3 out;
    MatrixTransformPoint(out, p, m);
    return out;
}

// Projects a view-space point and divides by w.
Vector3 Project(const Matrix4& m, const Vector3& p)
{
    // The w of a row vector (x, y, z, 1) comes from column 3, which Point does not return, so it
    // is worked out here.
    float w = p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3);
    Vector3 q = Point(m, p);
    return Vector3(q.x / w, q.y / w, q.z / w);
}

} // namespace

TEST(Maths, RotationsFollowTheRightHandedRowVectorConventions)
{
    Vector3 out;
    // Turning X by a quarter about Y gives -Z, the counterpart of Z turning to X in the table
    // below.
    VectorRotateY(out, Vector3(1, 0, 0), kPi / 2);
    ExpectVec(Vector3(0, 0, -1), out, "RotateY x");
    VectorRotateZ(out, Vector3(1, 0, 0), kPi / 2);
    ExpectVec(Vector3(0, 1, 0), out, "RotateZ x");
    out = Vector3(0, 0, 1);
    VectorRotateAxis(out, out, Vector3(1, 0, 0), kPi / 2); // aliased in/out
    ExpectVec(Vector3(0, -1, 0), out, "RotateAxis z about x");
    VectorUp(out);
    EXPECT_EQ(Vector3(0, 1, 0), out);

    Matrix4 m;
    struct Case
    {
        // The three builders share a signature, so a plain function pointer lets one loop cover
        // them.
        void (*rotate)(Matrix4&, float);
        Vector3 in, out;
        const char* what;
    };
    const Case cases[] = {
        {MatrixRotateX, Vector3(0, 1, 0), Vector3(0, 0, 1), "RotateX: Y to Z"},
        {MatrixRotateY, Vector3(0, 0, 1), Vector3(1, 0, 0), "RotateY: Z to X"},
        {MatrixRotateZ, Vector3(1, 0, 0), Vector3(0, 1, 0), "RotateZ: X to Y"},
    };
    for (const Case& c : cases)
    {
        c.rotate(m, kPi / 2);
        ExpectVec(c.out, Point(m, c.in), c.what);
    }
}

TEST(Maths, MatrixMultAppliesTheFirstMatrixFirst)
{
    Matrix4 rotate, translate, both;
    MatrixRotateZ(rotate, kPi / 2);
    MatrixTranslate(translate, 10, 0, 0);
    // (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0).
    MatrixMult(both, rotate, translate);
    ExpectVec(Vector3(10, 1, 0), Point(both, Vector3(1, 0, 0)), "rotate then translate");
    // With the operands swapped, (1, 0, 0) moves to (11, 0, 0) first and then turns to (0, 11, 0).
    MatrixMult(both, translate, rotate);
    ExpectVec(Vector3(0, 11, 0), Point(both, Vector3(1, 0, 0)), "translate then rotate");
}

TEST(Maths, QuaternionsAgreeWithTheMatrixRotations)
{
    const Vector3 eulers[] = {Vector3(0.3f, -0.7f, 1.1f), Vector3(-1.2f, 0.4f, -2.5f), Vector3(2.0f, 1.2f, 0.6f)};
    for (const Vector3& e : eulers)
    {
        Quat q;
        QuatFromEuler(q, e);
        Matrix4 rx, ry, rz, xy, xyz, fromQuat;
        MatrixRotateX(rx, e.x);
        MatrixRotateY(ry, e.y);
        MatrixRotateZ(rz, e.z);
        MatrixMult(xy, rx, ry);
        MatrixMult(xyz, xy, rz); // X first, then Y, then Z
        QuatToMatrix(fromQuat, q);
        ExpectMatrix(xyz, fromQuat, "euler matrix");

        Vector3 v(0.2f, -1.5f, 3.0f), byQuat;
        QuatTransformVector(byQuat, v, q);
        ExpectVec(Point(xyz, v), byQuat, "QuatTransformVector");

        Quat back;
        QuatFromMatrix(back, xyz);
        // q and -q describe the same rotation, and QuatFromMatrix may return either. The sign
        // brings both to the same side before the components are compared.
        float sign = back.w * q.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(q.x, sign * back.x, kTol);
        EXPECT_NEAR(q.w, sign * back.w, kTol);
    }
}

TEST(Maths, EulerRoundTripsAndTheNearZeroDenominators)
{
    // Y stays within a quarter turn and X and Z within a half turn. Beyond that, different angles
    // describe the same rotation and the originals could not be recovered.
    const Vector3 eulers[] = {Vector3(0.3f, -0.7f, 1.1f), Vector3(-2.9f, 1.4f, 2.9f), Vector3(0, 0, 0),
                              Vector3(1.0f, -1.5f, -0.2f)};
    for (const Vector3& e : eulers)
    {
        Quat q;
        Vector3 back;
        QuatFromEuler(q, e);
        QuatToEuler(back, q);
        // The tolerance is wider than usual because two of the cases have Y at 1.4 and -1.5, close
        // to the quarter turn where X and Z become hard to tell apart.
        ExpectVec(e, back, "round trip", 2e-4f);
    }
    // A right angle about Z (or X) makes that denominator 0 while the
    // numerator is 1: the angle is still reported.
    Quat q;
    Vector3 e;
    QuatFromEuler(q, Vector3(0, 0, kPi / 2));
    QuatToEuler(e, q);
    ExpectVec(Vector3(0, 0, kPi / 2), e, "90 about Z");
    QuatFromEuler(q, Vector3(kPi / 2, 0, 0));
    QuatToEuler(e, q);
    ExpectVec(Vector3(kPi / 2, 0, 0), e, "90 about X");
    // Both terms near zero (a right angle about Y, gimbal lock): 0.
    QuatFromEuler(q, Vector3(0, kPi / 2, 0));
    QuatToEuler(e, q);
    EXPECT_EQ(0.0f, e.x);
    EXPECT_EQ(0.0f, e.z);
    EXPECT_NEAR(kPi / 2, e.y, 1e-3f);
    // A zero quaternion stays zero.
    QuatFromEuler(q, Vector3(0, 0, 0));
    // Zero angles produce the identity quaternion, with w exactly 1.
    EXPECT_EQ(1.0f, q.w);
}

TEST(Maths, AxisAngleSubstitutes)
{
    Quat q;
    // An axis of zero length cannot be normalised, so Z is used instead. For a half turn the
    // quaternion is then (0, 0, sin 90, cos 90) = (0, 0, 1, 0).
    QuatFromAxisAngle(q, Vector3(0, 0, 0), kPi);
    EXPECT_NEAR(1.0f, q.z, kTol);
    EXPECT_NEAR(0.0f, q.w, kTol);
    QuatFromAxisAngle(q, Vector3(0, 2, 0), kPi / 2); // the axis is normalised
    // Half of the quarter turn is 45 degrees, whose sine is the square root of 0.5. Without
    // normalising, the axis length of 2 would double it.
    EXPECT_NEAR(std::sqrt(0.5f), q.y, kTol);
    Vector4 aa;
    // The identity has no axis of its own; the result is Y with an angle of 0.
    QuatToAxisAngle(aa, Quat(0, 0, 0, 1));
    EXPECT_EQ(0.0f, aa.x);
    EXPECT_EQ(1.0f, aa.y);
    EXPECT_EQ(0.0f, aa.z);
    EXPECT_EQ(0.0f, aa.w);
    // q still holds the quarter turn about Y from above, and its axis comes back with length 1.
    QuatToAxisAngle(aa, q);
    EXPECT_NEAR(1.0f, aa.y, kTol);
    EXPECT_NEAR(kPi / 2, aa.w, kTol);
}

TEST(Maths, QuatFromMatrixBranchesAndTies)
{
    Quat q;
    QuatFromMatrix(q, Matrix4::IDENTITY);
    EXPECT_EQ(1.0f, q.w);
    EXPECT_EQ(0.0f, q.x);

    // 180 degrees about X: trace -1, tw = 0 < tx = 1.
    Matrix4 m(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
    QuatFromMatrix(q, m);
    EXPECT_EQ(1.0f, q.x);
    EXPECT_EQ(0.0f, q.w);

    // 180 degrees about the diagonal of X and Y: tx = ty = 0.5, a tie that
    // goes to the later (y) branch.
    Matrix4 tie(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
    QuatFromMatrix(q, tie);
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), q.y);
    // The off-diagonal elements m(0, 1) and m(1, 0) sum to 2, and 0.25 / y times that sum is again
    // the square root of 0.5.
    EXPECT_FLOAT_EQ(0.25f / std::sqrt(0.5f) * 2.0f, q.x);
}

TEST(Maths, ViewAndProjectionMatricesMapTheWorkedPoints)
{
    Matrix4 view;
    // The second vector points to the viewer's left: passing -X makes world X come out on the
    // right. The eye at z = 10 looks along -Z, so the origin lies ten units ahead, at view z =
    // -10.
    MatrixView(view, Vector3(0, 0, 10), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1));
    ExpectVec(Vector3(0, 0, -10), Point(view, Vector3(0, 0, 0)), "view of origin");
    ExpectVec(Vector3(1, 0, -10), Point(view, Vector3(1, 0, 0)), "X is to the right");

    Matrix4 f;
    // With the flag true, depth runs from 0 at the near plane to 1 at the far plane; with false it
    // runs from -1 to 1.
    MatrixFrustum(f, -1, 1, -1, 1, 1, 100, true);
    EXPECT_NEAR(0.0f, Project(f, Vector3(0.5f, 0.5f, -1)).z, kTol);
    EXPECT_NEAR(1.0f, Project(f, Vector3(3, 3, -100)).z, kTol);
    MatrixFrustum(f, -1, 1, -1, 1, 1, 100, false);
    EXPECT_NEAR(-1.0f, Project(f, Vector3(0, 0, -1)).z, kTol);
    EXPECT_NEAR(1.0f, Project(f, Vector3(0, 0, -100)).z, 1e-4f);

    Matrix4 o;
    // The same flag gives a different range here: near maps to -1 and far to 0.
    MatrixOrtho(o, -2, 2, -1, 1, 1, 11, true);
    EXPECT_NEAR(-1.0f, Point(o, Vector3(0, 0, -1)).z, kTol);
    EXPECT_NEAR(0.0f, Point(o, Vector3(0, 0, -11)).z, kTol);
    EXPECT_NEAR(1.0f, Point(o, Vector3(2, 1, -5)).x, kTol);

    // 90-degree horizontal field at near 1: half width 1, half height 0.5.
    Matrix4 p, expected;
    MatrixPerspective(p, kPi / 2, 2.0f, 1, 100, true);
    MatrixFrustum(expected, -1, 1, -0.5f, 0.5f, 1, 100, true);
    ExpectMatrix(expected, p, "perspective");
    // Takes the same arguments as the perspective call and has the same extents, measured at the
    // near plane.
    MatrixParallel(p, kPi / 2, 2.0f, 1, 100, true);
    MatrixOrtho(expected, -1, 1, -0.5f, 0.5f, 1, 100, true);
    ExpectMatrix(expected, p, "parallel");
}

TEST(Maths, InversesAndAdjointsOfRegularAndSingularMatrices)
{
    Matrix4 a, b, ab, inv, product;
    MatrixRotateY(a, 0.7f);
    MatrixScale(b, 2, 3, 4);
    MatrixMult(ab, a, b);
    // Writing the translation row by hand keeps column 3 at (0, 0, 0, 1), which the 4x3 inverse
    // relies on.
    ab(3, 0) = 5;
    ab(3, 1) = -6;
    ab(3, 2) = 7;
    MatrixInverse4x4(inv, ab);
    MatrixMult(product, ab, inv);
    ExpectMatrix(Matrix4::IDENTITY, product, "4x4 inverse");
    MatrixInverse4x3(inv, ab);
    MatrixMult(product, ab, inv);
    ExpectMatrix(Matrix4::IDENTITY, product, "4x3 inverse");

    // Column 3 is (1, 0, 2, 5), so this matrix is not affine and is given to the 4x4 inverse
    // alone.
    Matrix4 general(2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 4, 2, 1, 2, 0, 5);
    MatrixInverse4x4(inv, general);
    MatrixMult(product, general, inv);
    ExpectMatrix(Matrix4::IDENTITY, product, "general 4x4 inverse");
    Matrix4 adj, cof;
    MatrixAdjoint4x4(adj, general, true);
    MatrixAdjoint4x4(cof, general, false);
    // The flag chooses between the adjoint and its transpose, the cofactor matrix. Both hold the
    // same numbers, so they must match exactly.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(adj(r, c), cof(c, r));

    Matrix4 translate;
    MatrixTranslate(translate, 1, 2, 3);
    MatrixInverse4x3(inv, translate);
    Matrix4 expected;
    MatrixTranslate(expected, -1, -2, -3);
    ExpectMatrix(expected, inv, "inverse translation");
    EXPECT_EQ(1.0f, inv(3, 3));

    // A zero row: the output keeps its earlier contents.
    Matrix4 singular = general;
    singular(1, 0) = singular(1, 1) = singular(1, 2) = singular(1, 3) = 0;
    // The nines mark the output, so any write made before the determinant is found to be zero
    // would show in the byte comparison.
    Matrix4 untouched(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    Matrix4 out = untouched;
    MatrixInverse4x4(out, singular);
    EXPECT_EQ(0, std::memcmp(&out, &untouched, sizeof out));
    MatrixInverse4x3(out, singular);
    EXPECT_EQ(0, std::memcmp(&out, &untouched, sizeof out));
}

TEST(Maths, BreakdownRecoversTranslationScaleAndRotation)
{
    Matrix4 s, r, sr;
    MatrixScale(s, 2, 3, 4);
    MatrixRotateZ(r, 0.5f);
    // Scale comes first, so rows 0 to 2 are the rotated axes with lengths 2, 3 and 4. In the other
    // order the scale would not be the row lengths.
    MatrixMult(sr, s, r);
    sr(3, 0) = 1;
    sr(3, 1) = 2;
    sr(3, 2) = 3;
    Vector3 t, scale;
    Quat q;
    MatrixBreakdown(t, scale, q, sr);
    ExpectVec(Vector3(1, 2, 3), t, "translation");
    ExpectVec(Vector3(2, 3, 4), scale, "scale");
    // A quaternion stores the half angle: 0.5 becomes 0.25.
    EXPECT_NEAR(std::sin(0.25f), q.z, kTol);
    EXPECT_NEAR(std::cos(0.25f), q.w, kTol);
}

TEST(Maths, TrigonometryIsComputedInDoubleAndRounded)
{
    Matrix4 m;
    const float angle = 1.2345678f;
    MatrixRotateX(m, angle);
    // Exact equality is intended: single-precision sine and cosine could differ from these in the
    // last bit.
    EXPECT_EQ(static_cast<float>(std::cos(static_cast<double>(angle))), m(1, 1));
    EXPECT_EQ(static_cast<float>(std::sin(static_cast<double>(angle))), m(1, 2));
}
