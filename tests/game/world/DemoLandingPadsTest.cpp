// The README's headless run of the demo disc: Level2's three saucer pads,
// numbered in load order and unlocked by the demo's ini, lie violet on the
// ground beside the barrels; the props' zone and the distance
// listener report on the barrels.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using QorvTest::SDemoRun;

unsigned int violetIn(const SDemoRun& shot, const QorvTest::SViewRect& view)
{
    return shot.Count(view, [](int r, int g, int b) { return b > 150 && g < 50 && r > g + 40; });
}

QORV_DEMO_STOPS("", QorvTest::kFiredFrames);

// View 0 looks over Zeth's shoulder past them; view 1, over Zeth2's
// shoulder nearer to them, sees them ahead on the ground.
TEST(DemoEffects, TheThreeSaucerPadsLieVioletInViewOne)
{
    const SDemoRun& shot = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(shot.muWidth, 640u);
    EXPECT_NE(shot.mLog.find("LandingPads: 3 saucer pads, indexes 0 1 2\n"), std::string::npos) << shot.mLog;
    const QorvTest::SViewRect view = shot.View(1);
    ASSERT_GT(view.w, 0u) << shot.mLog;
    EXPECT_GE(violetIn(shot, view), 150u);
}

TEST(DemoEffects, TheBarrelsAreNoticedNearEachOtherBeforeTheBreakAndInTheirZone)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kFiredFrames);
    const size_t near = run.mLog.find("Lua: Level2.stream: Barrel1 within 2 of Barrel2\n");
    const size_t death = run.mLog.find("Lua: Level2.stream: Barrel2 died");
    ASSERT_NE(near, std::string::npos) << run.mLog;
    ASSERT_NE(death, std::string::npos) << run.mLog;
    EXPECT_LT(near, death);
    EXPECT_NE(run.mLog.find("Lua: Level2.stream: Barrel1 entered BarrelZone\n"), std::string::npos) << run.mLog;
    EXPECT_EQ(run.mLog.find("entered BarrelZone"), run.mLog.rfind("entered BarrelZone")) << "only Barrel1";
}

} // namespace
