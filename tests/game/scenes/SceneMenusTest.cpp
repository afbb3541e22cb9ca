// The game's menus as scenes. "pause_dialog" (Level2.stream, one player): the
// dialog opens as the opening wipe ends and asks whether to play on; A
// within its second of ignored input is dropped (mark "early": the dialog),
// the next accepts and starts three seconds of the game's clock. The weapon
// ring opens on the zapper, steps twice (mark "ring": each weapon's icon round
// its glow, the deep probe lit and named) and closes
// with the interface tones (6.0, 6.2, 6.2, 6.1 kHz); plus pauses on the pause
// menu's report, whose colour fills the frame and under which nothing
// sounds, and plus again resumes; the three seconds end only after it. The
// one-player settings start the level's story mission, so the pause opens on
// the mission's report. "frontend_stick" (the front end): a second remote is
// dropped on Main, and the stick steps the music slider once per push.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/game/scenes/SceneWeaponRing.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kMenusLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& pauseDialogRun()
{
    return QorvTest::SceneRun("pause_dialog");
}

// The pause pages' background (30, 160, 140).
bool isPauseTeal(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 70 && g > 120 && g < 200 && b > 100 && b < 180;
}

TEST(SceneMenus, TheDialogTakesTheSecondPressAndThePauseStandsTheGamesClock)
{
    const QorvTest::SSceneRun& run = pauseDialogRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene pause_dialog starts", "qorv: mark early",
                                       kMenusLua + "solo start confirmed", "Shell: WeaponShell on page weapons",
                                       "Players: player 0 paused the game",
                                       "Shell: PauseShell on page mission_report",
                                       "Players: player 0 resumed the game", kMenusLua + "three seconds of play"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, kMenusLua + "solo start confirmed")) << "the early press is dropped";
}

// The dialog's box, navy (40, 50, 110) under its white words.
bool isDialogNavy(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 90 && b < 160 && b > r + 40 && b > g + 30;
}

// A ring entry's lit look (200, 255, 60).
bool isWeaponRingLit(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 220 && r >= 170 && r + 20 <= g && b <= 110;
}

// The weapon ring's glow, lilac (200, 160, 255) over the world.
bool isRingLilac(uint8_t r, uint8_t g, uint8_t b)
{
    return r > 150 && b > 200 && g < r && g < b;
}

// Both come after the opening wipe, which hid them when they came before it:
// the dialog's box across the middle of the frame, the ring's glow at its
// centre, gone once the ring has closed.
TEST(SceneMenus, TheDialogAndTheRingShowClearOfTheWipe)
{
    const QorvTest::SSceneRun& run = pauseDialogRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Lua: Level2.stream: the opening wipe is done",
                                       "Shell: ConfirmShell on page confirm_dialog", "qorv: mark early"});
    const QorvTest::SShot& early = run.Mark("early");
    ASSERT_EQ(640u, early.muWidth);
    // 420 x 160 about the middle, narrowed as a wide screen draws menus.
    const QorvTest::SViewRect box = early.MenuBox({0, 0, 640, 480}, 320, 240, 420, 160);
    EXPECT_GT(early.Count(box, isDialogNavy), box.w * box.h * 85 / 100) << "the dialog's box";
    QorvTest::ExpectLikeReference("scene_pause_dialog_early.png", QorvTest::Crop(early, box));

    const QorvTest::SViewRect centre{280, 200, 80, 80};
    const QorvTest::SShot& ring = run.Mark("ring");
    ASSERT_EQ(640u, ring.muWidth);
    EXPECT_GT(ring.Count(centre, isRingLilac), 400u) << "the ring's glow";
    EXPECT_EQ(0u, run.Mark("beforepause").Count(centre, isRingLilac)) << "closed";
    EXPECT_LT(ring.Count(box, isDialogNavy), box.w * box.h / 10) << "the dialog has gone";
    QorvTest::ExpectLikeReference("scene_pause_dialog_ring.png", QorvTest::Crop(ring, centre));
}

// The alien's ring shows each weapon's icon, the shrink ray's faint as it is
// locked, and the lit deep probe's name across its centre.
TEST(SceneMenus, TheAliensRingShowsEachWeapon)
{
    const QorvTest::SSceneRun& run = pauseDialogRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& ring = run.Mark("ring");
    QorvTest::ExpectDistinctRingIcons(ring, view, QorvTest::AlienRingIcons());
    EXPECT_GE(ring.Count(QorvTest::RingEntryBox(ring, view, 408, 260), isWeaponRingLit), 200u)
        << "the deep probe is lit";
    EXPECT_GE(QorvTest::RingNameWhite(ring, view), 150u) << "DEEP PROBE";
}

TEST(SceneMenus, ThePausePagesColourFillsTheFrame)
{
    const QorvTest::SSceneRun& run = pauseDialogRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("paused");
    ASSERT_EQ(640u, shot.muWidth);
    ASSERT_EQ(480u, shot.muHeight);
    const unsigned int teal = shot.Count(0, 0, 640, 480, isPauseTeal);
    EXPECT_GT(teal, 640u * 480u * 8 / 10) << "the page's colour across the frame";
    EXPECT_GT(shot.Count(0, 0, 40, 40, isPauseTeal), 1500u) << "to the corner";
}

// The mission report tells the running mission in words: its name ("Solo
// Story"), "OBJECTIVE" over the objective (the mission has none of its own,
// so its description), no figures standing for flags below them, and at the
// foot the buttons that lead on ("+: RESUME   RIGHT: GUIDE").
TEST(SceneMenus, TheMissionReportTellsTheMissionAndTheWayOn)
{
    const QorvTest::SSceneRun& run = pauseDialogRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("paused");
    const QorvTest::SViewRect page = QorvTest::MenuPage(shot);
    const struct
    {
        const char* what;
        unsigned int left, top, width, height; // percent of the page
        unsigned int atLeast;
    } rows[] = {
        {"the mission's name", 30, 28, 40, 6, 300},
        {"OBJECTIVE", 38, 45, 24, 5, 80},
        {"the objective", 15, 53, 70, 5, 600},
        {"the way on", 20, 90, 60, 6, 400},
    };
    for (const auto& row : rows)
        EXPECT_GE(shot.Count(page.Percent(row.left, row.top, row.width, row.height), QorvTest::IsMenuWhite),
                  row.atLeast)
            << row.what;
    EXPECT_EQ(shot.Count(page.Percent(0, 60, 100, 27), QorvTest::IsMenuWhite), 0u) << "no flags' figures";
}

TEST(SceneMenus, TheWeaponRingSoundsItsTonesAndThePauseIsSilent)
{
    const QorvTest::SSceneRun& run = pauseDialogRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData ring = QorvTest::WavBetweenMarks(run, "confirmed", "beforepause");
    ASSERT_GT(ring.Frames(), 0u);
    // The tones lie 100 Hz apart, closer than 10 ms blocks tell apart: find the
    // bursts of the three together, then name each by its strongest tone.
    const double kTones[3] = {6000.0, 6100.0, 6200.0};
    std::vector<double> together = QorvTest::ToneBlockEnergies(ring, kTones[0]);
    for (int t = 1; t < 3; ++t)
    {
        const std::vector<double> more = QorvTest::ToneBlockEnergies(ring, kTones[t]);
        for (size_t i = 0; i < together.size() && i < more.size(); ++i)
            together[i] += more[i];
    }
    // Each sound: a run of blocks above a tenth of the loudest, gaps of up to two blocks bridged.
    const double peak = *std::max_element(together.begin(), together.end());
    std::vector<std::pair<size_t, size_t>> sounds; // blocks [first, last)
    for (size_t i = 0; i < together.size(); ++i)
        if (together[i] > 0.1 * peak)
        {
            if (sounds.empty() || sounds.back().second + 2 < i)
                sounds.push_back({i, i + 1});
            else
                sounds.back().second = i + 1;
        }
    const size_t block = ring.muRate / 100;
    std::vector<double> heard;
    for (const auto& sound : sounds)
    {
        double best = 0.0, loudest = -1.0;
        for (double hz : kTones)
            if (const double e = WindowedToneEnergy(ring, sound.first * block, sound.second * block, hz); e > loudest)
            {
                loudest = e;
                best = hz;
            }
        heard.push_back(best);
    }
    EXPECT_EQ((std::vector<double>{6000.0, 6200.0, 6200.0, 6100.0}), heard)
        << "the ring opens, steps twice and closes";
    const double none = WindowedToneEnergy(ring, 0, ring.Frames(), 6500.0);
    EXPECT_GT(WindowedToneEnergy(ring, 0, ring.Frames(), 6200.0), 20.0 * none) << "no other sound at these tones";

    const SWavData paused = QorvTest::WavBetweenMarks(run, "paused", "resuming");
    ASSERT_GT(paused.Frames(), 0u);
    double loudest = 0.0;
    for (uint32_t channel = 0; channel < paused.muChannels; ++channel)
        for (double rms : BlockRms(WavChannel(paused.maSamples, paused.muChannels, channel), paused.muRate / 100))
            loudest = std::max(loudest, rms);
    EXPECT_LT(loudest, 0.005) << "nothing sounds while paused";
}

TEST(SceneMenus, TheFrontEndDropsASecondRemoteAndTheStickStepsTheSlider)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("frontend_stick");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene frontend_stick starts", "Shell: remote 1 disconnected on page Main",
                                       "Shell: FrontEndMenu on page Options",
                                       "Lua: SHELL_WII_WIDE.STREAM: volume_music 2"});
}

} // namespace
