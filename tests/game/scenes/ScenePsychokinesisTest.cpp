// Psychokinesis and the respawn (scene "psychokinesis", Level2.stream with
// demo.ini). Zeth lifts PKCrate: mid-carry the crate (its dark planks) hovers
// before Zeth in view 0 with the slam ring, lit white, round it, and the carry
// loop "PKHum" (280 Hz, a tone no other demo sound uses) sounds from the
// pick-up to the throw, bending up with the crate's speed; thrown, the crate
// lies without the ring. Two seconds after the throw Zeth2 dies: view 1 goes
// black in the respawn fade and comes back over Zeth2 at "RespawnSpot".
#include "tests/game/scenes/SceneRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using QorvTest::SShot;

const QorvTest::SSceneRun& pkRun()
{
    return QorvTest::SceneRun("psychokinesis");
}

bool isCratePlank(int r, int g, int b)
{
    return r >= 20 && r < 90 && r > g && g > b && r - b >= 12 && g < 70;
}

bool isRingWhite(int r, int g, int b)
{
    return r >= 250 && g >= 250 && b >= 250;
}

struct SCrateInView
{
    unsigned int pixels = 0, x = 0, y = 0;
};

// The crate's planks in view 0 between a third and half its height, right of its middle fifth.
SCrateInView crateIn(const SShot& shot, const QorvTest::SViewRect& view)
{
    SCrateInView crate;
    unsigned long sx = 0, sy = 0;
    for (unsigned int y = view.y + view.h * 7 / 20; y < view.y + view.h / 2; ++y)
        for (unsigned int x = view.x + view.w * 2 / 5; x < view.x + view.w; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            if (isCratePlank(p[0], p[1], p[2]))
            {
                sx += x;
                sy += y;
                ++crate.pixels;
            }
        }
    if (crate.pixels > 0)
    {
        crate.x = static_cast<unsigned int>(sx / crate.pixels);
        crate.y = static_cast<unsigned int>(sy / crate.pixels);
    }
    return crate;
}

unsigned int ringPixelsRound(const SShot& shot, const SCrateInView& crate)
{
    if (crate.x < 40)
        return 0;
    return shot.Count(crate.x - 40, crate.y - 5, crate.x + 40, crate.y + 25, isRingWhite);
}

// The mean of a view's channels, every second pixel of every second row.
double meanOf(const SShot& shot, const QorvTest::SViewRect& view)
{
    unsigned long sum = 0, n = 0;
    for (unsigned int y = view.y; y < view.y + view.h; y += 2)
        for (unsigned int x = view.x; x < view.x + view.w; x += 2)
        {
            const uint8_t* p = shot.Pixel(x, y);
            sum += p[0] + p[1] + p[2];
            n += 3;
        }
    return n ? double(sum) / double(n) : 0.0;
}

TEST(ScenePsychokinesis, ZethLiftsAndThrowsTheCrateThenZeth2DiesAndRespawns)
{
    const QorvTest::SSceneRun& run = pkRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "Lua: Level2.stream: Zeth faces PKCrate",
                                              "qorv: scene psychokinesis starts",
                                              "Lua: Level2.stream: GBL_PKPickupAttempted PKCrate",
                                              "Lua: Level2.stream: GBL_OnPKPickup PKCrate",
                                              "Sound: PKHum pan {0~0.01}",
                                              "qorv: mark carry",
                                              "Lua: Level2.stream: GBL_OnPKDrop PKCrate 0",
                                              "Lua: Level2.stream: Zeth threw PKCrate",
                                              "Lua: Level2.stream: GBL_OnPlayerDying",
                                              "qorv: mark fade",
                                              "Lua: Level2.stream: GBL_OnPlayerDeath Zeth",
                                              "Lua: Level2.stream: Zeth2 respawned at 14.0 0.0 -4.0",
                                              "qorv: mark respawned",
                                          });
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Sound: PKHum ")) << "one persistent loop";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, " respawned at ")) << run.mLog;
}

TEST(ScenePsychokinesis, MidCarryPKCrateHoversBeforeZethOverTheRingInViewZero)
{
    const QorvTest::SSceneRun& run = pkRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const SShot& carry = run.Mark("carry");
    const SShot& thrown = run.Mark("thrown");
    ASSERT_EQ(640u, carry.muWidth);
    ASSERT_EQ(640u, thrown.muWidth);

    const SCrateInView held = crateIn(carry, view);
    ASSERT_GE(held.pixels, 150u);
    EXPECT_LT(held.x, view.x + view.w) << "in the left half";
    EXPECT_GE(ringPixelsRound(carry, held), 60u) << "the ring round the crate";
    // Zeth's violet below the crate and left of it, nearer the camera.
    const unsigned int zethBelow =
        carry.Count(held.x > 80 ? held.x - 80 : 0, held.y + 20, held.x + 20, view.y + view.h, [](int r, int g, int b) {
            const uint8_t p[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
            return QorvTest::IsAlienViolet(p);
        });
    EXPECT_GE(zethBelow, 300u);

    const SCrateInView lying = crateIn(thrown, view);
    // Thrown, it lies farther off than it was held: smaller in the view.
    ASSERT_GE(lying.pixels, 100u) << "the crate, thrown, still in view 0";
    // The HUD's white cross, where the pointer still rests, is no ring.
    EXPECT_LT(ringPixelsRound(thrown, lying), 30u) << "no ring once it is let go";
}

TEST(ScenePsychokinesis, ViewOneFadesToBlackAndBackOverZeth2AtTheRespawnSpot)
{
    const QorvTest::SSceneRun& run = pkRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_GT(run.View(1).w, 0u) << run.mLog;
    const SShot& fade = run.Mark("fade");
    const SShot& back = run.Mark("respawned");
    ASSERT_EQ(640u, fade.muWidth);
    ASSERT_EQ(640u, back.muWidth);
    EXPECT_LT(meanOf(fade, run.View(1)), 30.0) << "view 1 dark in the fade";
    EXPECT_GT(meanOf(fade, run.View(0)), 90.0) << "view 0 plays on";
    EXPECT_GT(meanOf(back, run.View(1)), 90.0) << "faded back in";
    EXPECT_GE(QorvTest::AlienVioletIn(back, run.View(1)), 1500u) << "Zeth2 close in front of view 1";
}

// Both channels' energy of the tone over a tenth of a second from t seconds into the capture.
double toneAt(const SWavData& wav, double t, double hz)
{
    const size_t from = size_t(t * wav.muRate);
    return WindowedToneEnergy(wav, from, from + wav.muRate / 10, hz);
}

// The carry loop sounds from the pick-up to the throw, at its own pitch at
// first (no ramp from below, which would beat with the level's 220 Hz hum)
// and bending up (to at most 1.2 times, 336 Hz, short of the zapper's
// 370 Hz) as the crate's speed grows with the pointer's sweep.
TEST(ScenePsychokinesis, ThePKLoopSoundsFromPickUpToThrowItsPitchRisingWithTheCrate)
{
    const QorvTest::SSceneRun& run = pkRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_EQ(1u, run.mMarkFrames.count("grab"));
    ASSERT_EQ(1u, run.mMarkFrames.count("throw"));
    const double pickUpAt = double(run.mMarkFrames.at("grab")) / 30.0;
    const double throwAt = double(run.mMarkFrames.at("throw")) / 30.0;
    ASSERT_GE(pickUpAt, 0.3);
    ASSERT_LT(size_t((throwAt + 0.5) * wav.muRate), wav.Frames());

    // The loudest tone from 240 to 380 Hz in a tenth of a second from t, and its pitch.
    struct SPeak
    {
        double energy = 0.0, hz = 0.0;
    };
    auto peak = [&](double t) {
        SPeak best;
        for (double hz = 240.0; hz <= 380.0; hz += 10.0)
            if (const double e = toneAt(wav, t, hz); e > best.energy)
                best = {e, hz};
        return best;
    };
    double loudest = 0.0;
    for (double t = pickUpAt + 0.3; t + 0.1 <= throwAt; t += 0.1)
        loudest = std::max(loudest, peak(t).energy);
    ASSERT_GT(loudest, 0.0);
    for (double t = pickUpAt + 0.3; t + 0.1 <= throwAt; t += 0.1)
    {
        EXPECT_GT(peak(t).energy, 0.05 * loudest) << "carrying at " << t << " s";
        EXPECT_LE(peak(t).hz, 340.0) << "at most 1.2 times, at " << t << " s";
    }
    EXPECT_LT(peak(pickUpAt - 0.2).energy, 0.01 * loudest) << "before the pick-up";
    // The hall's reverb rings on after the throw, a hundredth of the loop's
    // level some 0.3 s on (the capture may lag the mark by a frame).
    EXPECT_LT(peak(throwAt + 0.4).energy, 0.01 * loudest) << "after the throw";
    EXPECT_EQ(280.0, peak(pickUpAt + 0.4).hz) << "at its own pitch before the crate speeds up";
    EXPECT_GE(peak(throwAt - 0.6).hz, 320.0) << "bent up with the crate's speed";
}

} // namespace
