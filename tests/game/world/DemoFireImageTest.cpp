// Zeth's disintegrator mid-fire in the README's run: view 0 looks over Zeth's
// shoulder at TargetBarrel, and a shot, the small amber "BoltLook", flies
// between them; a moment before B is held nothing of its colour is there.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using QorvTest::SDemoRun;

// Zeth points at TargetBarrel from this frame and holds B from frame 745.
constexpr long kPointingAtTheBarrel = QorvTest::kLeadInFrames + 560;
// Three frames after the second shot left.
constexpr long kMidFire = QorvTest::kLeadInFrames + 580;

// The bolt's amber, lit: full red, no blue (the fires, sparks and the coin
// icon are paler or redder).
bool isBoltAmber(int r, int g, int b)
{
    return r >= 180 && g >= 120 && g <= 190 && b <= 20;
}

// Zeth's middle column in view 0, from its violet; 0 when it is not seen.
unsigned int zethColumn(const SDemoRun& shot, const QorvTest::SViewRect& view)
{
    unsigned long sum = 0, count = 0;
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            if (QorvTest::IsAlienViolet(shot.Pixel(x, y)))
            {
                sum += x;
                ++count;
            }
    return count >= 800 ? static_cast<unsigned int>(sum / count) : 0u;
}

// Right of Zeth, from its hand's height up to the barrel's on the ground beyond.
unsigned int boltPixels(const SDemoRun& shot)
{
    const QorvTest::SViewRect view = shot.View(0);
    const unsigned int zethX = zethColumn(shot, view);
    if (view.w == 0 || zethX == 0)
        return 0;
    const QorvTest::SViewRect between = {zethX + 40, view.y + view.h * 2 / 5, 60, view.h / 5};
    return shot.Count(between, isBoltAmber);
}

QORV_DEMO_STOPS("", kPointingAtTheBarrel, kMidFire);

TEST(DemoFire, MidFireAnAmberBoltFliesBetweenZethAndTargetBarrel)
{
    const SDemoRun& before = QorvTest::DemoRun(kPointingAtTheBarrel);
    const SDemoRun& firing = QorvTest::DemoRun(kMidFire);
    for (const SDemoRun* shot : {&before, &firing})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_EQ(640u, shot->muWidth);
        ASSERT_GT(shot->View(0).w, 0u) << shot->mLog;
        ASSERT_NE(0u, zethColumn(*shot, shot->View(0))) << "Zeth close in front in view 0";
    }
    EXPECT_EQ(std::string::npos, before.mLog.find("Sound: Pew ")) << "nothing fired yet";
    EXPECT_NE(std::string::npos, firing.mLog.find("Sound: Pew ")) << firing.mLog;
    EXPECT_EQ(0u, boltPixels(before));
    EXPECT_GE(boltPixels(firing), 6u);
}

} // namespace
