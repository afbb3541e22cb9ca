// The saucer flying (scene "saucer_flight", Level2.stream with demo_solo.ini):
// the saucer stands landed on UFOPad1 with the death ray unlocked and player
// 0 is put in it. 1 takes the death ray, the stick flies it north, the remote
// tilted forward climbs, the pointer at the right edge turns it (mark
// "bank": the olive hull and the violet pilot in view 0), and let go it
// drifts to rest in UFOHover (mark "hover": the hull above the view's centre,
// its top lights the death ray's red, the deep blue ring of its flight round
// its rim). Its engine hums at 3.1 kHz while it flies, and the parked saucer
// of "saucer_parked" makes no such sound.
#include "tests/game/scenes/SceneRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kSaucerFlightLua = "Lua: Level2.stream: ";

// The hull's flat olive (150, 150, 40), lit or in its own shade: red and
// green alike, blue well below them.
bool isSaucerOlive(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 30 && g * 10 >= r * 8 && g * 10 <= r * 12 && b * 10 <= r * 5;
}

// The death ray's top-light red (255, 60, 60) under the constant-colour shader.
bool isSaucerLightRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 150 && g * 10 <= r * 4 && b * 10 <= r * 4;
}

// The flying effect's deep blue (50, 90, 255), unlike the sky's cyan.
bool isSaucerFlightGlow(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 150 && r * 10 <= b * 4 && g * 10 <= b * 6;
}

// The engine's 3.1 kHz beside a tone no demo sound plays near it.
double saucerEngineRatio(const SWavData& wav)
{
    const double engine = WindowedToneEnergy(wav, 0, wav.Frames(), 3100.0);
    const double off = WindowedToneEnergy(wav, 0, wav.Frames(), 3900.0);
    return engine / (off + 1e-12);
}

TEST(SceneSaucerFlight, TheSaucerIsTakenFliesAndComesToRestInUFOHover)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("saucer_flight");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {"UFO: UFOParams linked, accel factor 0.3, landing zone 20.25, cloak at 400, uncloak at 225",
                             "UFO: taken by player 0", kSaucerFlightLua + "GBL_OnUFOEntered UFO",
                             "qorv: scene saucer_flight starts", "qorv: mark bank",
                             // The zone counts the flyer body alone: the missile-warning zone flying
                             // with the saucer only listens for missiles.
                             kSaucerFlightLua + "UFO entered UFOHover, 1 inside", "qorv: mark hover"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "entered UFOHover")) << "it stays inside once there";
}

TEST(SceneSaucerFlight, TheHullPilotAndRedTopLightsShowInViewZero)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("saucer_flight");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& bank = run.Mark("bank");
    EXPECT_GE(bank.Count(view, isSaucerOlive), 3000u);
    EXPECT_GE(QorvTest::AlienVioletIn(bank, view), 30u) << "the pilot on its seat";
    const QorvTest::SShot& hover = run.Mark("hover");
    QorvTest::SViewRect upper = view;
    upper.h = view.h / 2;
    QorvTest::SViewRect lower = upper;
    lower.y = view.y + view.h / 2;
    EXPECT_GE(hover.Count(upper, isSaucerOlive), 3000u);
    EXPECT_GT(hover.Count(upper, isSaucerOlive), 4 * hover.Count(lower, isSaucerOlive)) << "above the centre";
    EXPECT_GE(hover.Count(view, isSaucerLightRed), 300u);
    EXPECT_GE(hover.Count(upper, isSaucerFlightGlow), 3000u) << "the flying effect round the rim";
}

TEST(SceneSaucerFlight, TheEngineHums3100HzWhileItFliesAndTheParkedSaucerIsSilent)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("saucer_flight");
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    EXPECT_GT(saucerEngineRatio(QorvTest::WavBetweenMarks(run, "bank", "hover")), 50.0);
    const QorvTest::SSceneRun& parked = QorvTest::SceneRun("saucer_parked");
    ASSERT_TRUE(parked.mbCaptured) << parked.mLog;
    EXPECT_LT(WindowedToneEnergy(parked.mWav, 0, parked.mWav.Frames(), 3100.0),
              0.01 * WindowedToneEnergy(run.mWav, 0, run.mWav.Frames(), 3100.0));
}

} // namespace
