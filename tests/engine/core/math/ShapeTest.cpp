/*
 * Checks noise values, axis-aligned boxes and the oriented box taken from a matrix against worked
 * numbers. The box cases use small whole numbers, so exact equality can be expected.
 */
#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Noise.h"
#include "engine/core/math/OrientedBox.h"

#include <gtest/gtest.h>

using namespace Qorv;

TEST(Noise, MatchesWorkedValues)
{
    struct Case
    {
        uint32_t octaves, seed;
        float v, expected;
    };
    // Reference values from an independent single-precision model.
    const Case cases[] = {
        {0, 0, 0.0f, -0.28179097175598145f},
        {0, 0, -1.0f, 0.7735419273376465f},
        {0, 0, -2.0f, -0.07223236560821533f},
        {0, 0, 0.5f, -0.12300747632980347f},
        {1, 7, 0.3f, 0.3855769634246826f},
        {1, 0, 2.75f, -0.05314898490905762f},
        {1, 0xDEADBEEFu, -3.4f, 0.2080831527709961f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, Noise(c.octaves, c.seed).NegOneToOne(c.v)) << c.octaves << " " << c.v;
}

TEST(Noise, NegativeIntegersUseTheLatticePointBelowAndStayContinuous)
{
    Noise noise(0, 3);
    // At v = -1 the lattice point used is -2 with t = 1: the value of -1.
    EXPECT_NEAR(noise.NegOneToOne(-1.0f), noise.NegOneToOne(-1.0f + 1e-6f), 1e-4f);
    // The points just above and just below -1 fall in different lattice cells, so agreement with
    // both shows there is no jump at the boundary.
    EXPECT_NEAR(noise.NegOneToOne(-1.0f), noise.NegOneToOne(-1.0f - 1e-6f), 1e-4f);
    // The weighted sum stays in range.
    for (float v : {0.0f, 0.25f, 7.6f, -3.3f})
    {
        float r = Noise(1, 5).NegOneToOne(v);
        EXPECT_GE(r, -1.0f);
        EXPECT_LE(r, 1.0f);
    }
    // More octaves than the table has rows are clamped, not read past it.
    EXPECT_FLOAT_EQ(Noise(15, 1).NegOneToOne(0.7f), Noise(40, 1).NegOneToOne(0.7f));
}

TEST(AxisAlignedBox, StartsInsideOutAndGrows)
{
    AxisAlignedBox box;
    Vector3 c;
    // An empty box has no real centre; the origin is reported for it.
    box.ComputeCenter(c);
    EXPECT_EQ(Vector3(0, 0, 0), c);
    // The first point sets both bounds, so the box has no extent yet.
    box.Expand(Vector3(1, -2, 3));
    EXPECT_EQ(Vector3(1, -2, 3), box.mMin);
    EXPECT_EQ(Vector3(1, -2, 3), box.mMax);
    AxisAlignedBox other;
    other.Expand(Vector3(-1, 4, 3));
    box.Expand(other);
    EXPECT_EQ(Vector3(-1, -2, 3), box.mMin);
    EXPECT_EQ(Vector3(1, 4, 3), box.mMax);
    box.ComputeCenter(c);
    EXPECT_EQ(Vector3(0, 1, 3), c);
}

TEST(OrientedBox, ScaleThenTranslateGivesHalfExtentsAndIdentityAxes)
{
    Matrix4 s, t, m;
    MatrixScale(s, 2, 4, 6);
    MatrixTranslate(t, 1, 2, 3);
    // Scaling comes first so that the translation is left alone; in the other order the centre
    // would be (2, 8, 18).
    MatrixMult(m, s, t);
    OrientedBox box;
    MatrixToOrientedBox(box, m);
    EXPECT_EQ(Vector3(1, 2, 3), box.mCenter);
    // Half of the 2, 4, 6 scale: the matrix is taken as acting on a cube of side 1 around the
    // origin.
    EXPECT_EQ(Vector3(1, 2, 3), box.mHalfExtents);
    EXPECT_EQ(Vector3(1, 0, 0), box.mAxes[0]);
    EXPECT_EQ(Vector3(0, 1, 0), box.mAxes[1]);
    EXPECT_EQ(Vector3(0, 0, 1), box.mAxes[2]);
}
