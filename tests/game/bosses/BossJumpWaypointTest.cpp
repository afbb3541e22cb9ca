// A walking boss jumps only between two consecutive jump waypoints of its path.
#include "game/bosses/CGameOidHumanoidBoss.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// Walks a pathfinder along a straight path in z and asks the boss at each step whether a jump
// starts there.
class BossJumpWaypointTest : public QorvTest::NavigationGraphTest
{
protected:
    // Walks the path from z = -1 to the far end in 0.5 m steps; the landing
    // points the boss would jump to, in order.
    std::vector<Vector3> Walk(CWaypoint* from, CWaypoint* to, const std::vector<CWaypoint*>& all)
    {
        CPathfinder finder;
        finder.SetNavigationMesh(Mesh(all));
        // The position is handed over once and the loop below only assigns mPos, so the walk
        // relies on the finder seeing later changes to this member.
        finder.SetClientPos(mPos);
        mPos = Vector3(0.0f, 0.0f, -1.0f);
        EXPECT_TRUE(finder.TravelTo(from, to));
        std::vector<Vector3> landings;
        // Goes up to 1 m past the target: for an end at z = 20 the last step is 20.5.
        for (float z = -0.5f; z < to->GetPosition().z + 1.0f; z += 0.5f)
        {
            mPos = Vector3(0.0f, 0.0f, z);
            float yaw = 0.0f;
            bool special = false;
            // A false return ends the walk early; otherwise the special flag of this same update
            // goes to the jump check.
            if (!finder.UpdateAndGetAngle(yaw, 0.0f, &special))
                break;
            Vector3 landing;
            if (CGameOidHumanoidBoss::GetJumpLanding(finder, special, landing))
                landings.push_back(landing);
        }
        return landings;
    }
    Vector3 mPos{0.0f, 0.0f, 0.0f};
};

TEST_F(BossJumpWaypointTest, AJumpWaypointFollowedByAPlainOneMakesNoJump)
{
    CWaypoint* start = Waypoint(0, 0);
    CWaypoint* jump = Waypoint(0, 10, true);
    CWaypoint* end = Waypoint(0, 20);
    Chain({start, jump, end});
    EXPECT_TRUE(jump->GetPerformSpecialAction());
    EXPECT_FALSE(end->GetPerformSpecialAction());
    EXPECT_TRUE(Walk(start, end, {start, jump, end}).empty());
}

TEST_F(BossJumpWaypointTest, TwoJumpWaypointsInARowJoinTakeOffAndLanding)
{
    CWaypoint* start = Waypoint(0, 0);
    CWaypoint* takeOff = Waypoint(0, 10, true);
    CWaypoint* landing = Waypoint(0, 20, true);
    CWaypoint* end = Waypoint(0, 30);
    Chain({start, takeOff, landing, end});
    const std::vector<Vector3> landings = Walk(start, end, {start, takeOff, landing, end});
    // The waypoints are 10 m apart and steps are 0.5 m, so the count also fails if one jump were
    // reported at several steps.
    ASSERT_EQ(1u, landings.size()) << "the landing waypoint is followed by a plain one";
    EXPECT_EQ(landing->GetPosition(), landings[0]);
}

} // namespace
