// The end of the README's run: the gate arm, raised while the Walker went
// through the Gate, lies lowered across the way again. Its green arm shows in
// view 0 (the left half), in the sun beyond Zeth, low along the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tests/game/world/DemoRun.h"

namespace {

TEST(DemoGate, TheLoweredArmLiesAcrossTheWayInViewZero)
{
    const QorvTest::SDemoRun& shot = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(shot.muWidth, 640u);
    const QorvTest::SViewRect view = shot.View(0);
    ASSERT_GT(view.w, 0u) << shot.mLog;
    unsigned int n = 0;
    unsigned int x0 = view.x + view.w, x1 = 0, y0 = view.y + view.h, y1 = 0;
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            // Pure green, lit as view 0 sees it past Zeth, without the ground's red and blue.
            if (p[0] < 40 && p[2] < 40 && p[1] > p[0] + 60)
            {
                ++n;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    EXPECT_GE(n, 60u) << n;
    // Raised, the 3 m arm would stand tall above its post.
    EXPECT_LT(y1 - y0, 30u) << "lowered: along the ground, not up (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1
                            << ")";
    EXPECT_GT(x1 - x0, 10u);
}

} // namespace
