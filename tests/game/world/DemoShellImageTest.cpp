// Stage C: Tank1 lobs a shell at Zeth, and while it flies the world's
// missile-warning marker, a cloud of magenta sparks, stands where the shell
// will land, in front of Zeth in view 0; before the first shot there is none.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using QorvTest::SDemoRun;

// "WarningMarker"'s (255, 40, 230) over the scene: strong red and blue, little
// green. Nothing else in the demo is of that colour.
bool isWarningMagenta(int r, int g, int b)
{
    return r >= 170 && b >= 150 && r - g >= 90 && b - g >= 70;
}

QORV_DEMO_STOPS("", QorvTest::kStageCFrames + 15, QorvTest::kShellFlightFrames);

TEST(DemoShell, WhileAShellFliesTheWarningMarkerShowsInViewZero)
{
    const SDemoRun& before = QorvTest::DemoRun(QorvTest::kStageCFrames + 15);
    const SDemoRun& flight = QorvTest::DemoRun(QorvTest::kShellFlightFrames);
    for (const SDemoRun* shot : {&before, &flight})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_GT(shot->View(0).w, 0u) << shot->mLog;
    }
    EXPECT_NE(std::string::npos, before.mLog.find("Lua: Level2.stream: Zeth at StageC")) << before.mLog;
    EXPECT_EQ(std::string::npos, flight.mLog.find("Sound: MissileWarn ")) << "the first shell still flies";

    const unsigned int idle = before.Count(before.View(0), isWarningMagenta);
    const unsigned int marked = flight.Count(flight.View(0), isWarningMagenta);
    EXPECT_LT(idle, 50u) << "no marker before the first shot";
    EXPECT_GE(marked, 300u) << "the marker in view 0";
}

} // namespace
