// The square's waypoints: Soldier2 walks over "SquareNav" to the well and back
// long before Zeth comes, then guards its post again; with the ini switch
// "debugdrawnavmeshes" on, the waypoints draw themselves by the square.
#include "tests/game/GameBuildPaths.h"
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The demo disc whose demo.ini also turns the waypoints' drawing on.
const std::string kDrawWaypoints = std::string("--disc ") + QorvTest::NavDebugDisc();

QORV_DEMO_STOPS("", QorvTest::kReadmeFrames);
QORV_DEMO_STOPS("--log-level debug", QorvTest::kSoldier2AtTheWellFrames, QorvTest::kSquareStopFrames,
                QorvTest::kSquareFledFrames);
QORV_DEMO_STOPS(kDrawWaypoints, QorvTest::kSquareFledFrames);

const std::string kReachedWell = "Lua: Level2.stream: Soldier2 reached WP_Well";
const std::string kReachedSquare = "Lua: Level2.stream: Soldier2 reached WP_Square";

// Soldier2's distance on the ground from (x, z), from the run-end listing's
// "AI: Soldier2: focus ..., at x y z"; negative without that line.
double soldier2From(const std::string& log, double x, double z)
{
    const size_t line = log.rfind("AI: Soldier2: focus ");
    const size_t at = line == std::string::npos ? line : log.find(", at ", line);
    double px = 0.0, py = 0.0, pz = 0.0;
    if (at == std::string::npos || std::sscanf(log.c_str() + at + 5, "%lf %lf %lf", &px, &py, &pz) != 3)
        return -1.0;
    return std::hypot(px - x, pz - z);
}

// The pure red of the waypoints' spheres and the pure green of their
// connections; nothing else in the level is drawn in either.
bool isDebugRed(int r, int g, int b)
{
    return r >= 200 && g <= 40 && b <= 40;
}

bool isDebugGreen(int r, int g, int b)
{
    return g >= 200 && r <= 40 && b <= 40;
}

} // namespace

// Each leg ends in its script line, once, and both come before Zeth stands by
// the square (the lines counted whole).
TEST(DemoNavigation, Soldier2ReachesTheWellThenTheSquareOnceBeforeZethComes)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kReachedWell, kReachedSquare, "Lua: Level2.stream: Zeth by the square"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, kReachedWell + "\n"));
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, kReachedSquare + "\n")) << "sent back once, and no further";
}

// The walk moves him: just after the first line he stands by WP_Well (16.5,
// 9.5), 7 m from his post; as Zeth comes he is back at the post by WP_Square
// (13.5, 15.5), within the guard block's "Distance Allowance" of 1.
TEST(DemoNavigation, Soldier2WalksToTheWellAndBackToHisPost)
{
    const QorvTest::SDemoRun& well = QorvTest::DemoRun(QorvTest::kSoldier2AtTheWellFrames, "--log-level debug");
    ASSERT_EQ(0, well.miStatus) << well.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(well.mLog, kReachedWell + "\n")) << well.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(well.mLog, kReachedSquare));
    const double fromWell = soldier2From(well.mLog, 16.5, 9.5);
    ASSERT_GE(fromWell, 0.0) << well.mLog;
    EXPECT_LE(fromWell, 1.2) << "reached within 1.05 units, a step on at most";

    const QorvTest::SDemoRun& stop = QorvTest::DemoRun(QorvTest::kSquareStopFrames, "--log-level debug");
    ASSERT_EQ(0, stop.miStatus) << stop.mLog;
    const double fromPost = soldier2From(stop.mLog, 13.5, 15.5);
    ASSERT_GE(fromPost, 0.0) << stop.mLog;
    EXPECT_LE(fromPost, 1.0);
}

// With the switch on, view 0 past Zeth shows the red spheres and green lines
// of the three waypoints; the same moment without it shows neither colour.
TEST(DemoNavigation, TheDebugSwitchDrawsTheSquaresWaypointsInViewZero)
{
    const QorvTest::SDemoRun& drawn = QorvTest::DemoRun(QorvTest::kSquareFledFrames, kDrawWaypoints);
    const QorvTest::SDemoRun& plain = QorvTest::DemoRun(QorvTest::kSquareFledFrames, "--log-level debug");
    ASSERT_EQ(0, drawn.miStatus) << drawn.mLog;
    ASSERT_EQ(0, plain.miStatus) << plain.mLog;
    const QorvTest::SViewRect view = drawn.View(0);
    ASSERT_GT(view.w, 0u) << drawn.mLog;
    EXPECT_GE(drawn.Count(view, isDebugRed), 60u) << "the spheres";
    EXPECT_GE(drawn.Count(view, isDebugGreen), 30u) << "the connections";
    EXPECT_LE(plain.Count(view, isDebugRed), 2u);
    EXPECT_LE(plain.Count(view, isDebugGreen), 2u);
}
