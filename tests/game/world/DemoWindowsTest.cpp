// The demo's text windows on screen: the second level's "PickupMessage",
// which the pickup shows for two seconds (the start-up level's subtitles are
// the scene "subtitles").
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using QorvTest::SDemoRun;

// The pickup happens in this frame of the README's run; the test looks a
// second later, while the message is up.
constexpr long kPickupFrame = QorvTest::kLeadInFrames + 296;
constexpr long kPickupMessageFrame = kPickupFrame + 30;

struct SWindowBox
{
    unsigned int x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0; // inclusive corners
    unsigned int border = 0;                         // border-coloured pixels
    bool Found() const { return border > 0; }
    unsigned int CentreX() const { return (x0 + x1) / 2; }
};

bool isBorder(const uint8_t* p)
{
    constexpr int kTolerance = 24;
    return std::abs(p[0] - 40) <= kTolerance && std::abs(p[1] - 60) <= kTolerance && std::abs(p[2] - 200) <= kTolerance;
}

bool isWhite(const uint8_t* p)
{
    return p[0] >= 230 && p[1] >= 230 && p[2] >= 230;
}

// The bounds of the border-coloured pixels in the rectangle [x0, x1) x [y0, y1).
SWindowBox findBox(const SDemoRun& run, unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1)
{
    SWindowBox box;
    for (unsigned int y = y0; y < y1 && y < run.muHeight; ++y)
        for (unsigned int x = x0; x < x1 && x < run.muWidth; ++x)
            if (isBorder(run.Pixel(x, y)))
            {
                ++box.border;
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

unsigned int whiteInside(const SDemoRun& run, const SWindowBox& box)
{
    unsigned int n = 0;
    for (unsigned int y = box.y0 + 1; y < box.y1; ++y)
        for (unsigned int x = box.x0 + 1; x < box.x1; ++x)
            n += isWhite(run.Pixel(x, y)) ? 1 : 0;
    return n;
}

QORV_DEMO_STOPS("", kPickupMessageFrame, QorvTest::kFiredFrames);

TEST(DemoWindows, ThePickupShowsItsMessageAndItHidesAgain)
{
    const SDemoRun& run = QorvTest::DemoRun(kPickupMessageFrame);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t picked = run.mLog.find("Lua: Level2.stream: player 0 picked up pickup Coin\n");
    const size_t shown = run.mLog.find("Lua: Level2.stream: PickupMessage shown\n");
    ASSERT_NE(std::string::npos, picked) << run.mLog;
    ASSERT_NE(std::string::npos, shown) << run.mLog;
    EXPECT_LT(picked, shown);
    ASSERT_EQ(640u, run.muWidth);

    // Below the HUD's top row, between its panel and its meter.
    const SWindowBox box = findBox(run, 140, 30, 500, 160);
    ASSERT_TRUE(box.Found()) << "no message box";
    EXPECT_NEAR(320.0, box.CentreX(), 2.0) << box.x0 << " to " << box.x1;
    EXPECT_GE(box.border, 2u * ((box.x1 - box.x0) + (box.y1 - box.y0))) << box.border;
    EXPECT_GE(whiteInside(run, box), 150u) << "the message's glyphs";

    // Two seconds and its fades later the window has gone.
    const SDemoRun& end = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(0, end.miStatus) << end.mLog;
    EXPECT_LT(findBox(end, 140, 30, 500, 160).border, 100u);
}

} // namespace
