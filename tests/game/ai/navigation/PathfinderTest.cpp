// Path following: planning from the traveller, reaching and passing
// waypoints, the special action, the smoothed heading, and the moving-goal
// and threat modes with their re-plan interval.
#include "tests/game/ai/navigation/NavigationTestSupport.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Qorv::Vector3;
using Path = std::vector<const CWaypoint*>;

class PathFollowing : public QorvTest::NavigationGraphTest
{
protected:
    Vector3 mPos{0.0f, 0.0f, 0.0f}; // the traveller
};

// The traveller plans from its nearest waypoint; standing past it along the
// first segment, it starts with the second waypoint.
TEST_F(PathFollowing, ATravellerBetweenTheFirstTwoWaypointsStartsWithTheSecond)
{
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* b = Waypoint(10, 0);
    CWaypoint* c = Waypoint(10, 10);
    Chain({a, b, c});
    CPathfinder finder;
    EXPECT_FALSE(finder.TravelTo(c)) << "no mesh";
    finder.SetNavigationMesh(Mesh({a, b, c}));
    finder.SetClientPos(mPos);

    mPos = Vector3(3.0f, 0.0f, 0.0f);
    ASSERT_TRUE(finder.TravelTo(c));
    EXPECT_EQ((Path{a, b, c}), finder.GetPath());
    EXPECT_EQ(b, finder.GetCurrentWaypoint());
    EXPECT_EQ(c, finder.GetNextWaypoint());
    EXPECT_EQ(b->GetPosition(), finder.GetTargetPos());

    mPos = Vector3(-3.0f, 0.0f, 0.0f);
    ASSERT_TRUE(finder.TravelTo(c));
    EXPECT_EQ(a, finder.GetCurrentWaypoint()) << "the first waypoint lies ahead";

    finder.SetNavigationMesh(finder.GetNavigationMesh());
    EXPECT_EQ(nullptr, finder.GetCurrentWaypoint());
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), finder.GetTargetPos());
    float yaw = 7.0f;
    EXPECT_FALSE(finder.UpdateAndGetAngle(yaw, 25.0f, nullptr));
    EXPECT_FLOAT_EQ(7.0f, yaw) << "untouched without a path";

    CPathfinder single;
    single.SetNavigationMesh(Mesh({a}));
    single.SetClientPos(mPos);
    EXPECT_FALSE(single.TravelToRandomWaypoint()) << "nowhere else to go";
    EXPECT_EQ(nullptr, single.GetCurrentWaypoint());
}

// The path's storage is sized to the mesh when the mesh is set, so that
// crossing the whole mesh later allocates nothing.
TEST_F(PathFollowing, ThePathHoldsTheLongestRouteOfItsMeshWithoutGrowing)
{
    std::vector<CWaypoint*> line;
    for (int i = 0; i < 20; ++i)
        line.push_back(Waypoint(10.0f * static_cast<float>(i), 0));
    Chain(line);
    CPathfinder finder;
    finder.SetNavigationMesh(Mesh(line));
    finder.SetClientPos(mPos);
    const CWaypoint* const* storage = finder.GetPath().data();
    ASSERT_TRUE(finder.TravelTo(line.back()));
    EXPECT_EQ(line.size(), finder.GetPath().size());
    EXPECT_EQ(storage, finder.GetPath().data());
}

// A waypoint is reached within 1.05 units, or on passing it within the pass
// radius; not reached, the heading turns back towards it.
TEST_F(PathFollowing, APassedWaypointCountsOnlyWithinThePassRadius)
{
    CWaypoint* w = Waypoint(0, 0);
    struct SCase
    {
        float mfPassSquared;
        bool mbReached;
    };
    for (const SCase& test : {SCase{25.0f, true}, SCase{4.0f, false}, SCase{0.0f, false}})
    {
        CPathfinder finder;
        finder.SetClientPos(mPos);
        mPos = Vector3(3.0f, 0.0f, -10.0f);
        ASSERT_TRUE(finder.ForceTravelTo(w));
        mPos = Vector3(3.0f, 5.0f, 2.0f); // 3 units beside its line, past it, above it
        float yaw = 0.0f;
        const bool steering = finder.UpdateAndGetAngle(yaw, test.mfPassSquared, nullptr);
        EXPECT_EQ(test.mbReached, finder.GetCurrentWaypoint() == nullptr) << test.mfPassSquared;
        EXPECT_EQ(!test.mbReached, steering);
        if (!test.mbReached)
        {
            EXPECT_FLOAT_EQ(std::atan2(-3.0f, -2.0f), yaw) << "back towards it";
        }
    }
    // Within 1.05 units it is reached whatever the pass radius.
    CPathfinder finder;
    finder.SetClientPos(mPos);
    mPos = Vector3(0.0f, 0.0f, -10.0f);
    ASSERT_TRUE(finder.ForceTravelTo(w));
    mPos = Vector3(1.0f, 0.0f, -0.3f);
    float yaw = 0.0f;
    EXPECT_FALSE(finder.UpdateAndGetAngle(yaw, 0.0f, nullptr));
    EXPECT_EQ(nullptr, finder.GetCurrentWaypoint());
}

// Reaching a jump waypoint raises the flag for that call only.
TEST_F(PathFollowing, AJumpWaypointSetsTheSpecialActionFlagForThatCallOnly)
{
    CWaypoint* start = Waypoint(0, 0);
    CWaypoint* jump = Waypoint(0, 10, true);
    CWaypoint* end = Waypoint(0, 20);
    Chain({start, jump, end});
    CPathfinder finder;
    finder.SetNavigationMesh(Mesh({start, jump, end}));
    finder.SetClientPos(mPos);
    mPos = Vector3(0.0f, 0.0f, -1.0f);
    ASSERT_TRUE(finder.TravelTo(start, end));
    float yaw = 0.0f;
    bool special = true;
    mPos = Vector3(0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(finder.UpdateAndGetAngle(yaw, 0.0f, &special));
    EXPECT_FALSE(special) << "an ordinary waypoint";
    EXPECT_EQ(jump, finder.GetCurrentWaypoint());
    mPos = Vector3(0.0f, 0.0f, 9.5f);
    EXPECT_TRUE(finder.UpdateAndGetAngle(yaw, 0.0f, &special));
    EXPECT_TRUE(special);
    EXPECT_EQ(end, finder.GetCurrentWaypoint());
    EXPECT_FLOAT_EQ(0.0f, yaw);
    EXPECT_TRUE(finder.UpdateAndGetAngle(yaw, 0.0f, &special));
    EXPECT_FALSE(special) << "that call only";
}

// Without a turn radius the heading points at the waypoint; with one it
// follows the line of the segment leaving it: exactly the segment's heading
// on the line, straight for the line beyond the radius, blended between,
// and straight at the waypoint once past it.
TEST_F(PathFollowing, ATurnRadiusBlendsTheHeadingIntoTheLeavingSegment)
{
    CWaypoint* corner = Waypoint(0, 10, false, 3.0f);
    CWaypoint* east = Waypoint(10, 10);
    CWaypoint* plain = Waypoint(0, 10);
    CWaypoint* plainEast = Waypoint(10, 10);
    Connect(corner, {east});
    Connect(plain, {plainEast});
    CPathfinder finder;
    finder.SetNavigationMesh(Mesh({corner, east, plain, plainEast}));
    finder.SetClientPos(mPos);
    float yaw = 0.0f;

    mPos = Vector3(-4.0f, 0.0f, 2.0f);
    ASSERT_TRUE(finder.TravelTo(plain, plainEast));
    ASSERT_TRUE(finder.UpdateAndGetAngle(yaw, 0.0f, nullptr));
    EXPECT_FLOAT_EQ(Qorv::muGetYawFromHeadingVec(Vector3(4.0f, 0.0f, 8.0f)), yaw) << "turn radius 0";

    ASSERT_TRUE(finder.TravelTo(corner, east));
    struct SCase
    {
        Vector3 mPos;
        float mfYaw;
        const char* mpWhat;
    };
    const float half = Qorv::kPi * 0.5f;
    const SCase cases[] = {
        {Vector3(-6.0f, 0.0f, 10.0f), half, "on the line before it: the segment's heading"},
        {Vector3(-6.0f, 0.0f, 2.0f), 0.0f, "8 below the line: straight for it"},
        {Vector3(-6.0f, 0.0f, 18.0f), Qorv::kPi, "8 above the line: straight for it"},
        {Vector3(-6.0f, 0.0f, 8.5f), half - 1.5f * half / 3.0f, "1.5 below: blended"},
        {Vector3(2.0f, 0.0f, 11.0f), Qorv::muGetYawFromHeadingVec(Vector3(-2.0f, 0.0f, -1.0f)), "past it"},
    };
    for (const SCase& test : cases)
    {
        mPos = test.mPos;
        ASSERT_TRUE(finder.UpdateAndGetAngle(yaw, 0.0f, nullptr)) << test.mpWhat;
        EXPECT_NEAR(test.mfYaw, yaw, 1e-5f) << test.mpWhat;
    }
}

// A moving goal is planned by the shortest of four searches; when the
// goal's nearest waypoint is the traveller's, there is no plan and the next
// attempt waits the full interval.
TEST_F(PathFollowing, AMovingGoalReplansOnArrivalAndWaitsAfterAFailedPlan)
{
    CWaypoint* a = Waypoint(10, 0);
    CWaypoint* b = Waypoint(30, 0);
    CWaypoint* c = Waypoint(50, 0);
    CWaypoint* d = Waypoint(70, 0);
    Chain({a, b, c, d});
    CPathfinder finder;
    finder.SetNavigationMesh(Mesh({a, b, c, d}));
    finder.SetClientPos(mPos);
    float yaw = 0.0f;

    mPos = Vector3(12.0f, 0.0f, 0.0f);
    const Vector3 besideA(9.0f, 0.0f, 0.0f);
    EXPECT_FALSE(finder.UpdateAndGetAngleDynamic(yaw, besideA)) << "the traveller's waypoint is the goal's";
    const uint32_t failed = CGameTimer::GetMilliseconds();
    EXPECT_EQ(failed, finder.GetLastPlanTime());
    Advance(3999);
    EXPECT_FALSE(finder.UpdateAndGetAngleDynamic(yaw, Vector3(69.0f, 0.0f, 0.0f)));
    EXPECT_EQ(failed, finder.GetLastPlanTime()) << "no attempt before 4000 ms";
    Advance(1);
    ASSERT_TRUE(finder.UpdateAndGetAngleDynamic(yaw, Vector3(69.0f, 0.0f, 0.0f)));
    EXPECT_EQ((Path{b, c}), finder.GetPath()) << "the shortest of A-D, A-C, B-D and B-C";
    EXPECT_FLOAT_EQ(Qorv::kPi * 0.5f, yaw);

    // Arriving at B: the plan still ends by the goal, so it only moves on.
    mPos = Vector3(29.5f, 0.0f, 0.0f);
    ASSERT_TRUE(finder.UpdateAndGetAngleDynamic(yaw, Vector3(69.0f, 0.0f, 0.0f)));
    EXPECT_EQ(c, finder.GetCurrentWaypoint());
    EXPECT_EQ((Path{b, c}), finder.GetPath());

    CPathfinder lonely;
    lonely.SetNavigationMesh(Mesh({d}));
    lonely.SetClientPos(mPos);
    EXPECT_FALSE(lonely.TravelTo4(Vector3(0.0f, 0.0f, 100.0f))) << "a one-waypoint mesh never plans";
    EXPECT_FALSE(CPathfinder().TravelTo4(Vector3(0.0f, 0.0f, 0.0f))) << "no mesh";
}

// Away from a threat the traveller takes, one at a time, the connection
// leading most directly away; at a waypoint without connections it is left
// without a path and starts again from its nearest waypoint 4000 ms later.
TEST_F(PathFollowing, TheThreatModeLeadsAwayAndRestartsAfterADeadEnd)
{
    CWaypoint* centre = Waypoint(0, 0);
    CWaypoint* east = Waypoint(10, 0);
    CWaypoint* west = Waypoint(-10, 0);
    Connect(centre, {east, west});
    CPathfinder finder;
    finder.SetNavigationMesh(Mesh({centre, east, west}));
    finder.SetClientPos(mPos);
    const Vector3 threat(20.0f, 0.0f, 0.0f);
    float yaw = 0.0f;

    mPos = Vector3(0.0f, 0.0f, 3.0f);
    ASSERT_TRUE(finder.UpdateAndGetAngleDynamicAvoid(yaw, threat));
    EXPECT_EQ(centre, finder.GetCurrentWaypoint()) << "the nearest first";
    mPos = Vector3(0.0f, 0.0f, 0.5f);
    ASSERT_TRUE(finder.UpdateAndGetAngleDynamicAvoid(yaw, threat));
    EXPECT_EQ(west, finder.GetCurrentWaypoint()) << "away from the threat";
    EXPECT_EQ((Path{west}), finder.GetPath());

    mPos = Vector3(-10.0f, 0.0f, 0.5f);
    const uint32_t deadEnd = CGameTimer::GetMilliseconds();
    EXPECT_FALSE(finder.UpdateAndGetAngleDynamicAvoid(yaw, threat)) << "west leads nowhere";
    EXPECT_EQ(nullptr, finder.GetCurrentWaypoint());
    EXPECT_EQ(deadEnd, finder.GetLastPlanTime());
    Advance(3999);
    EXPECT_FALSE(finder.UpdateAndGetAngleDynamicAvoid(yaw, threat));
    Advance(1);
    ASSERT_TRUE(finder.UpdateAndGetAngleDynamicAvoid(yaw, threat));
    EXPECT_EQ(west, finder.GetCurrentWaypoint()) << "again from the nearest";
}

} // namespace
