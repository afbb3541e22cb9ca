// The end of the README's run: the gate arm, raised while the Walker went
// through the Gate, lies lowered across the way again. Its magenta arm shows
// in view 0 (the left half) beside the dark post, wider than it is tall.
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
            // Magenta in light or shade: red and blue alike, no green.
            if (p[0] > 60 && p[2] > 60 && p[1] < 40 && std::abs(int(p[0]) - int(p[2])) < 60)
            {
                ++n;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    EXPECT_GE(n, 25u) << n;
    EXPECT_GT(x1 - x0, y1 - y0) << "lowered: across, not up (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1
                                << ")";
}

} // namespace
