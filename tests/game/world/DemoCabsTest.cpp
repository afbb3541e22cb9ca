// The plaza's cabs: made at the wake after the mission, Cab1 and Cab2 of
// "CabType" wander the road graph "RoadNav" round the plaza and honk (a
// 450 Hz horn) at the locals who cross it. 10 s after the wake the script
// tells how far Cab1 has driven.
//
// The draws after the wake move with any change to the story before it, so
// the checks hold orders, counts and bounds.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

QORV_DEMO_STOPS("", QorvTest::kPlazaFrames);

using QorvTest::kLevelLine;

const QorvTest::SDemoRun& cabsRun()
{
    return QorvTest::DemoRun(QorvTest::kPlazaFrames);
}

TEST(DemoCabs, TheCabsAreMadeAtTheWakeAndCab1Drives20MetresIn10Seconds)
{
    const QorvTest::SDemoRun& run = cabsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    EXPECT_EQ(std::string::npos, log.substr(0, wake).find("Cab")) << "no cab before the wake";

    const std::string drove = kLevelLine + "Cab1 drove ";
    ASSERT_EQ(1u, QorvTest::CountInLog(log, drove)) << log.substr(wake);
    const size_t at = log.find(drove);
    EXPECT_GT(at, wake);
    const char* number = log.c_str() + at + drove.size();
    char* end = nullptr;
    const double metres = std::strtod(number, &end);
    ASSERT_NE(number, end) << log.substr(at, 60);
    EXPECT_EQ(0, log.compare(size_t(end - log.c_str()), 3, " m\n")) << log.substr(at, 60);
    EXPECT_GE(metres, 20.0);
    EXPECT_LT(metres, 10.0 * 8.0) << "no faster than the cab's top speed";
    EXPECT_EQ(std::string::npos, log.find("spawn_car:")) << "both cabs are made";
}

// The horn ("Honk", the bank's 450 Hz tone) plays at the cabs after the wake
// and never before it.
TEST(DemoCabs, TheHornSoundsOnlyAfterTheWake)
{
    const QorvTest::SDemoRun& run = cabsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    const std::string honk = "Sound: Honk pan ";
    EXPECT_EQ(std::string::npos, log.substr(0, wake).find(honk));
    EXPECT_GE(QorvTest::CountInLog(log, honk), 1u) << log.substr(wake);
}

} // namespace

// The cabs are yellow (240, 200, 0) boxes: at the end of the run the second
// player looks along the plaza's road, where a cab shows in its view. Lit or
// shaded, the cab keeps green near red and next to no blue (the locals'
// yellow has a quarter of its red in blue, the bricks too much red).
TEST(DemoCabs, ACabsYellowShowsInTheSecondView)
{
    const QorvTest::SDemoRun& run = cabsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_TRUE(run.mbCaptured);
    const QorvTest::SViewRect view = run.View(1);
    ASSERT_GT(view.w, 0u);
    const auto cabYellow = [](uint8_t r, uint8_t g, uint8_t b) {
        return r > 90 && b * 8 < r && g * 10 >= r * 7 && g * 20 < r * 19;
    };
    EXPECT_GT(run.Count(view, cabYellow), 100u);
}
