/*
 * Checks the quaternion and segment helpers on values worked by hand. The look-at and yaw results
 * are judged by the vectors they turn, through one shared helper and a tolerance of 1e-5, so the
 * tests don't depend on a quaternion's sign. The segment tests compare exactly.
 */
#include "engine/collision/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

using Qorv::Quat;
using Qorv::Vector3;

namespace {

Vector3 turn(const Quat& q, const Vector3& v)
{
    Vector3 out;
    Qorv::QuatTransformVector(out, v, q);
    return out;
}

void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(MathUtilTest, LookAtTurnsForwardAlongTheDirectionAndKeepsUpUp)
{
    // The last two directions are parallel to the up vector, where a cross product with up
    // vanishes; the turned x axis must still come out horizontal.
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -3}, {1, 1, 1}, {0, 5, 0}, {0, -1, 0}};
    for (const Vector3& d : directions)
    {
        Quat q;
        Qorv::muLookAtToQuat(q, d, Vector3(0, 1, 0));
        const Vector3 unit = d * (1.0f / std::sqrt(Qorv::Dot(d, d)));
        expectNear(turn(q, Vector3(0, 0, 1)), unit);
        EXPECT_NEAR(std::fabs(Qorv::Dot(turn(q, Vector3(1, 0, 0)), Vector3(0, 1, 0))), 0.0f, 1e-5f);
    }
    Quat q(1, 0, 0, 0);
    Qorv::muLookAtToQuat(q, Vector3(), Vector3(0, 1, 0));
    EXPECT_EQ(q.w, 1.0f);
}

TEST(MathUtilTest, YawTurnsAboutTheVerticalAxis)
{
    Quat q;
    Qorv::muBuildQuatFromYaw(q, 3.14159265f / 2);
    // A positive quarter turn takes +x to -z, which fixes the sign of yaw.
    expectNear(turn(q, Vector3(1, 0, 0)), Vector3(0, 0, -1));
}

TEST(MathUtilTest, ClosestPointIsClampedToTheSegment)
{
    Vector3 out;
    Qorv::ClosestPointOnSegment(out, Vector3(3, 4, 0), Vector3(0, 0, 0), Vector3(10, 0, 0));
    EXPECT_EQ(out, Vector3(3, 0, 0));
    Qorv::ClosestPointOnSegment(out, Vector3(-3, 4, 0), Vector3(0, 0, 0), Vector3(10, 0, 0));
    EXPECT_EQ(out, Vector3(0, 0, 0));
    // Both ends coincide, so the squared length is zero.
    Qorv::ClosestPointOnSegment(out, Vector3(3, 4, 0), Vector3(1, 1, 1), Vector3(1, 1, 1));
    EXPECT_EQ(out, Vector3(1, 1, 1));
}

} // namespace
