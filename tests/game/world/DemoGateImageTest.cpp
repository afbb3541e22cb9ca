// The gate arm in the README's run: raised as Zeth came near, it stands tall
// at the left of view 0 (the left half) as Zeth turns towards the Gate. Its
// green shows against the walls and the sky, left of Zeth; the crates' green
// marks lie on the ground further right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/game/world/DemoRun.h"

namespace {

// Zeth has reached the Gate's row and turns left into it.
constexpr long kZethAtTheGate = 22 + QorvTest::kLeadInFrames + 211;

QORV_DEMO_STOPS("", kZethAtTheGate);

TEST(DemoGate, TheRaisedArmStandsTallInViewZeroAsZethComesToTheGate)
{
    const QorvTest::SDemoRun& shot = QorvTest::DemoRun(kZethAtTheGate);
    ASSERT_EQ(shot.muWidth, 640u);
    EXPECT_NE(std::string::npos, shot.mLog.find("Lua: Level2.stream: gate arm raised\n")) << shot.mLog;
    EXPECT_EQ(std::string::npos, shot.mLog.find("Zeth entered Gate")) << "stopped before the Gate";
    const QorvTest::SViewRect view = shot.View(0);
    ASSERT_GT(view.w, 0u) << shot.mLog;
    // Zeth's middle column, from its violet.
    unsigned long sum = 0, count = 0;
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            if (QorvTest::IsAlienViolet(shot.Pixel(x, y)))
            {
                sum += x;
                ++count;
            }
    ASSERT_GT(count, 0u);
    const unsigned int zethX = static_cast<unsigned int>(sum / count);
    unsigned int n = 0;
    unsigned int x0 = view.x + view.w, x1 = 0, y0 = view.y + view.h, y1 = 0;
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < zethX; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            // Pure green, without the ground's red and blue.
            if (p[0] < 40 && p[2] < 40 && p[1] > p[0] + 60)
            {
                ++n;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    EXPECT_GE(n, 300u) << n;
    // Lowered, the 3 m arm would lie low along the ground.
    EXPECT_GT(y1 - y0, 150u) << "raised: standing up, not along the ground (" << x0 << ", " << y0 << ") to (" << x1
                             << ", " << y1 << ")";
    EXPECT_LT(x1 - x0, 60u);
}

} // namespace
