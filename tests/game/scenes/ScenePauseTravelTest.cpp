// The pause menu's guide, research and travel (scene "pause_travel"): the
// guide opens its first entry on the description page, the research screen
// steps twice from the alien's first upgradeable, and the navigation
// computer saves at once and loads the first map of its list.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

TEST(ScenePauseTravel, TheGuideOpensAnEntryThenResearchStepsAndTheNavigationComputerTravels)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("pause_travel");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The solo story's mission, completed at the start, saves on map 1; on
    // map 1 the first line is map 2, and the travel's save records it.
    QorvTest::ExpectInOrder(run.mLog, {
                                          "qorv: scene pause_travel starts",
                                          "Save: slot 1 written, map 1",
                                          "Players: player 0 paused the game",
                                          "Shell: PauseShell on page guide",
                                          "Shell: PauseShell on page guide_description",
                                          "Players: player 0 resumed the game",
                                          "qorv: mark pad",
                                          "Research: opened",
                                          "Lua: Level2.stream: research portrait 3",
                                          "Research: closed",
                                          "Starmap: opened",
                                          "Save: slot 1 written, map 2",
                                          "Starmap: closed",
                                          "Game: level \"MAP03_MIDWESTTOWN.STREAM\" loaded (full load)",
                                      });
    // The map travelled to stands on ground (the second level's world), not in empty sky.
    const auto grass = [](uint8_t r, uint8_t g, uint8_t b) { return g >= 110 && g >= r + 30 && g >= b + 50; };
    EXPECT_GT(run.Count(0, 240, 640, 480, grass), 20000u) << "the ground's green squares below the horizon";
}

// Zeth stands under the saucer landed on UFOPad1: view 0 looks on from 10 m
// south of the pads, and the saucer's striped yellow hatch cone stands whole
// on the right, not filling the view as from a camera among its legs.
TEST(ScenePauseTravel, TheLandedSaucerStandsWholeInView)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("pause_travel");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& shot = run.Mark("pad");
    const auto coneYellow = [](uint8_t r, uint8_t g, uint8_t b) {
        return r >= 60 && g * 100 >= r * 82 && g * 100 <= r * 97 && b * 100 >= r * 42 && b * 100 <= r * 65;
    };
    const size_t cone = shot.Count(view, coneYellow);
    EXPECT_GE(cone, 8000u);
    EXPECT_LE(cone, 25000u) << "the cone whole, not filling the view";
    const QorvTest::SViewRect right{view.x + view.w * 3 / 5, view.y + view.h * 3 / 8, view.w / 5, view.h * 3 / 8};
    EXPECT_GE(shot.Count(right, coneYellow), 3000u) << "on the right";
}

// The zapper's entry: its picture (the remote: a light body with the blue A
// button, chosen by the entry's picture number, which itself is not printed)
// above its text ("B FIRES THE ZAPPER") in white across the middle of the
// page, whose teal fills the frame.
TEST(ScenePauseTravel, TheGuidesEntryShowsItsPictureAndText)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("pause_travel");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("guide");
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 200 && b > 200; };
    const auto teal = [](uint8_t r, uint8_t g, uint8_t b) { return r < 70 && g > 120 && g < 200 && b > 100; };
    EXPECT_GT(shot.Count(200, 210, 440, 240, white), 300u) << "the entry's text";
    const auto blue = [](uint8_t r, uint8_t g, uint8_t b) { return r < 80 && g < 130 && b >= 180; };
    EXPECT_GT(shot.Count(296, 100, 344, 200, white), 1000u) << "the remote's body, not a bare number";
    EXPECT_GT(shot.Count(296, 100, 344, 200, blue), 40u) << "its A button";
    EXPECT_EQ(shot.Count(0, 300, 640, 480, white), 0u) << "nothing below it";
    EXPECT_GT(shot.Count(0, 0, 640, 480, teal), 640u * 480u * 8 / 10) << "the pause page";
}

// Each row of the research and navigation pages carries its text in white,
// centred on the page: the upgradeable's name and description (the portrait's
// number above them is no label), the current location and the three other
// maps.
TEST(ScenePauseTravel, TheResearchAndNavigationPagesLabelTheirRows)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("pause_travel");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 200 && b > 200; };
    struct SRow
    {
        const char* mark;
        const char* row;
        unsigned int y;    // the row's top on the page
        size_t minPerHalf; // white pixels on each side of the page's middle
    };
    const SRow rows[] = {
        {"research", "upgrade_name", 108, 150},     {"research", "desc_text", 320, 400},
        {"starmap", "cur_location_string", 80, 60}, {"starmap", "line1_text", 160, 60},
        {"starmap", "line2_text", 200, 60},         {"starmap", "line3_text", 240, 40},
    };
    for (const SRow& row : rows)
    {
        const QorvTest::SShot& shot = run.Mark(row.mark);
        EXPECT_GE(shot.Count(160, row.y, 320, row.y + 16, white), row.minPerHalf) << row.mark << ": " << row.row;
        EXPECT_GE(shot.Count(320, row.y, 480, row.y + 16, white), row.minPerHalf) << row.mark << ": " << row.row;
    }
}

} // namespace
