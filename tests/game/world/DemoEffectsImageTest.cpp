// The README's headless run of the demo disc, seen in view 1 (the right
// half, back over Zeth2's shoulder at the end of the run, the Beacon and the
// barrels ahead and to the left of it): the orange sparks of
// "Fountain", the pale blue drizzle of "Shower", the green marks that the
// crates stamp as they come to rest, the zap "Arc" behind the Beacon and the
// barrels beside it, one of them broken.
#include "platform/gx/PngFile.h"
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using QorvTest::SDemoRun;

// Pixels of view 1 (or of a part of the screen) whose colour passes the test.
template <class Test>
unsigned int countInViewOne(const SDemoRun& shot, Test test, QorvTest::SViewRect area = {})
{
    return shot.Count(area.w ? area : shot.View(1), test);
}

QORV_DEMO_STOPS("", QorvTest::kFiredFrames, QorvTest::kLeadInFrames + 540, QorvTest::kLeadInFrames + 720);

TEST(DemoEffects, TheCratesLeaveGreenMarksWhereTheyRest)
{
    const SDemoRun& shot = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(shot.muWidth, 640u);
    ASSERT_EQ(shot.muHeight, 480u);
    ASSERT_GT(shot.View(1).w, 0u) << shot.mLog;
    const unsigned int green = countInViewOne(shot, [](int r, int g, int b) { return g >= 180 && r <= 80 && b <= 80; });
    EXPECT_GE(green, 200u) << green;
}

TEST(DemoEffects, TheArcZapsBehindTheBeacon)
{
    const SDemoRun& shot = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(shot.muWidth, 640u);
    // Over the Beacon's column, against the walls behind it, where the sky's blue cannot be.
    const QorvTest::SViewRect view = shot.View(1);
    const QorvTest::SViewRect behind = {view.x + 210, 140, 100, 40};
    const unsigned int zap = countInViewOne(
        shot, [](int r, int g, int b) { return b >= 220 && g >= 100 && g <= 200 && r <= 160; }, behind);
    EXPECT_GE(zap, 50u) << zap;
}

// The barrels that the prop locators spawn stand blue on the ground beside
// the Beacon, below the walls' tops where the sky's blue cannot be; the one
// that Barrel1 broke lies there as its teal wreck.
TEST(DemoEffects, TheLocatorsBarrelsStandOnTheGroundBesideTheBrokenOne)
{
    const SDemoRun& shot = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(shot.muWidth, 640u);
    const QorvTest::SViewRect view = shot.View(1);
    ASSERT_GT(view.w, 0u) << shot.mLog;
    const QorvTest::SViewRect ground = {view.x, 215, view.w, view.y + view.h - 215};
    const unsigned int blue = countInViewOne(
        shot, [](int r, int g, int b) { return b >= 150 && b > g + 50 && r < 100; }, ground);
    EXPECT_GE(blue, 40u) << blue;
    EXPECT_NE(std::string::npos, shot.mLog.find("Lua: Level2.stream: Barrel2 died, Type_None, THROWNOBJECT\n"))
        << shot.mLog;
    // Teal, a colour nothing else on the ground has. Only a sliver shows past
    // Zeth2's head, 10 to 15 pixels as the scene's glow shifts its lit teal.
    const unsigned int wreck = countInViewOne(
        shot, [](int r, int g, int b) { return g >= 170 && b >= 120 && b <= g - 20 && r <= 90; }, ground);
    EXPECT_GE(wreck, 8u) << wreck;
}

// The sparks add their orange to the ground where they are sparse enough not
// to saturate towards yellow. (The sky at the top of view 1 is pale blue as
// well.)
TEST(DemoEffects, SparksAndDrizzleShowInTheirColours)
{
    const SDemoRun& shot = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(shot.muWidth, 640u);
    const unsigned int orange =
        countInViewOne(shot, [](int r, int g, int b) { return r >= 200 && g >= 90 && g <= 190 && b <= 90; });
    const unsigned int paleBlue =
        countInViewOne(shot, [](int r, int g, int b) { return b >= 200 && g >= 150 && r <= 200; });
    EXPECT_GE(orange, 150u) << orange;
    EXPECT_GE(paleBlue, 60u) << paleBlue;
}

} // namespace

namespace {

// A pixel differs when a channel differs by more than this.
constexpr int kTolerance = 24;

bool differs(const uint8_t* a, const uint8_t* b)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > kTolerance)
            return true;
    return false;
}

// Pixels of the view inside the box round the aliens' violet in either
// picture, grown by 8, row by row: the aliens breathe and turn to their
// ambient idles, their markers moving with their heads, and their dark
// shades (the soles as a foot lifts) are not violet.
std::vector<bool> nearTheAliens(const SDemoRun& a, const SDemoRun& b, const QorvTest::SViewRect& view)
{
    constexpr int kMargin = 8;
    int x0 = int(view.w), y0 = int(view.h), x1 = -1, y1 = -1;
    for (unsigned int y = 0; y < view.h; ++y)
        for (unsigned int x = 0; x < view.w; ++x)
            if (QorvTest::IsAlienViolet(a.Pixel(view.x + x, view.y + y)) ||
                QorvTest::IsAlienViolet(b.Pixel(view.x + x, view.y + y)))
            {
                x0 = std::min(x0, int(x));
                y0 = std::min(y0, int(y));
                x1 = std::max(x1, int(x));
                y1 = std::max(y1, int(y));
            }
    std::vector<bool> near(size_t(view.w) * view.h, false);
    for (int y = std::max(0, y0 - kMargin); y <= std::min(int(view.h) - 1, y1 + kMargin); ++y)
        for (int x = std::max(0, x0 - kMargin); x <= std::min(int(view.w) - 1, x1 + kMargin); ++x)
            near[size_t(y) * view.w + size_t(x)] = true;
    return near;
}

} // namespace

// The second level drawn at two animation times half a Beacon cycle apart
// (the headless clock moves one retrace a frame): the first is the
// reference picture. Late in the run nothing in view 1 below the skyline
// moves but the Beacon, bending the other way, and the effects by it
// (sparks, drizzle and puffs), and the aliens, whose idle poses move:
// the pictures differ there, and only there.
// Above it the sky dome's clouds drift, and their glow with them.
TEST(DemoBeacon, BetweenTwoTimesViewOneChangesOnlyAroundTheBeacon)
{
    const SDemoRun& early = QorvTest::DemoRun(QorvTest::kLeadInFrames + 540);
    // Six seconds (a cycle and a half) later; view 1 still looks past Zeth2 at the Beacon.
    const SDemoRun& late = QorvTest::DemoRun(QorvTest::kLeadInFrames + 720);
    ASSERT_EQ(0, early.miStatus) << early.mLog;
    ASSERT_EQ(640u, early.muWidth);
    ASSERT_EQ(480u, early.muHeight);
    ASSERT_EQ(640u, late.muWidth);
    ASSERT_EQ(480u, late.muHeight);
    QorvTest::ExpectLikeReference("demo_level2_early.png", early);

    // The Beacon, the sparks beside it and the drizzle behind it, at the right
    // edge of view 1: pixels [left, right) x [kTop, kBottom), a twentieth of the view.
    const QorvTest::SViewRect view = late.View(1);
    ASSERT_GT(view.w, 0u) << late.mLog;
    const unsigned int left = view.x + 230, right = view.x + view.w;
    constexpr unsigned int kTop = 180, kBottom = 260;
    constexpr unsigned int kSkyline = 215; // the walls' tops and the glow over them end above
    const std::vector<bool> aliens = nearTheAliens(early, late, view);
    unsigned int inside = 0, outside = 0;
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
        {
            const bool inBox = x >= left && x < right && y >= kTop && y < kBottom;
            if (!inBox && aliens[size_t(y - view.y) * view.w + (x - view.x)])
                continue;
            if ((inBox || y >= kSkyline) && differs(early.Pixel(x, y), late.Pixel(x, y)))
                ++(inBox ? inside : outside);
        }
    EXPECT_GT(inside, 200u) << "the Beacon bends, and its sparks and puffs move: " << inside;
    EXPECT_EQ(0u, outside) << "below the skyline, away from the Beacon";
}
