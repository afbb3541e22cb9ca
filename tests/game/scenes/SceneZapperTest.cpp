// The zapper's chain (scene "zapper", Level2.stream with demo.ini): B held on
// Zap1 chains Zeth's zapper from its muzzle along Zap1 to Zap3, its bright
// green arc in view 0 while none of them has died yet, and its loop "ZapHum"
// (370 Hz, a tone no other demo sound uses) sounds from the press and not
// before. The three die in one tick, and Zap3's death draws the script's zap
// from ZapA to ZapB.
#include "tests/game/scenes/SceneRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The zap's (120, 255, 120), blended over the scene: bright green with some red
// and blue in it. The checker ground's green is darker and has next to none.
bool isZapGreen(int r, int g, int b)
{
    return g >= 230 && r >= 40 && b >= 40 && g - r >= 40 && g - b >= 40;
}

TEST(SceneZapper, TheArcChainsAlongTheLineAndTheScriptsZapAnswersItsDeath)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("zapper");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "Lua: Level2.stream: Zeth faces the zap line",
                                              "qorv: scene zapper starts",
                                              "qorv: mark press",
                                              "Sound: ZapHum pan {0~0.01}",
                                              "qorv: mark zap",
                                              "Lua: Level2.stream: Zap1 died, Type_None, ZAPPER",
                                              "Lua: Level2.stream: Zap2 died, Type_None, ZAPPER",
                                              "Lua: Level2.stream: Zap3 died, Type_None, ZAPPER",
                                              "Lua: Level2.stream: zapper effect from ZapA to ZapB",
                                              "qorv: mark release",
                                          });
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "zapper effect from ZapA to ZapB")) << run.mLog;
    EXPECT_EQ(3u, QorvTest::CountInLog(run.mLog, ", ZAPPER\n")) << "the line only";
}

TEST(SceneZapper, MidZapTheArcRunsGreenInViewZeroBeforeTheLineDies)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("zapper");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SShot& idle = run.Mark("idle");
    const QorvTest::SShot& zap = run.Mark("zap");
    ASSERT_EQ(640u, idle.muWidth);
    ASSERT_EQ(640u, zap.muWidth);
    EXPECT_LT(idle.Count(view, isZapGreen), 100u) << "no zap before the press";
    EXPECT_GE(zap.Count(view, isZapGreen), 1000u) << "the arc in view 0";
}

// The loop over a tenth of a second from t seconds into the capture.
double zapHumAt(const SWavData& wav, double t)
{
    const size_t from = size_t(t * wav.muRate);
    return WindowedToneEnergy(wav, from, from + wav.muRate / 10, 370.0);
}

TEST(SceneZapper, TheZapperLoopSoundsFromThePressAndNotBefore)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("zapper");
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    ASSERT_EQ(1u, run.mMarkFrames.count("press"));
    const double pressAt = double(run.mMarkFrames.at("press")) / 30.0;
    ASSERT_GE(pressAt, 0.4);
    double loudest = 0.0;
    for (double t = pressAt + 0.1; t + 0.1 <= pressAt + 0.3; t += 0.05)
        loudest = std::max(loudest, zapHumAt(run.mWav, t));
    ASSERT_GT(loudest, 0.0);
    for (double t = pressAt + 0.1; t + 0.1 <= pressAt + 0.3; t += 0.05)
        EXPECT_GT(zapHumAt(run.mWav, t), 0.2 * loudest) << "zapping at " << t << " s";
    EXPECT_LT(zapHumAt(run.mWav, pressAt - 0.4), 0.01 * loudest) << "before the press";
}

} // namespace
