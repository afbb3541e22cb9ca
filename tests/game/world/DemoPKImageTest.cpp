// Psychokinesis and the respawn in the README's run. Mid-carry, PKCrate (its
// dark planks) hovers before Zeth in view 0, the left half, with the slam
// ring, lit white, round it; at the end it lies thrown, without the ring.
// Two seconds after the throw Zeth2 dies: view 1 goes black in the respawn
// fade and comes back over Zeth2 at "RespawnSpot".
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using QorvTest::SDemoRun;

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
SCrateInView crateIn(const SDemoRun& shot)
{
    const QorvTest::SViewRect view = shot.View(0);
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

unsigned int ringPixelsRound(const SDemoRun& shot, const SCrateInView& crate)
{
    if (crate.x < 40)
        return 0;
    return shot.Count(crate.x - 40, crate.y - 5, crate.x + 40, crate.y + 25, isRingWhite);
}

QORV_DEMO_STOPS("", QorvTest::kPKCarryFrames, QorvTest::kThrownFrames, QorvTest::kRespawnFadeFrames,
                QorvTest::kReadmeFrames);

TEST(DemoPK, MidCarryPKCrateHoversBeforeZethOverTheRingInViewZero)
{
    const SDemoRun& carry = QorvTest::DemoRun(QorvTest::kPKCarryFrames);
    const SDemoRun& end = QorvTest::DemoRun(QorvTest::kThrownFrames);
    for (const SDemoRun* shot : {&carry, &end})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_EQ(640u, shot->muWidth);
        ASSERT_GT(shot->View(0).w, 0u) << shot->mLog;
    }
    EXPECT_NE(std::string::npos, carry.mLog.find("Lua: Level2.stream: GBL_OnPKPickup PKCrate\n")) << carry.mLog;
    EXPECT_EQ(std::string::npos, carry.mLog.find("Lua: Level2.stream: Zeth threw PKCrate\n")) << "still carried";

    const SCrateInView held = crateIn(carry);
    ASSERT_GE(held.pixels, 150u);
    EXPECT_LT(held.x, carry.View(0).x + carry.View(0).w) << "in the left half";
    EXPECT_GE(ringPixelsRound(carry, held), 60u) << "the ring round the crate";
    // Zeth's violet below the crate and left of it, nearer the camera.
    const unsigned int zethBelow = carry.Count(held.x > 80 ? held.x - 80 : 0, held.y + 20, held.x + 20,
                                               carry.View(0).y + carry.View(0).h, [](int r, int g, int b) {
                                                   const uint8_t p[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
                                                   return QorvTest::IsAlienViolet(p);
                                               });
    EXPECT_GE(zethBelow, 300u);

    const SCrateInView thrown = crateIn(end);
    ASSERT_GE(thrown.pixels, 150u) << "the crate, thrown, still in view 0";
    EXPECT_EQ(0u, ringPixelsRound(end, thrown)) << "no ring once it is let go";
}

// The mean of a view's channels, every second pixel of every second row.
double meanOf(const SDemoRun& shot, const QorvTest::SViewRect& view)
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

TEST(DemoPK, ViewOneFadesToBlackAndBackOverZeth2AtTheRespawnSpot)
{
    const SDemoRun& fade = QorvTest::DemoRun(QorvTest::kRespawnFadeFrames);
    const SDemoRun& end = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    for (const SDemoRun* shot : {&fade, &end})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_EQ(640u, shot->muWidth);
        ASSERT_GT(shot->View(1).w, 0u) << shot->mLog;
    }
    EXPECT_NE(std::string::npos, fade.mLog.find("Lua: Level2.stream: GBL_OnPlayerDying\n")) << fade.mLog;
    EXPECT_EQ(std::string::npos, fade.mLog.find(" respawned at ")) << "not yet respawned";
    EXPECT_LT(meanOf(fade, fade.View(1)), 30.0) << "view 1 dark in the fade";
    EXPECT_GT(meanOf(fade, fade.View(0)), 90.0) << "view 0 plays on";

    EXPECT_NE(std::string::npos, end.mLog.find("Lua: Level2.stream: Zeth2 respawned at 14.0 0.0 -4.0\n")) << end.mLog;
    EXPECT_GT(meanOf(end, end.View(1)), 90.0) << "faded back in";
    EXPECT_GE(QorvTest::AlienVioletIn(end, end.View(1)), 1500u) << "Zeth2 close in front of view 1";
}

} // namespace
