// The README's headless run of the demo disc at its end: the HUD stream's
// panel at the top left (the coin icon, "COINS" and the count the pickup set
// to 1) and its energy meter at the top right, drained to three quarters of
// its 160-pixel fill, over both views.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using QorvTest::SDemoRun;

QORV_DEMO_STOPS("", QorvTest::kFiredFrames);

const SDemoRun& endOfRun()
{
    return QorvTest::DemoRun(QorvTest::kFiredFrames);
}

TEST(DemoHud, TheCoinIconShowsInTheTopLeftCorner)
{
    const SDemoRun& run = endOfRun();
    ASSERT_EQ(640u, run.muWidth) << run.mLog;
    const unsigned int coin =
        run.Count(0, 0, 48, 48, [](int r, int g, int b) { return r >= 200 && g >= 200 && b <= 80; });
    EXPECT_GE(coin, 200u) << "a 23-pixel disc of gold";
}

TEST(DemoHud, TheCountShowsWhiteGlyphsBesideTheLabel)
{
    const SDemoRun& run = endOfRun();
    ASSERT_EQ(640u, run.muWidth) << run.mLog;
    const auto white = [](int r, int g, int b) { return r >= 230 && g >= 230 && b >= 230; };
    // The label "COINS" from x 40, the count from x 120, both from y 12, 16 pixels a line.
    const unsigned int label = run.Count(40, 12, 100, 28, white);
    const unsigned int digit = run.Count(118, 12, 136, 28, white);
    EXPECT_GE(label, 100u) << label;
    EXPECT_GE(digit, 20u) << "the 1 of the pickup: " << digit;
}

TEST(DemoHud, TheEnergyMeterIsFilledToThreeQuartersOfItsWidth)
{
    const SDemoRun& run = endOfRun();
    ASSERT_EQ(640u, run.muWidth) << run.mLog;
    // The fill lies over rows 20 to 29 from x 464; the widest green row is the fill's width.
    unsigned int widest = 0;
    for (unsigned int y = 16; y < 36; ++y)
        widest = std::max(widest, run.Count(400, y, 640, y + 1, [](int r, int g, int b) {
                              return g >= 180 && r <= 120 && b <= 120;
                          }));
    EXPECT_NEAR(0.75 * 160, double(widest), 2.0) << widest;
}

} // namespace
