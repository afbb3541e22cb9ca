// What Level2's script asks of the game outside any mission: at set-up the
// platform's target and each player's view (two players: views 1 and 2, a
// third player none), a second in Barrel3's archetype and designer type, and
// a health watch on TargetBarrel that speaks as the disintegrator's second
// hit takes it below half, before the third kills it.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using QorvTest::kLevelLine;

QORV_DEMO_STOPS("", QorvTest::kReadmeFrames);

TEST(DemoQueries, TwoPlayersReadTheirViewsBarrel3sTypeAndTargetBarrelsFallBelowHalf)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    QorvTest::ExpectInOrder(log, {kLevelLine + "GBL_SetUpLevel, sin 90 =\t1",
                                  kLevelLine + "target wii, viewports 1 2 -1", "Props: Barrel3 spawned at 7.0 0.6 4.0",
                                  kLevelLine + "Barrel3 BarrelType Type_None", kLevelLine + "TargetBarrel below 15",
                                  kLevelLine + "TargetBarrel died, Type_None, DISINTEGRATOR"});
    for (const char* once : {"target wii", "Barrel3 BarrelType", "TargetBarrel below 15"})
        EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevelLine + once)) << once;
    EXPECT_EQ(0u, QorvTest::CountInLog(log, "last story mission")) << "two players keep no progress to read";
}

} // namespace
