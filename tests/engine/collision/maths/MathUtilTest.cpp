/*
 * Checks the helpers that convert between directions, yaw angles, spherical coordinates and
 * quaternions, and the closest point on a segment. Yaw 0 faces +Z and a positive yaw turns towards
 * +X. Most conversions are tested in both directions, along with the inputs that have no natural
 * answer, such as a zero vector or a segment of almost no length.
 */
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Vector3.h"
#include "tests/support/MotionExpect.h"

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

TEST(MathUtilTest, LookAtTurnsForwardAlongTheDirectionAndKeepsUpUp)
{
    // None of these has unit length, so the function has to normalise them itself.
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -3}, {1, 1, 1}, {0.3f, 5, 0}};
    for (const Vector3& d : directions)
    {
        Quat q;
        Qorv::muLookAtToQuat(q, d, Vector3(0, 1, 0));
        const Vector3 unit = d * (1.0f / std::sqrt(Qorv::Dot(d, d)));
        QorvTest::ExpectNearVector(turn(q, Vector3(0, 0, 1)), unit, 1e-5f);
        // The turned side axis stays level, which means that the rotation adds no roll.
        EXPECT_NEAR(std::fabs(Qorv::Dot(turn(q, Vector3(1, 0, 0)), Vector3(0, 1, 0))), 0.0f, 1e-5f);
    }
    // No direction looks along +Z; a direction along up has no side axis: both the identity.
    for (const Vector3& d : {Vector3(), Vector3(0, 0, 1), Vector3(0, 5, 0), Vector3(0, -1, 0)})
    {
        Quat q(1, 0, 0, 0);
        Qorv::muLookAtToQuat(q, d, Vector3(0, 1, 0));
        EXPECT_NEAR(q.w, 1.0f, 1e-6f);
        QorvTest::ExpectNearVector(Vector3(q.x, q.y, q.z), Vector3(), 1e-5f);
    }
}

TEST(MathUtilTest, YawTurnsAboutTheVerticalAxis)
{
    Quat q;
    Qorv::muBuildQuatFromYaw(q, 3.14159265f / 2);
    // A quarter turn takes +X to -Z, and so +Z to +X.
    QorvTest::ExpectNearVector(turn(q, Vector3(1, 0, 0)), Vector3(0, 0, -1), 1e-5f);
}

TEST(MathUtilTest, ClosestPointIsClampedToTheSegmentAndReturnsItsParameter)
{
    Vector3 out;
    // The point projects to x = 3 on a segment of length 10, giving 0.3. The next two project to
    // -3 and 13 and are clamped to the ends.
    EXPECT_FLOAT_EQ(0.3f, Qorv::ClosestPointOnSegment(out, Vector3(3, 4, 0), Vector3(0, 0, 0), Vector3(10, 0, 0)));
    EXPECT_EQ(out, Vector3(3, 0, 0));
    EXPECT_EQ(0.0f, Qorv::ClosestPointOnSegment(out, Vector3(-3, 4, 0), Vector3(0, 0, 0), Vector3(10, 0, 0)));
    EXPECT_EQ(out, Vector3(0, 0, 0));
    EXPECT_EQ(1.0f, Qorv::ClosestPointOnSegment(out, Vector3(13, 4, 0), Vector3(0, 0, 0), Vector3(10, 0, 0)));
    EXPECT_EQ(out, Vector3(10, 0, 0));
    // A segment of squared length 0.001 or less is its start point.
    EXPECT_EQ(0.0f, Qorv::ClosestPointOnSegment(out, Vector3(3, 4, 0), Vector3(1, 1, 1), Vector3(1.03f, 1, 1)));
    EXPECT_EQ(out, Vector3(1, 1, 1));
}

TEST(MathUtilTest, HeadingsYawsAndSphericalCoordinatesFollowTheAxisConventions)
{
    const float pi = 3.14159265f;
    Vector3 v;
    Qorv::muGetHeadingVecFromYaw(v, pi / 2);
    QorvTest::ExpectNearVector(v, Qorv::LEFT_VECTOR3, 1e-5f);
    EXPECT_NEAR(pi / 2, Qorv::muGetYawFromHeadingVec(Vector3(1, 0, 0)), 1e-6f);

    Quat q;
    Qorv::muBuildQuatFromYaw(q, 0.7f);
    EXPECT_NEAR(0.7f, Qorv::muGetYawFromQuat(q), 1e-5f);
    Qorv::muBuildQuatFromYaw(q, pi); // the far end of (-pi, pi]
    // The sign is dropped because rounding can land on either side of the seam at pi.
    EXPECT_NEAR(pi, std::fabs(Qorv::muGetYawFromQuat(q)), 1e-5f);

    // Height is 2 sin(pi/6) = 1 and the level part 2 cos(pi/6) = sqrt(3), which yaw pi/2 puts on
    // +X.
    Qorv::muFromSphericalToVec(v, pi / 2, pi / 6, 2.0f);
    QorvTest::ExpectNearVector(v, Vector3(std::sqrt(3.0f), 1, 0), 1e-5f);
    // Starting from -1 makes an output that was not written show up.
    float yaw = -1, pitch = -1, radius = -1;
    Qorv::muFromVecToSpherical(v, &yaw, &pitch, &radius);
    EXPECT_NEAR(pi / 2, yaw, 1e-5f);
    EXPECT_NEAR(pi / 6, pitch, 1e-5f);
    EXPECT_NEAR(2.0f, radius, 1e-5f);
    // The zero vector has no direction, but it still gives fixed, finite angles.
    Qorv::muFromVecToSpherical(Vector3(0, 0, 0), &yaw, &pitch, &radius);
    EXPECT_EQ(0.0f, yaw);
    EXPECT_FLOAT_EQ(pi / 2, pitch);
    EXPECT_EQ(0.0f, radius);
    Qorv::muFromVecToSpherical(Vector3(1, 0, 1), &yaw, nullptr, nullptr); // outputs are optional
    EXPECT_NEAR(pi / 4, yaw, 1e-6f);
}

TEST(MathUtilTest, HeadingPitchRollRoundTripsAndTheHeadingLiesInItsOwnRange)
{
    Vector3 hpr;
    Qorv::muQuatToHeadingPitchRoll(hpr, Quat());
    QorvTest::ExpectNearVector(hpr, Vector3(), 1e-5f);

    // A pure yaw in [-pi/2, 3pi/2) comes back as itself, even past pi.
    for (float yaw : {-1.5f, 0.4f, 2.5f, 4.0f})
    {
        Quat q;
        Qorv::muBuildQuatFromYaw(q, yaw);
        Qorv::muQuatToHeadingPitchRoll(hpr, q);
        EXPECT_NEAR(yaw, hpr.x, 1e-5f);
        EXPECT_NEAR(0.0f, hpr.y, 1e-5f);
        EXPECT_NEAR(0.0f, hpr.z, 1e-5f);
    }

    // Heading, pitch and roll are held in x, y and z. All three are non-zero, so a wrong order of
    // rotation would break the round trip.
    const Vector3 angles(0.8f, 0.3f, -0.2f);
    Quat q;
    Qorv::muHeadingPitchRollToQuat(q, angles);
    Qorv::muQuatToHeadingPitchRoll(hpr, q);
    QorvTest::ExpectNearVector(hpr, angles, 1e-5f);
    // Positive pitch raises the facing.
    EXPECT_GT(turn(q, Qorv::FACING_VECTOR3).y, 0.0f);
}

} // namespace
