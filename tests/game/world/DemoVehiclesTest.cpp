// The plaza segment's vehicles: asleep through the story and the mission,
// they wake with the plaza. Tank1 sweeps its gun from the wake; 5 s later the
// script pushes "VanDrop" on the van, which drives towards "DropSpot" and lets
// out its passengers, and "BombRun" on the bomber, which plants its bomb at
// "BombSpot", where it goes off.
//
// The draws after the wake move with any change to the story before it, so
// the checks hold orders and counts, not frames.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QORV_DEMO_STOPS("", QorvTest::kPlazaFrames);

using QorvTest::kLevelLine;

const std::string kSetOff = kLevelLine + "Van1 and Bomber1 set off\n";

TEST(DemoVehicles, TheVanAndTheBomberSetOffAfterTheWakeAndDoTheirJobsOnce)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kPlazaFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    const std::string before = log.substr(0, wake);
    for (const char* name : {"Van1", "Bomber1", "Tank1:", "@BombType"})
        EXPECT_EQ(std::string::npos, before.find(name)) << name << " acts before the wake";

    const size_t setOff = log.find(kSetOff, wake);
    ASSERT_NE(std::string::npos, setOff) << log.substr(wake);
    EXPECT_EQ(1u, QorvTest::CountInLog(log, kSetOff));
    const std::string letOut = "AICar: Van1 lets out its passengers\n";
    const std::string drops = kLevelLine + "Bomber1 drops its bomb\n";
    EXPECT_EQ(1u, QorvTest::CountInLog(log, letOut));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, drops)) << "one bomb";
    EXPECT_GT(log.find(letOut, setOff), setOff);
    const size_t dropped = log.find(drops, setOff);
    ASSERT_NE(std::string::npos, dropped) << log.substr(setOff);
    const size_t blast = log.find(kLevelLine + "@BombType_", dropped);
    ASSERT_NE(std::string::npos, blast) << "the bomb goes off\n" << log.substr(dropped);
    EXPECT_NE(std::string::npos, log.find(" died, Type_None, STANDARD\n", blast));
    EXPECT_EQ(std::string::npos, log.find(kLevelLine + "Bomber1 died"));
}

// The tank sweeps from the wake on: its shells keep their warnings, one every
// time its gun is ready.
TEST(DemoVehicles, Tank1SweepsFromTheWakeAndKeepsFiring)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kPlazaFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    const std::string after = log.substr(wake);
    EXPECT_GE(QorvTest::CountInLog(after, "Sound: MissileWarn pan"), 10u) << after;
}

} // namespace
