// The solo story's end (scene "mech", Level2.stream with demo_solo.ini): Zeth
// has just left the saucer, summoned to UFOPad1 by the script, and the exit's
// unlocks fire: "Notifier" shows one notice at a time for two seconds in
// "NotifyText", a bordered box at the top centre (the sonic boom, Riduzizor's
// odd job, the map of Riduzizor), and the map's second trigger a second later
// adds nothing. Up opens the saucer's page, its fifth entry summons the mech
// to GorboPad1, and Zeth walks over two of the three energy cells (the item
// window shows "Energy cell acquired") into the mech's zone once it has landed
// and climbs in.
// That completes the story mission SoloStory, started on entry: the report's
// success window holds play over its dark panel until B skips it, and the
// fresh script state reads the story's progress. In the mech, once its hatch
// has closed, right steps the attack mode to the heat beam, and B held
// (frames 395 to 435) burns Heat1, ahead and to the left of the mech, with it
// (1650 Hz, a tone no other demo sound uses; mark "heatbeam": the beam's
// orange from the mech's eyes down to Heat1, clear of the mech's back); the HUD names the attack mode at the top right, "BELCH"
// before the step and "HEAT BEAM" after it.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneWeaponRing.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kMechLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& mechRun()
{
    return QorvTest::SceneRun("mech");
}

// The log up to the mark's line.
std::string logTo(const QorvTest::SSceneRun& run, const std::string& mark)
{
    const size_t at = run.mLog.find("qorv: mark " + mark + "\n");
    EXPECT_NE(std::string::npos, at) << mark;
    return run.mLog.substr(0, at);
}

std::string noticesIn(const std::string& log)
{
    std::string shown;
    for (size_t at = log.find("Notifications: "); at != std::string::npos; at = log.find("Notifications: ", at + 1))
        shown += log.substr(at, log.find('\n', at) - at + 1);
    return shown;
}

TEST(SceneSoloMech, ZethSummonsTheMechAndClimbsInCompletingSoloStory)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // Item 30 (story missions started), then the story and datacore counts
    // over all maps and on map 1; the last story mission completed.
    QorvTest::ExpectInOrder(
        run.mLog,
        {"Gorbo: heat beam made from \"Heat Beam Params\"", "Missions: SoloStory started (story 0)",
         kMechLua + "target wii, viewports 1 -1 -1", "qorv: scene mech starts",
         "Game: level \"Level2.stream\" loaded (full load)", "Shell: UFOEntryShell on page ufo_entry",
         "Gorbo: summoned to GorboPad1", kMechLua + "GBL_OnGorboEntered Gorbo", "MissionReport: success window up",
         "Missions: SoloStory complete", kMechLua + "back in the open world",
         kMechLua + "story missions started 1, story 1, datacores 1, on map 1 story 1, "
                    "datacores 1",
         kMechLua + "last story mission 1", kMechLua + "Heat1 died, Type_None, GORBO_HEAT_BEAM_EYES"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Missions: SoloStory started"));
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Gorbo: summoned"));
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "MissionReport: start window up")) << "no script shows it";
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "TargetBarrel below")) << "the solo story watches no barrel";
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Players: player 1")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "did not take its block")) << run.mLog;
}

// Cell1 and Cell2 lie on the walk and are taken, Cell3 lies aside and stays.
// The item window "TextWindow_ItemAcquired" shows "Energy cell acquired".
TEST(SceneSoloMech, TheWalkToTheMechTakesTwoEnergyCellsAndShowsTheirText)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string line = kMechLua + "GBL_OnPickupObtained Cell 6";
    QorvTest::ExpectInOrder(
        run.mLog, {"qorv: mark beforecells", line, line, "qorv: mark celltext", kMechLua + "GBL_OnGorboEntered Gorbo"});
    EXPECT_EQ(2u, QorvTest::CountInLog(run.mLog, line + "\n")) << run.mLog;

    const QorvTest::SShot& before = run.Mark("beforecells");
    const QorvTest::SShot& shown = run.Mark("celltext");
    ASSERT_EQ(640u, shown.muWidth);
    // The window's translucent dark box and the tops of its glyphs, below
    // the notifier's box, left of the saucer's striped hatch cone.
    const auto dark = [](uint8_t r, uint8_t g, uint8_t b) {
        return std::max({r, g, b}) <= 95 && std::min({r, g, b}) >= 30;
    };
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 230 && g >= 230 && b >= 230; };
    const QorvTest::SViewRect band = run.View(0).Percent(28, 24, 15, 4);
    EXPECT_GE(shown.Count(band, dark), 1000u) << "the window's box";
    EXPECT_GE(shown.Count(band, white), 30u) << "the glyphs of \"Energy cell acquired\"";
    EXPECT_LT(before.Count(band, dark), 100u) << "no box before the cell";
}

// NotifyText's box lies in this band of the screen.
constexpr unsigned int kNoticeX0 = 140, kNoticeY0 = 26, kNoticeX1 = 500, kNoticeY1 = 112;

bool isNoticeBorder(uint8_t r, uint8_t g, uint8_t b)
{
    constexpr int kTolerance = 24;
    return std::abs(r - 40) <= kTolerance && std::abs(g - 60) <= kTolerance && std::abs(b - 200) <= kTolerance;
}

bool isNoticeGlyph(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 230 && g >= 230 && b >= 230;
}

// The white of the light in the sky stands behind the middle of the box:
// glyphs are counted either side of it.
constexpr unsigned int kLightX0 = 270, kLightX1 = 371;

struct SNoticeBox
{
    unsigned int x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0; // inclusive corners of the border
    bool Found() const { return x0 < x1; }
};

SNoticeBox findNoticeBox(const QorvTest::SShot& shot)
{
    SNoticeBox box;
    for (unsigned int y = kNoticeY0; y < kNoticeY1; ++y)
        for (unsigned int x = kNoticeX0; x < kNoticeX1; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            if (!isNoticeBorder(p[0], p[1], p[2]))
                continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    return box;
}

unsigned int glyphsBesideTheLight(const QorvTest::SShot& shot, const SNoticeBox& box)
{
    return shot.Count(box.x0 + 1, box.y0 + 1, kLightX0, box.y1, isNoticeGlyph) +
           shot.Count(kLightX1, box.y0 + 1, box.x1, box.y1, isNoticeGlyph);
}

TEST(SceneSoloMech, TheUnlocksShowOneAtATimeAndTheSecondMapTriggerAddsNothing)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    EXPECT_EQ("Notifications: SONICBOOM_UNLOCKED\nNotifications: RIDUZIZOR_ODDJOB_UNLOCKED\n"
              "Notifications: MAP_UNLOCKED\n",
              noticesIn(run.mLog));
    // Each notice is the last one logged at its mark, each a second into its
    // two seconds; the last mark lies two seconds and the window's fade after
    // the map's notice.
    const struct
    {
        const char* mark;
        const char* last;
    } marks[] = {{"sonic", "SONICBOOM_UNLOCKED"},
                 {"oddjob", "RIDUZIZOR_ODDJOB_UNLOCKED"},
                 {"map", "MAP_UNLOCKED"},
                 {"gone", "MAP_UNLOCKED"}};
    for (const auto& mark : marks)
    {
        const std::string shown = noticesIn(logTo(run, mark.mark));
        ASSERT_FALSE(shown.empty()) << mark.mark;
        EXPECT_EQ(std::string("Notifications: ") + mark.last + "\n", shown.substr(shown.rfind("Notifications: ")))
            << mark.mark;
    }
}

TEST(SceneSoloMech, NotifyTextShowsEachNoticeInItsBoxAtTheTopCentreAndIsGoneAfterTheLast)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    unsigned int glyphs[3] = {};
    const char* showing[3] = {"sonic", "oddjob", "map"};
    SNoticeBox shown;
    for (int i = 0; i < 3; ++i)
    {
        const QorvTest::SShot& shot = run.Mark(showing[i]);
        ASSERT_EQ(640u, shot.muWidth);
        const SNoticeBox box = findNoticeBox(shot);
        ASSERT_TRUE(box.Found()) << showing[i] << ": no box";
        EXPECT_NEAR(320.0, (box.x0 + box.x1) / 2.0, 2.0) << showing[i] << ": " << box.x0 << " to " << box.x1;
        EXPECT_LT(box.y1, 120u) << "at the top, above the saucer's page";
        glyphs[i] = shot.Count(box.x0 + 1, box.y0 + 1, box.x1, box.y1, isNoticeGlyph);
        // A wide screen draws the notice 3/4 as wide, more of it behind the light.
        EXPECT_GE(glyphsBesideTheLight(shot, box), unsigned(90 * shot.Squeeze()))
            << showing[i] << ": the notice's glyphs";
        shown = box;
    }
    // Three texts, three different sets of glyphs.
    EXPECT_NE(glyphs[0], glyphs[1]);
    EXPECT_NE(glyphs[1], glyphs[2]);

    const QorvTest::SShot& gone = run.Mark("gone");
    ASSERT_EQ(640u, gone.muWidth);
    EXPECT_LT(gone.Count(kNoticeX0, kNoticeY0, kNoticeX1, kNoticeY1, isNoticeBorder), 100u) << "the box has gone";
    // The saucer's rim lights may show a few white pixels where the box stood.
    EXPECT_LT(glyphsBesideTheLight(gone, shown), 10u) << "no glyphs after the last notice";
}

// The saucer's page at "map": its five entries round the middle, each its
// own icon (enter the saucer, the star map, cancel, research, call Gorbo; the
// star map locked, as the saucer may not fly off yet), the one under the
// pointer, call Gorbo, lit and named across the middle, and every entry
// below the notice's box, so none hides its words.
TEST(SceneSoloMech, TheSaucersPageShowsEachEntrysIconTheCurrentOneLitAndNamedBelowTheNotice)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& shot = run.Mark("map");
    const std::vector<QorvTest::SRingIcon> entries = {{"enter the saucer", 320, 150, {120, 255, 170}, false},
                                                      {"star map", 406, 212, {90, 170, 255}, true},
                                                      {"cancel", 373, 313, {255, 90, 80}, false},
                                                      {"research", 267, 313, {210, 120, 255}, false},
                                                      {"call gorbo", 234, 212, {255, 140, 40}, false}};
    QorvTest::ExpectDistinctRingIcons(shot, view, entries);

    const auto lit = [](uint8_t r, uint8_t g, uint8_t b) { return g >= 220 && r >= 170 && r + 20 <= g && b <= 110; };
    const unsigned int gorbo = shot.Count(QorvTest::RingEntryBox(shot, view, 234, 212), lit);
    EXPECT_GE(gorbo, unsigned(500 * shot.Squeeze())) << "call Gorbo is lit";
    EXPECT_LT(shot.Count(view, lit), gorbo + gorbo / 4) << "one entry lit";
    EXPECT_GE(QorvTest::RingNameWhite(shot, view), 150u) << "CALL GORBO";

    const SNoticeBox notice = findNoticeBox(shot);
    ASSERT_TRUE(notice.Found());
    for (const QorvTest::SRingIcon& entry : entries)
        EXPECT_GT(QorvTest::RingEntryBox(shot, view, entry.miX, entry.miY).y, notice.y1) << entry.mpName;
}

// Until Zeth is in the mech, view 0 looks on from 10 m south of the pads:
// the landed saucer's striped yellow hatch cone stands whole on the right,
// not filling the view as from a camera among its legs; the mech, once
// landed, stands orange on the left beside it.
TEST(SceneSoloMech, TheLandedSaucerStandsWholeBesideTheWalkAndTheMechsFall)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const auto coneYellow = [](uint8_t r, uint8_t g, uint8_t b) {
        return r >= 60 && g * 100 >= r * 82 && g * 100 <= r * 97 && b * 100 >= r * 42 && b * 100 <= r * 65;
    };
    const QorvTest::SViewRect right{view.x + view.w * 3 / 5, view.y + view.h * 3 / 8, view.w / 5, view.h * 3 / 8};
    for (const char* mark : {"oddjob", "map", "beforecells", "celltext", "gone"})
    {
        const QorvTest::SShot& shot = run.Mark(mark);
        const size_t cone = shot.Count(view, coneYellow);
        EXPECT_GE(cone, 8000u) << mark;
        EXPECT_LE(cone, 25000u) << mark << ": the cone whole, not filling the view";
        EXPECT_GE(shot.Count(right, coneYellow), 3000u) << mark << ": on the right";
    }
    const auto orange = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 40 && 2 * r >= 3 * g && r >= 3 * b; };
    // Its legs stand on the floor, below the orange bricks of the wall.
    const QorvTest::SViewRect left = view.Percent(30, 52, 20, 16);
    EXPECT_GT(run.Mark("gone").Count(left, orange), 3 * run.Mark("beforecells").Count(left, orange) + 500)
        << "the mech landed left of the saucer";
}

TEST(SceneSoloMech, TheSuccessWindowReadsTheTitleANewlineAndTheDatacoreLineOverTheDarkPanel)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"MissionReport: success window up", "qorv: mark success"});
    const QorvTest::SShot& shot = run.Mark("success");
    ASSERT_EQ(640u, shot.muWidth);
    ASSERT_EQ(480u, shot.muHeight);
    // Under the panel only the window's white glyphs stay white: their
    // bounds are the text's, centred on the screen. The skip prompt's own
    // window, shown while the report is up, stands below kSkipPromptTop.
    constexpr unsigned int kSkipPromptTop = 400;
    unsigned int x0 = shot.muWidth, y0 = shot.muHeight, x1 = 0, y1 = 0;
    std::vector<bool> textRows(shot.muHeight, false);
    for (unsigned int y = 0; y < kSkipPromptTop; ++y)
        for (unsigned int x = 0; x < shot.muWidth; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            if (!(p[0] >= 200 && p[1] >= 200 && p[2] >= 200))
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
    for (unsigned int y = 0; y < shot.muHeight; ++y)
        lines += textRows[y] && (y == 0 || !textRows[y - 1]) ? 1 : 0;
    EXPECT_EQ(2u, lines);
    // Beyond the window (its border and padding within 40 pixels of the
    // text) the dark translucent panel covers the whole screen, the HUD
    // included: nothing bright shows through.
    const unsigned int margin = 40;
    ASSERT_GE(x0, margin);
    ASSERT_GE(y0, margin);
    const auto bright = [](uint8_t r, uint8_t g, uint8_t b) { return std::max({r, g, b}) > 120; };
    const unsigned int inWindow = shot.Count(x0 - margin, y0 - margin, x1 + margin + 1, y1 + margin + 1, bright);
    EXPECT_GT(inWindow, 0u);
    EXPECT_EQ(shot.Count(0, 0, shot.muWidth, kSkipPromptTop, bright), inWindow);
}

// Under the report's panel the skip prompt ("B SKIP", its window at the
// bottom centre from row 418) and the mech's exit prompt ("Z LEAVE GORBO")
// take two places: the exit prompt's dimmed glyphs, each over its drop
// shadow, all stand above the skip window.
TEST(SceneSoloMech, TheSkipPromptAndTheMechsExitPromptTakeTwoPlaces)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("success");
    ASSERT_EQ(480u, shot.muHeight);
    constexpr unsigned int kSkipWindowTop = 418;
    const auto dimmedGlyphsIn = [&](unsigned int y0, unsigned int y1) {
        unsigned int n = 0;
        for (unsigned int y = y0; y < y1 && y + 1 < shot.muHeight; ++y)
            for (unsigned int x = 100; x < 560; ++x)
            {
                const uint8_t* p = shot.Pixel(x, y);
                const uint8_t* shadow = shot.Pixel(x + 1, y + 1);
                const bool glyph = std::abs(p[0] - 68) <= 4 && std::abs(p[1] - 71) <= 4 && std::abs(p[2] - 86) <= 4;
                n += glyph && std::max({shadow[0], shadow[1], shadow[2]}) < 40 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GE(dimmedGlyphsIn(kSkipWindowTop - 60, kSkipWindowTop), 40u) << "the exit prompt";
    EXPECT_LE(dimmedGlyphsIn(kSkipWindowTop, shot.muHeight), 3u) << "nothing of it by the skip prompt";
}

TEST(SceneSoloMech, TheHeatBeamSoundsWhileBIsHeld)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    // Frames of data/scenes/mech.input: B held from 395 to 435.
    const auto energy = [&](double from, double to) {
        return WindowedToneEnergy(wav, size_t(from / 30.0 * wav.muRate), size_t(to / 30.0 * wav.muRate), 1650.0);
    };
    const double heat = energy(400, 430);
    ASSERT_GT(heat, 0.0);
    EXPECT_LT(energy(330, 360), 0.01 * heat) << "not before B";
}

// The name's glyphs are a light grey, where the sky behind is blue.
bool isMechNameGlyph(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 120 && std::abs(int(r) - int(g)) <= 8 && std::abs(int(g) - int(b)) <= 8;
}

// The weapon name under the top right meter: the belch's five letters, then
// the heat beam's eight, more than a third more glyphs.
TEST(SceneSoloMech, TheHudNamesTheAttackModeTheMechSteppedTo)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& belch = run.Mark("belch");
    const QorvTest::SShot& heatBeam = run.Mark("heatbeam");
    ASSERT_EQ(640u, belch.muWidth);
    const QorvTest::SViewRect band{480, 44, 160, 20};
    const unsigned int before = belch.Count(band, isMechNameGlyph);
    const unsigned int after = heatBeam.Count(band, isMechNameGlyph);
    EXPECT_GE(before, 600u) << "BELCH";
    EXPECT_GE(after, before * 4 / 3) << "HEAT BEAM";
}

// The beam runs from the mech's eyes down to Heat1 on the left of the mech's
// back: its bright orange fills the ground and wall between them, which show
// none before B is held.
TEST(SceneSoloMech, TheHeatBeamIsSeenFromTheMechsEyesToHeat1)
{
    const QorvTest::SSceneRun& run = mechRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const auto beam = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 200 && g >= 60 && g <= 190 && b <= 90; };
    const QorvTest::SViewRect between{170, 190, 75, 150};
    EXPECT_LT(run.Mark("belch").Count(between, beam), 200u);
    EXPECT_GE(run.Mark("heatbeam").Count(between, beam), 1500u) << "about 2700 with the beam";
}

} // namespace
