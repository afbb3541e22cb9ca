// The demo's text windows on screen: the start-up level's first subtitle line
// in "SubtitleWindow" (a box framed from "WindowBorder", centred in the lower
// third, white DemoFont glyphs inside).
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using QorvTest::SDemoRun;

// The README's frame during the first subtitle line, after its fade-in.
constexpr long kSubtitleFrame = 30;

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

QORV_DEMO_STOPS("", kSubtitleFrame);

TEST(DemoWindows, TheFirstSubtitleLineShowsInABorderedBoxCentredInTheLowerThird)
{
    const SDemoRun& run = QorvTest::DemoRun(kSubtitleFrame);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_NE(std::string::npos, run.mLog.find("Lua: Startup.stream: conversation DemoWelcome line 1\n")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("DemoWelcome line 2")) << "line 1 is still up";
    ASSERT_EQ(640u, run.muWidth);
    ASSERT_EQ(480u, run.muHeight);

    const SWindowBox box = findBox(run, 0, 0, run.muWidth, run.muHeight);
    ASSERT_TRUE(box.Found()) << "no border pixels";
    EXPECT_GE(box.y0, 320u) << "the box lies in the lower third";
    EXPECT_NEAR(320.0, box.CentreX(), 2.0) << "centred: " << box.x0 << " to " << box.x1;
    // A frame all round: the border's pixels outnumber the box's perimeter.
    EXPECT_GE(box.border, 2u * ((box.x1 - box.x0) + (box.y1 - box.y0))) << box.border;
    EXPECT_GE(whiteInside(run, box), 300u) << "the line's glyphs";
    QorvTest::ExpectLikeReference("demo_subtitle.png", run);
}

} // namespace
