// The level's missions: "Level2Missions" files the story mission SoloStory
// and the two players' ClearTheSquare (the solo story's scene "mech" checks
// SoloStory). Two players start no story mission, and ClearTheSquare's
// mission-only flag stays out of the open world.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using QorvTest::SDemoRun;

QORV_DEMO_STOPS("", QorvTest::kReadmeFrames);

TEST(DemoMissions, TwoPlayersStartNoStoryMissionAndTheSquaresFlagStaysAway)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // Story missions take one player: only the script's two-player mission starts.
    EXPECT_EQ(std::string::npos, run.mLog.find("Missions: SoloStory")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Missions: ClearTheSquare started (two-player 0)"));
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "back in the open world"));
    // GuardFlag, mission-only, would stand beyond the square in view 0, its
    // green banner (in shade from this side) over the soldiers' heads.
    const unsigned int banner = run.Count(
        100, 140, 200, 200, [](uint8_t r, uint8_t g, uint8_t b) { return r <= 8 && g >= 40 && g >= b + 5 && b >= 20; });
    EXPECT_EQ(0u, banner);
}

} // namespace
