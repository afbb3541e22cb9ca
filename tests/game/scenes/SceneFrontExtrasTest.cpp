// "front_extras": the front end's Extras and Multiplayer, the attract timer
// running: the first press, two seconds in, stops it. The statistics
// list opens Carnage (its thumb shrinks), the scroll bar dragged by the
// pointer scrolls it and A closes Carnage, each with its interface tone; the
// unlockables' held stick opens the code entry, whose code unlocks bonus 5,
// switched on from its row; Multiplayer hosts level 2 and the start button,
// with both remotes there, is ready.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"

#include <gtest/gtest.h>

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
    const unsigned track = run.Mark("carnage").Count(590, 130, 610, 290, thumb);
    EXPECT_GT(track, 12u * 15u) << "the thumb is drawn";
    EXPECT_LT(track, 12u * 60u) << "and shorter than its track";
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
