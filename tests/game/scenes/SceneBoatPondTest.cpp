// boat_pond: Boat1 of "BoatType", made once the level has faded in, wanders
// "PondNav" over the Pond, Zeth on its south shore looking across it. Five
// seconds on the script tells how far the boat went, lifts it 1 m above the
// water and tells how far it goes while it hangs there: above the water a
// boat neither drives nor turns. At the mark "wake" the boat's white wake
// trails behind it in view 0.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kBoatMoved = "Lua: Level2.stream: Boat1 moved ";

// The distances the script reported, in log order.
std::vector<double> boatMoves(const std::string& log)
{
    std::vector<double> found;
    for (size_t at = log.find(kBoatMoved); at != std::string::npos; at = log.find(kBoatMoved, at + 1))
        found.push_back(std::strtod(log.c_str() + at + kBoatMoved.size(), nullptr));
    return found;
}

TEST(SceneBoatPond, TheBoatDrivesAfloatAndGoesNowhereLiftedAboveTheWater)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("boat_pond");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::vector<double> moves = boatMoves(run.mLog);
    ASSERT_EQ(2u, moves.size()) << run.mLog;
    EXPECT_GT(moves[0], 5.0) << "five seconds afloat";
    EXPECT_LT(moves[0], 5.0 * 5.0) << "no faster than its drive speed";
    EXPECT_EQ(std::string::npos, run.mLog.find("spawn_car:")) << "the boat is made";
    const size_t mark = run.mLog.find("qorv: mark wake\n");
    ASSERT_NE(std::string::npos, mark) << run.mLog;
    EXPECT_LT(mark, run.mLog.find(kBoatMoved)) << "the wake shows while the boat drives";
    EXPECT_NE(std::string::npos, run.mLog.find(kBoatMoved + "0.0 m\n")) << "lifted, it goes nowhere";
}

// The wake is white puffs trailing the boat on the water, below the horizon.
// Zeth and the camera stand still, so view 0's ground at the mark "wake"
// shows far more white than at "start", before the boat was made (the
// clouds drift above the horizon, and the reticle's white cross is in both).
TEST(SceneBoatPond, TheWakeShowsWhiteBehindTheBoat)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("boat_pond");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    QorvTest::SViewRect ground = view;
    ground.y = view.y + view.h * 2 / 5;
    ground.h = view.h - view.h * 2 / 5;
    const QorvTest::SShot& start = run.Mark("start");
    const QorvTest::SShot& wake = run.Mark("wake");
    ASSERT_EQ(640u, wake.muWidth);
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return r > 235 && g > 235 && b > 235; };
    const unsigned int before = start.Count(ground, white);
    EXPECT_LT(before, 300u) << "no wake before the boat";
    EXPECT_GT(wake.Count(ground, white), before + 1000u) << before << " white pixels at the start";
}

// The pond is water a player can see: view 0's ground shows its blue surface
// (green over red, blue well over green; the sky above the horizon is left
// out) before the boat comes and while it drives.
TEST(SceneBoatPond, ThePondsWaterIsDrawnWhereTheBoatDrives)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("boat_pond");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect ground = run.View(0).Percent(0, 40, 100, 60);
    ASSERT_GT(ground.w, 0u) << run.mLog;
    const auto water = [](uint8_t r, uint8_t g, uint8_t b) { return g > r + 40 && b > g + 50; };
    for (const char* mark : {"start", "wake"})
        EXPECT_GT(run.Mark(mark).Count(ground, water), 2000u) << mark;
}

} // namespace
