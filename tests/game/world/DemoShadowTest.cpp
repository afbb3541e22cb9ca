// The Beacon's projected shadow in the README's headless run of the demo
// disc, against the same run with --no-shadows: only the ground at the
// Beacon's foot changes, and only darker, on the side away from the level's
// sunlight (which shines along +x; view 0 sees world +x on its left), seen
// from behind Zeth some seventeen metres off, before Zeth sets off. The
// proxy under the Beacon reports its first collection once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "tests/game/world/DemoRun.h"

namespace {

using QorvTest::SDemoRun;

// View 0 looks over Zeth's shoulder: the Beacon stands far off, above Zeth's head.
constexpr unsigned int kAboveZeth = 245;

QORV_DEMO_STOPS("", QorvTest::kLeadInFrames + 100);
QORV_DEMO_STOPS("--no-shadows", QorvTest::kLeadInFrames + 100);

const SDemoRun& withShadows()
{
    return QorvTest::DemoRun(QorvTest::kLeadInFrames + 100);
}

const SDemoRun& withoutShadows()
{
    return QorvTest::DemoRun(QorvTest::kLeadInFrames + 100, "--no-shadows");
}

struct SShadowBox
{
    unsigned int muCount = 0;
    double mfMeanX = 0.0;
    unsigned int muMinY = ~0u;
    unsigned int muMaxY = 0;
};

// The pixels of view 0 that pass the test.
template <class Test>
SShadowBox viewZero(const SDemoRun& run, Test test)
{
    SShadowBox box;
    const QorvTest::SViewRect view = run.View(0);
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            if (test(&run.maRgba[(y * run.muWidth + x) * 4], x, y))
            {
                ++box.muCount;
                box.mfMeanX += x;
                box.muMinY = std::min(box.muMinY, y);
                box.muMaxY = std::max(box.muMaxY, y);
            }
    if (box.muCount)
        box.mfMeanX /= box.muCount;
    return box;
}

TEST(DemoShadow, TheBeaconsProxyReportsItsFirstCollection)
{
    const SDemoRun& run = withShadows();
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(run.mLog, match, std::regex("Physics: shadow proxy of Beacon holds (\\d+) triangles\n")))
        << run.mLog;
    EXPECT_GT(std::stoi(match[1]), 0);
    EXPECT_EQ(run.mLog.find("shadow proxy of Beacon", size_t(match.position() + match.length())), std::string::npos)
        << "logged once";
    EXPECT_EQ(withoutShadows().mLog.find("shadow proxy"), std::string::npos);
}

TEST(DemoShadow, TheGroundAtTheBeaconsFootDarkensAwayFromTheLight)
{
    const SDemoRun& shadowed = withShadows();
    const SDemoRun& plain = withoutShadows();
    ASSERT_EQ(shadowed.muWidth, 640u);
    ASSERT_EQ(plain.muWidth, 640u);
    ASSERT_EQ(shadowed.muHeight, plain.muHeight);
    ASSERT_GT(shadowed.View(0).w, 0u) << shadowed.mLog;
    const auto sum = [](const SDemoRun& run, unsigned int x, unsigned int y) {
        const uint8_t* p = &run.maRgba[(y * run.muWidth + x) * 4];
        return int(p[0]) + p[1] + p[2];
    };
    const SShadowBox darker = viewZero(
        shadowed, [&](const uint8_t*, unsigned x, unsigned y) { return sum(plain, x, y) - sum(shadowed, x, y) > 30; });
    const SShadowBox brighter = viewZero(
        shadowed, [&](const uint8_t*, unsigned x, unsigned y) { return sum(shadowed, x, y) - sum(plain, x, y) > 30; });
    // The Beacon's dark red column, seen without its shadow (red over blue: not the barrels' dark blue),
    // far off above Zeth's head (Zeth's own shaded violet stays below). The
    // columns Zeth stands in are left out: the shaded side of player 0's red
    // marker over its head is as dark a red. So is the left fifth of the
    // view, where the square's people stand far off in as dark a brown.
    const QorvTest::SViewRect view = plain.View(0);
    const unsigned int squareEdge = view.x + view.w / 5;
    std::vector<bool> overZeth(plain.muWidth, false);
    for (unsigned int y = kAboveZeth; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            overZeth[x] = overZeth[x] || QorvTest::IsAlienViolet(plain.Pixel(x, y));
    const SShadowBox beacon = viewZero(plain, [&](const uint8_t* p, unsigned x, unsigned y) {
        return y < kAboveZeth && !overZeth[x] && x >= squareEdge && p[0] > 20 && p[0] < 90 && p[1] < 40 && p[2] < 40 &&
               p[0] > p[2] + 10 && p[0] > 2 * p[1];
    });
    ASSERT_GT(beacon.muCount, 12u);
    EXPECT_GE(darker.muCount, 6u);
    EXPECT_EQ(brighter.muCount, 0u) << "a shadow only darkens";
    EXPECT_LT(darker.mfMeanX, beacon.mfMeanX) << "towards world +x, away from the light";
    EXPECT_GT(darker.mfMeanX, beacon.mfMeanX - 40.0);
    EXPECT_GE(darker.muMinY + 6, beacon.muMaxY) << "on the ground at its foot";
    // Some two metres of shadow on the ground; the puffs at the Beacon's foot can hide its last rows.
    EXPECT_LE(darker.muMaxY, beacon.muMaxY + 24);
}

} // namespace
