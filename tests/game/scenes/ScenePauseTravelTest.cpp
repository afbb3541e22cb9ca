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
// page, whose teal fills the frame; at the foot only the buttons that lead
// on.
TEST(ScenePauseTravel, TheGuidesEntryShowsItsPictureAndText)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("pause_travel");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("guide");
    const QorvTest::SViewRect page = QorvTest::MenuPage(shot);
    const auto teal = [](uint8_t r, uint8_t g, uint8_t b) { return r < 70 && g > 120 && g < 200 && b > 100; };
    EXPECT_GT(shot.Count(page.Percent(31, 44, 38, 6), QorvTest::IsMenuWhite), 300u) << "the entry's text";
    const auto blue = [](uint8_t r, uint8_t g, uint8_t b) { return r < 80 && g < 130 && b >= 180; };
    const QorvTest::SViewRect picture = page.Percent(46, 21, 8, 21);
    EXPECT_GT(shot.Count(picture, QorvTest::IsMenuWhite), 1000u) << "the remote's body, not a bare number";
    EXPECT_GT(shot.Count(picture, blue), 40u) << "its A button";
    EXPECT_EQ(shot.Count(page.Percent(0, 63, 100, 25), QorvTest::IsMenuWhite), 0u) << "nothing below it";
    EXPECT_GT(shot.Count(page.Percent(25, 90, 50, 6), QorvTest::IsMenuWhite), 300u) << "\"B: GUIDE   +: RESUME\"";
    // The page narrows on a wide screen, but its teal still fills the frame.
    const QorvTest::SViewRect frame{0, 0, shot.muWidth, shot.muHeight};
    EXPECT_GT(shot.Count(frame, teal), shot.muWidth * shot.muHeight * 8 / 10) << "the pause page";
}

// Each row of the research and navigation pages carries its text in white,
// centred on the page: the research page's title, the upgradeable's portrait
// (its icon's rim, no bare number), name and description and the way back;
// the navigation page's title, the current location and the three other
// maps under their amber labels, the first map's row lit as Down chose it,
// and the exit. The demo's banner stays under both pages.
TEST(ScenePauseTravel, TheResearchAndNavigationPagesLabelTheirRows)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("pause_travel");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    struct SRow
    {
        const char* mark;
        const char* row;
        unsigned int top, height; // the row's place on the page, in percent
        size_t minPerHalf;        // white pixels on each side of the page's middle
    };
    const SRow rows[] = {
        {"research", "the title", 3, 7, 400},
        {"research", "upgrade_name", 27, 4, 150},
        {"research", "desc_text", 66, 5, 400},
        {"starmap", "the title", 6, 7, 400},
        {"starmap", "cur_location_string", 23, 4, 60},
        {"starmap", "line1_text", 39, 5, 60},
        {"starmap", "line2_text", 46, 5, 60},
        {"starmap", "line3_text", 53, 5, 40},
        {"starmap", "the exit", 64, 5, 20},
    };
    for (const SRow& row : rows)
    {
        const QorvTest::SShot& shot = run.Mark(row.mark);
        const QorvTest::SViewRect page = QorvTest::MenuPage(shot);
        EXPECT_GE(shot.Count(page.Percent(25, row.top, 25, row.height), QorvTest::IsMenuWhite), row.minPerHalf)
            << row.mark << ": " << row.row;
        EXPECT_GE(shot.Count(page.Percent(50, row.top, 25, row.height), QorvTest::IsMenuWhite), row.minPerHalf)
            << row.mark << ": " << row.row;
    }

    const QorvTest::SShot& research = run.Mark("research");
    const QorvTest::SViewRect researchPage = QorvTest::MenuPage(research);
    // The page opens on the deep probe, its icon's rim pink.
    const auto rim = [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g < 160 && b > 160; };
    EXPECT_GT(research.Count(researchPage.Percent(44, 12, 12, 14), rim), 150u) << "the portrait";
    EXPECT_GT(research.Count(researchPage.Percent(55, 91, 25, 5), QorvTest::IsMenuWhite), 100u) << "\"B  Back\"";

    const QorvTest::SShot& starmap = run.Mark("starmap");
    const QorvTest::SViewRect starmapPage = QorvTest::MenuPage(starmap);
    EXPECT_GT(starmap.Count(starmapPage.Percent(35, 18, 30, 5), QorvTest::IsMenuAmber), 150u) << "\"YOU ARE IN\"";
    EXPECT_GT(starmap.Count(starmapPage.Percent(35, 33, 30, 5), QorvTest::IsMenuAmber), 150u) << "\"TRAVEL TO\"";
    EXPECT_GT(starmap.Count(starmapPage.Percent(26, 39, 48, 4), QorvTest::IsMenuRowBlue), 3000u) << "the first map lit";
    EXPECT_LT(starmap.Count(starmapPage.Percent(26, 46, 48, 4), QorvTest::IsMenuRowBlue), 100u) << "the second not";

    // The banner flashes red and white, both full red; under a page it is dimmed.
    const auto bright = [](uint8_t r, uint8_t, uint8_t) { return r > 200; };
    for (const QorvTest::SShot* shot : {&research, &starmap})
        EXPECT_EQ(shot->Count(QorvTest::MenuPage(*shot).Percent(0, 94, 12, 6), bright), 0u) << "the DEMO banner";
}

} // namespace
