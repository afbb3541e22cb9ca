// Mid-flight in the README's run: Zeth rises on its jetpack high in view 0,
// the left half (the saucer pads' violet lies low on the ground), and the
// pack's two flames ("JetFlame", a hot yellow) stream down from its back,
// under the top of Zeth's violet figure and never above it. Landed, Zeth
// stands on the same spot with the pack put away: the same columns keep only
// the yellow of the sun's ring.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using QorvTest::SDemoRun;

// Two thirds into the two seconds of thrust (the README's frame).
constexpr long kMidFlight = 22 + QorvTest::kLeadInFrames + 371;

bool isFlame(const uint8_t* p)
{
    return p[0] > 200 && p[1] > 170 && p[2] < 140 && p[0] > p[2] + 100;
}

struct SFigure
{
    unsigned int muX = 0;    // the middle column of its violet
    unsigned int muTop = 0;  // its highest row
    unsigned long mulCount = 0;
};

// Zeth's violet in the upper half of the view.
SFigure flyingZethIn(const SDemoRun& shot, const QorvTest::SViewRect& view)
{
    SFigure figure;
    unsigned long sum = 0;
    figure.muTop = view.y + view.h;
    for (unsigned int y = view.y; y < view.y + view.h / 2; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            if (QorvTest::IsAlienViolet(shot.Pixel(x, y)))
            {
                sum += x;
                ++figure.mulCount;
                figure.muTop = std::min(figure.muTop, y);
            }
    figure.muX = figure.mulCount ? static_cast<unsigned int>(sum / figure.mulCount) : 0;
    return figure;
}

QORV_DEMO_STOPS("", kMidFlight, QorvTest::kLandedFrames);

TEST(DemoJetpack, MidFlightThePacksFlamesBurnUnderZethInViewZero)
{
    const SDemoRun& shot = QorvTest::DemoRun(kMidFlight);
    ASSERT_EQ(0, shot.miStatus) << shot.mLog;
    ASSERT_EQ(shot.muWidth, 640u);
    EXPECT_NE(std::string::npos, shot.mLog.find("Sound: Jetpack pan ")) << "thrusting";
    EXPECT_EQ(std::string::npos, shot.mLog.find("Sound: Thump ")) << "not landed yet";
    const QorvTest::SViewRect view = shot.View(0);
    ASSERT_GT(view.w, 0u) << shot.mLog;
    const SFigure zeth = flyingZethIn(shot, view);
    ASSERT_GE(zeth.mulCount, 30u) << "Zeth in view 0, side-on";
    ASSERT_GE(zeth.muX, view.x + 30);
    const unsigned int x0 = zeth.muX - 30, x1 = zeth.muX + 30;
    const unsigned int under = shot.Count(x0, zeth.muTop, x1, view.y + view.h,
                                          [](int r, int g, int b) {
                                              const uint8_t p[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
                                              return isFlame(p);
                                          });
    const unsigned int above = shot.Count(x0, view.y, x1, zeth.muTop, [](int r, int g, int b) {
        const uint8_t p[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
        return isFlame(p);
    });
    EXPECT_GE(under, 1000u) << "flames under Zeth at x " << zeth.muX << ", top " << zeth.muTop;
    EXPECT_EQ(0u, above) << "flames stream down, not up";

    // Landed and the pack away: the same columns of the same view.
    const SDemoRun& end = QorvTest::DemoRun(QorvTest::kLandedFrames);
    ASSERT_EQ(end.muWidth, 640u);
    EXPECT_NE(std::string::npos, end.mLog.find("Sound: Thump ")) << "landed";
    const unsigned int after = end.Count(x0, view.y, x1, view.y + view.h, [](int r, int g, int b) {
        const uint8_t p[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
        return isFlame(p);
    });
    EXPECT_LT(after, under / 10) << "Zeth at x " << zeth.muX;
}

} // namespace
