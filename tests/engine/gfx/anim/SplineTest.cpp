#include "engine/gfx/anim/Spline.h"
#include "engine/core/math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

using Qorv::Vector3;

namespace {

TEST(SplineTest, EvenlySpacedPointsOnALineAreCrossedAtAnEvenPace)
{
    Qorv::Spline spline;
    const Vector3 points[] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    ASSERT_TRUE(spline.SetControlPoints(points, 3));
    for (float t : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f})
    {
        Vector3 point, tangent;
        spline.Evaluate(t, point, tangent);
        EXPECT_NEAR(point.x, 10.0f * t, 1e-4f) << t;
        EXPECT_EQ(tangent, Vector3(1, 0, 0)) << t;
    }
}

TEST(SplineTest, ACurveRunsFromItsFirstToItsLastPointWithUnitTangents)
{
    Qorv::Spline spline;
    const Vector3 points[] = {{0, 0, 0}, {4, 0, 2}, {4, 3, 6}, {0, 1, 8}};
    ASSERT_TRUE(spline.SetControlPoints(points, 4));
    Vector3 point, tangent;
    spline.Evaluate(0.0f, point, tangent);
    EXPECT_NEAR(point.x, 0.0f, 1e-5f);
    EXPECT_NEAR(point.z, 0.0f, 1e-5f);
    spline.Evaluate(1.0f, point, tangent);
    EXPECT_NEAR(point.x, 0.0f, 1e-5f);
    EXPECT_NEAR(point.y, 1.0f, 1e-5f);
    EXPECT_NEAR(point.z, 8.0f, 1e-5f);
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
    {
        spline.Evaluate(t, point, tangent);
        EXPECT_NEAR(std::sqrt(Qorv::Dot(tangent, tangent)), 1.0f, 1e-5f) << t;
    }
}

TEST(SplineTest, DegenerateSplinesGiveAPointWithoutATangent)
{
    Qorv::Spline spline;
    Vector3 point(9, 9, 9), tangent(9, 9, 9);
    spline.Evaluate(0.5f, point, tangent);
    EXPECT_EQ(point, Vector3());
    EXPECT_EQ(tangent, Vector3());
    const Vector3 one[] = {{1, 2, 3}};
    ASSERT_TRUE(spline.SetControlPoints(one, 1));
    spline.Evaluate(0.5f, point, tangent);
    EXPECT_EQ(point, Vector3(1, 2, 3));
    EXPECT_EQ(tangent, Vector3());
}

} // namespace
