// "front_extras": the front end's Extras and Multiplayer, the attract timer
// running: the first press, two seconds in, stops it. The statistics
// list opens Carnage (its thumb shrinks), the scroll bar dragged by the
// pointer scrolls it (each of its rows labelled) and A closes Carnage, each
// with its interface tone; the unlockables' held stick opens the code entry,
// whose code unlocks bonus 5, switched on from its row; Multiplayer hosts
// level 2 and the start button, with both remotes there, is ready.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kShell = "Lua: SHELL_WII_WIDE.STREAM: ";

TEST(SceneFrontExtras, ExtrasAndMultiplayerTakeTheirStepsInOrder)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("front_extras");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {"qorv: scene front_extras starts", "Shell: FrontEndMenu on page stats",
                             "qorv: mark carnage", kShell + "stats back, 10 rows",
                             "Shell: FrontEndMenu on page unlockables", "Shell: ConfirmShell on page unlock_entry",
                             kShell + "unlockable 4 unlocked, on", "Shell: FrontEndMenu on page multiplayer",
                             kShell + "hosting level 2", kShell + "start button ready"});
    QorvTest::ExpectInOrder(run.mLog,
                            {"Shell: FrontEndMenu on page Extras", kShell + "attract timer stopped by a press",
                             "Shell: FrontEndMenu on page stats"});
    EXPECT_EQ(run.mLog.find(kShell + "Play"), std::string::npos) << "the menu stays";
}

// Carnage's 21 rows make the field 31 rows for a window of 6: the thumb is
// about a fifth of its 144-pixel track.
TEST(SceneFrontExtras, OpeningCarnageShortensTheThumb)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("front_extras");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const auto thumb = [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 150 && g < 240 && b < 100; };
    const QorvTest::SShot& shot = run.Mark("carnage");
    // x of the 640 x 480 menu as drawn: narrowed about the middle on a wide screen.
    const auto at = [&](int x) { return unsigned(320.0f + float(x - 320) * shot.Squeeze()); };
    const unsigned track = shot.Count(at(590), 130, at(610), 290, thumb);
    const float wide = 12.0f * shot.Squeeze(); // the thumb's width
    EXPECT_GT(track, unsigned(wide * 15)) << "the thumb is drawn";
    EXPECT_LT(track, unsigned(wide * 60)) << "and shorter than its track";
}

// As Carnage opens the cursor's row, the window's last, is the one lit,
// and the scroll bar's thumb stands over a track the height of the list.
TEST(SceneFrontExtras, TheCursorsRowIsLitAndTheThumbRunsOnATrack)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("front_extras");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("carnage");
    const QorvTest::SViewRect page = QorvTest::MenuPage(shot);
    EXPECT_GT(shot.Count(page.Percent(8, 56, 84, 4), QorvTest::IsMenuRowBlue), 5000u) << "Carnage's row";
    EXPECT_EQ(shot.Count(page.Percent(8, 31, 84, 20), QorvTest::IsMenuRowBlue), 0u) << "the rows above";
    EXPECT_GT(shot.Count(QorvTest::ScrollBarColumn(shot), QorvTest::IsScrollTrackSlate), 1000u) << "the track";
}

// Scrolled down, the statistics show Mech, Carnage and Carnage's first
// four rows: each row with a figure (right, from x 390) carries its label
// (left) too.
TEST(SceneFrontExtras, EveryStatisticsRowCarriesItsLabel)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("front_extras");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("dragged");
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 200 && g >= 200 && b >= 200; };
    unsigned int figures = 0;
    for (unsigned int row = 0; row < 6; ++row)
    {
        SCOPED_TRACE(row);
        const unsigned int y0 = 146 + 24 * row, y1 = y0 + 22;
        if (shot.Count(390, y0, 560, y1, white) == 0)
            continue;
        ++figures;
        EXPECT_GE(shot.Count(50, y0, 390, y1, white), 50u) << "the label";
    }
    EXPECT_GE(figures, 4u) << "Carnage's rows";
}

// The row steps (7.1 kHz), Carnage opening (6.9 kHz) and closing (7.0 kHz),
// each well above what the Main page sounds of them.
TEST(SceneFrontExtras, TheListSoundsItsStepsItsOpeningAndItsClosing)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("front_extras");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SWavData& wav = run.mWav;
    const struct
    {
        const char* what;
        double from, to, frequency;
    } tones[] = {{"the row steps", 115, 170, 7100.0},
                 {"Carnage opening", 175, 185, 6900.0},
                 {"Carnage closing", 230, 240, 7000.0}};
    for (const auto& tone : tones)
    {
        const double quiet = QorvTest::FramesToneEnergy(wav, 20, 55, tone.frequency);
        EXPECT_GT(QorvTest::FramesToneEnergy(wav, tone.from, tone.to, tone.frequency), 100.0 * quiet + 1e-9)
            << tone.what;
    }
}

} // namespace
