// The solo leg's alert: the Tower's collapse raises Level2's heat manager to
// level 1 and, 3 s later, 2, each rise sounding "HeatRise"; the solo story
// registers no sightings and the heat never drops.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QORV_DEMO_STOPS(QorvTest::DemoSoloOptions(), QorvTest::kSoloFrames);

using QorvTest::kLevelLine;

TEST(DemoHeat, TheSoloLegHasTheTowersTwoRises)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSoloFrames, QorvTest::DemoSoloOptions());
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kLevelLine + "GBL_OnBuildingDestroyed Tower", kLevelLine + "heat up to 1",
                                       kLevelLine + "heat up to 2"});
    EXPECT_EQ(2u, QorvTest::CountInLog(run.mLog, "Sound: HeatRise pan "));
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Sound: HeatFall pan "));
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "the players are")) << "the solo story registers no sightings";
}

} // namespace
