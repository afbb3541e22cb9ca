// A shared run's stops are the runs of their lengths: a run of 90 frames that
// takes 60 on the way leaves, for each, the log, picture, sound and saves a
// run of that length alone leaves.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The debug level logs the run-end lines, which the stops splice in, and the
// capture's path, which is each run's own.
const std::string kDebugLevel = "--log-level debug";

TEST(DemoRun, EachStopOfASharedRunIsTheRunOfItsLength)
{
    for (long frames : {60L, 90L})
    {
        const QorvTest::SDemoRun shared = QorvTest::DemoRunAmong(frames, kDebugLevel, {60, 90});
        const QorvTest::SDemoRun alone = QorvTest::DemoRunAmong(frames, kDebugLevel, {frames});
        ASSERT_EQ(0, shared.miStatus) << shared.mLog;
        ASSERT_EQ(0, alone.miStatus) << alone.mLog;
        EXPECT_NE(std::string::npos, alone.mLog.find("AI: schedule at poll")) << "the run-end lines";
        EXPECT_EQ(QorvTest::WithoutRunDirectory(alone.mLog), QorvTest::WithoutRunDirectory(shared.mLog)) << frames;
        ASSERT_EQ(640u, shared.muWidth);
        EXPECT_EQ(alone.muHeight, shared.muHeight);
        EXPECT_TRUE(alone.maRgba == shared.maRgba) << frames;
        ASSERT_TRUE(shared.mbCaptured);
        EXPECT_GT(shared.mWav.Frames(), size_t(frames) * 1000) << "the sound of every frame run";
        EXPECT_TRUE(alone.mWav.maSamples == shared.mWav.maSamples) << frames;
        EXPECT_EQ(alone.mSaves, shared.mSaves) << frames;
    }
}

// At the default level a run's log tells its story, not each sound it starts:
// the sounds' "pan" lines are debug output.
QORV_DEMO_STOPS("", QorvTest::kLeadInFrames + 100);

TEST(DemoRun, TheDefaultLevelLogsNoLinePerSound)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kLeadInFrames + 100);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_NE(std::string::npos, run.mLog.find("Game: level \"Level2.stream\" loaded")) << "sounds play there";
    EXPECT_EQ(std::string::npos, run.mLog.find(" pan ")) << run.mLog;
}

// At the default level the start says once where the saves go, and the rest
// is a few lines of progress: the scripts' own prints, the levels' set-up
// (players, HUD, physics, locators) and the menus' pages are debug lines.
TEST(DemoRun, TheDefaultLevelSaysWhereTheSavesGoAndKeepsToTheStory)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kLeadInFrames + 100);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string log = QorvTest::WithoutRunDirectory(run.mLog);
    const size_t saves = log.find("Storage: saves go to \"");
    ASSERT_NE(std::string::npos, saves) << log;
    EXPECT_EQ(log.find('\n', saves), log.find("/RUN/saves\"\n", saves) + std::string("/RUN/saves\"").size()) << log;
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "Storage: saves go to")) << log;
    EXPECT_LT(saves, log.find("Game: level \"Startup.stream\" loaded")) << "said before the first level";
    for (const char* chatter : {"Lua: ", "Players: ", "Hud: ", "HUD: ", "Physics: ", "LocatorProps: ", "Shell: "})
        EXPECT_EQ(0u, QorvTest::CountInLog(log, std::string("\n") + chatter)) << chatter << "\n" << log;
    EXPECT_LT(QorvTest::CountInLog(log, "\n"), 20u) << log;
}

} // namespace
