// The level's missions: "Level2Missions" files the story mission SoloStory
// and the two players' ClearTheSquare. With one player SoloStory starts on
// entry and climbing into the mech completes it: the inventory books the
// story's progress on map 1, the report's success window holds play over its
// dark panel until B skips it, and the level's script hears the return to
// the open world.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using QorvTest::SDemoRun;

QORV_DEMO_STOPS(QorvTest::DemoSoloOptions(), QorvTest::kSoloSuccessWindowFrames, QorvTest::kSoloFrames);

TEST(DemoMissions, SoloStoryStartsOnEntryAndTheMechCompletesItBookingTheStory)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kSoloFrames, QorvTest::DemoSoloOptions());
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string lua = "Lua: Level2.stream: ";
    // Item 30 (story missions started), then the story and datacore counts
    // over all maps and on map 1.
    QorvTest::ExpectInOrder(run.mLog, {"Missions: SoloStory started (story 0)",
                                       "Game: level \"Level2.stream\" loaded (full load)",
                                       lua + "GBL_OnGorboEntered Gorbo", "MissionReport: success window up",
                                       "Missions: SoloStory complete", lua + "back in the open world",
                                       lua + "story missions started 1, story 1, datacores 1, on map 1 story 1, "
                                             "datacores 1",
                                       lua + "Heat1 died, Type_None, GORBO_HEAT_BEAM_EYES"});
    EXPECT_EQ(run.mLog.find("Missions: SoloStory started"), run.mLog.rfind("Missions: SoloStory started"));
    EXPECT_EQ(std::string::npos, run.mLog.find("MissionReport: start window up")) << "no script shows it";
}

TEST(DemoMissions, TheSuccessWindowReadsTheTitleANewlineAndTheDatacoreLineOverTheDarkPanel)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kSoloSuccessWindowFrames, QorvTest::DemoSoloOptions());
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_NE(std::string::npos, run.mLog.find("MissionReport: success window up\n")) << run.mLog;
    ASSERT_EQ(640u, run.muWidth);
    ASSERT_EQ(480u, run.muHeight);
    // Under the panel only the window's white glyphs stay white: their
    // bounds are the text's, centred on the screen.
    unsigned int x0 = run.muWidth, y0 = run.muHeight, x1 = 0, y1 = 0;
    std::vector<bool> textRows(run.muHeight, false);
    for (unsigned int y = 0; y < run.muHeight; ++y)
        for (unsigned int x = 0; x < run.muWidth; ++x)
        {
            const uint8_t* p = run.Pixel(x, y);
            if (!QorvTest::IsWhiteGlyph(p[0], p[1], p[2]))
                continue;
            textRows[y] = true;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    ASSERT_LT(x0, x1) << "no text";
    EXPECT_NEAR(320.0, (x0 + x1) / 2.0, 8.0);
    EXPECT_NEAR(240.0, (y0 + y1) / 2.0, 24.0);
    // Two lines of glyphs: the title, then the datacore line.
    unsigned int lines = 0;
    for (unsigned int y = 0; y < run.muHeight; ++y)
        lines += textRows[y] && (y == 0 || !textRows[y - 1]) ? 1 : 0;
    EXPECT_EQ(2u, lines);
    // Beyond the window (its border and padding within 40 pixels of the
    // text) the dark translucent panel covers the whole screen, the HUD
    // included: nothing bright shows through.
    const unsigned int margin = 40;
    ASSERT_GE(x0, margin);
    ASSERT_GE(y0, margin);
    const unsigned int bright = run.Count(0, 0, run.muWidth, run.muHeight, [](uint8_t r, uint8_t g, uint8_t b) {
        return std::max({r, g, b}) > 120;
    });
    const unsigned int inWindow =
        run.Count(x0 - margin, y0 - margin, x1 + margin + 1, y1 + margin + 1, [](uint8_t r, uint8_t g, uint8_t b) {
            return std::max({r, g, b}) > 120;
        });
    EXPECT_GT(inWindow, 0u);
    EXPECT_EQ(bright, inWindow);
}

} // namespace
