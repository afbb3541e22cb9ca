// The two players' aliens in the headless run: each view looks over its
// alien's shoulder; the script turns view 1 towards the Beacon and back, so
// at the end it is over Zeth2's shoulder again. The aliens' violet is counted
// in each view's rectangle.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using QorvTest::SDemoRun;

// Level2 loads at frame 22 + kLeadInFrames; Zeth sets off three seconds later.
constexpr long kBeforeTheGate = 22 + QorvTest::kLeadInFrames + 45;
constexpr long kBeforeZethSetsOff = QorvTest::kLeadInFrames + 100;

QORV_DEMO_STOPS("", kBeforeTheGate, kBeforeZethSetsOff, QorvTest::kLandedFrames, QorvTest::kFiredFrames);

TEST(DemoPlayers, TheLogNamesEachPlayersAlienViewAndCameras)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t gravity = run.mLog.find("Physics: gravity ");
    const size_t first = run.mLog.find("Players: player 0 drives Zeth in view 0, cameras 3 to 20\n", gravity);
    const size_t second = run.mLog.find("Players: player 1 drives Zeth2 in view 1, cameras 21 to 38\n", gravity);
    ASSERT_NE(std::string::npos, gravity) << run.mLog;
    EXPECT_NE(std::string::npos, first) << run.mLog;
    EXPECT_NE(std::string::npos, second) << run.mLog;
    EXPECT_LT(first, second);
    EXPECT_NE(std::string::npos, run.mLog.find("Lua: Level2.stream: view 1 hands over to the Beacon camera\n"));
}

TEST(DemoPlayers, BeforeTheGateEachViewLooksOverItsOwnAlien)
{
    const SDemoRun& shot = QorvTest::DemoRun(kBeforeTheGate);
    ASSERT_EQ(0, shot.miStatus) << shot.mLog;
    ASSERT_EQ(shot.muWidth, 640u);
    EXPECT_EQ(std::string::npos, shot.mLog.find("hands over to the Beacon camera")) << "stopped before the gate";
    for (unsigned int n = 0; n < 2; ++n)
    {
        const QorvTest::SViewRect view = shot.View(n);
        ASSERT_GT(view.w, 0u) << shot.mLog;
        EXPECT_GE(QorvTest::AlienVioletIn(shot, view), 1500u) << "view " << n << ": an alien close in front";
    }
}

TEST(DemoPlayers, AtTheEndEachViewIsBackOverItsOwnAlien)
{
    const SDemoRun& shot = QorvTest::DemoRun(QorvTest::kFiredFrames);
    ASSERT_EQ(shot.muWidth, 640u);
    const size_t back = shot.mLog.find("Lua: Level2.stream: view 1 turns back to player 1's camera\n");
    EXPECT_GT(back, shot.mLog.find("Lua: Level2.stream: view 1 hands over to the Beacon camera\n")) << shot.mLog;
    EXPECT_NE(std::string::npos, back);
    for (unsigned int n = 0; n < 2; ++n)
        EXPECT_GE(QorvTest::AlienVioletIn(shot, shot.View(n)), 1500u) << "view " << n << ": its alien close in front";
}

// TargetBarrel stands 14 units ahead of Zeth's start and 5 aside: in view 0
// its blue shows on the ground beyond Zeth and to its right, where no other
// barrel stands (the Beacon's barrels are left of Zeth).
TEST(DemoPlayers, BeforeZethSetsOffViewZeroShowsTargetBarrelAheadOfIt)
{
    const SDemoRun& shot = QorvTest::DemoRun(kBeforeZethSetsOff);
    ASSERT_EQ(shot.muWidth, 640u);
    EXPECT_NE(std::string::npos, shot.mLog.find("Props: TargetBarrel spawned at -5.0 0.6 6.0\n")) << shot.mLog;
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
    ASSERT_GE(count, 1500u);
    const unsigned int zethX = static_cast<unsigned int>(sum / count);
    // Above Zeth's shoulders and below the walls' foot: the ground ahead.
    const QorvTest::SViewRect ahead = {zethX + 20, view.y + view.h * 2 / 5, view.x + view.w - zethX - 20, view.h / 8};
    const unsigned int blue = shot.Count(ahead, [](int r, int g, int b) { return b > r + 40 && b > g + 20; });
    EXPECT_GE(blue, 60u) << "Zeth at x " << zethX;
}

// A flat colour no other thing of the level shows: player 0's marker red and
// player 1's cyan.
bool isMarkerRed(const uint8_t* p)
{
    return p[0] >= 200 && p[1] <= 55 && p[2] <= 55;
}
bool isMarkerCyan(const uint8_t* p)
{
    return p[0] <= 45 && p[1] >= 190 && p[2] >= 190 && std::abs(p[1] - p[2]) <= 15;
}

// The pixels of a marker colour in a view that lie over an alien: its violet
// within 80 rows below, in the same column or one near it.
unsigned int markerPixelsOverAnAlien(const SDemoRun& shot, const QorvTest::SViewRect& view,
                                     bool (*matches)(const uint8_t*))
{
    unsigned int over = 0;
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
        {
            if (!matches(shot.Pixel(x, y)))
                continue;
            bool aboveAnAlien = false;
            for (unsigned int below = y + 1; below < std::min(y + 80, view.y + view.h) && !aboveAnAlien; ++below)
                for (unsigned int column = std::max(x, view.x + 3) - 3; column <= x + 3 && column < view.x + view.w;
                     ++column)
                    aboveAnAlien = aboveAnAlien || QorvTest::IsAlienViolet(shot.Pixel(column, below));
            over += aboveAnAlien ? 1 : 0;
        }
    return over;
}

// With two players each alien wears its player's marker over its head: red
// over Zeth in view 0, cyan over Zeth2 in view 1, each view's own alien close
// in front; the other colour, on the other alien far off if at all, stays far
// fewer. Once Zeth has landed, before it turns to the burning Tower's side
// (whose glow would pale the red).
TEST(DemoPlayers, OnceZethHasLandedEachAlienWearsItsPlayersMarkerOverItsHead)
{
    const SDemoRun& shot = QorvTest::DemoRun(QorvTest::kLandedFrames);
    ASSERT_EQ(shot.muWidth, 640u);
    const QorvTest::SViewRect left = shot.View(0);
    const QorvTest::SViewRect right = shot.View(1);
    ASSERT_GT(left.w, 0u) << shot.mLog;
    ASSERT_GT(right.w, 0u) << shot.mLog;
    const unsigned int redOverZeth = markerPixelsOverAnAlien(shot, left, isMarkerRed);
    const unsigned int cyanOverZeth2 = markerPixelsOverAnAlien(shot, right, isMarkerCyan);
    EXPECT_GE(redOverZeth, 40u);
    EXPECT_GE(cyanOverZeth2, 40u);
    EXPECT_LT(2 * markerPixelsOverAnAlien(shot, left, isMarkerCyan), redOverZeth) << "the colours swapped";
    EXPECT_LT(2 * markerPixelsOverAnAlien(shot, right, isMarkerRed), cyanOverZeth2) << "the colours swapped";
}

} // namespace
