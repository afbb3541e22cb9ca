// Zeth walks through the Gate onto the Coin (scene "gate", Level2.stream with
// demo.ini): before it sets off each view looks over its own alien, view 0
// at TargetBarrel ahead and the Beacon far off with its shadow, the sun
// hidden behind the far wall; the gate arm lifts as Zeth comes near and
// drops once it has gone through; entering the Gate shakes the camera and
// turns view 1 to the Beacon and back; the pickup sets the coin count, shows
// its message for two seconds and saves. Meanwhile the four crates drop and
// blip where they rest, the Beacon hums, and each of Zeth's steps is heard.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

using QorvTest::SSceneRun;
using QorvTest::SShot;
using QorvTest::SViewRect;

const SSceneRun& gate()
{
    return QorvTest::SceneRun("gate");
}

// Zeth's middle column in the view, from its violet; 0 when fewer than
// `least` pixels of it show.
unsigned int zethColumn(const SShot& shot, const SViewRect& view, unsigned long least = 1)
{
    unsigned long sum = 0, count = 0;
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            if (QorvTest::IsAlienViolet(shot.Pixel(x, y)))
            {
                sum += x;
                ++count;
            }
    return count >= least ? static_cast<unsigned int>(sum / count) : 0u;
}

TEST(SceneGate, TheArmLiftsTheGateShakesAndViewOneTurnsToTheBeaconAndBack)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {
                                          "Players: player 0 drives Zeth in view 0, cameras 3 to 20",
                                          "Players: player 1 drives Zeth2 in view 1, cameras 21 to 38",
                                          "qorv: scene gate starts",
                                          "qorv: mark walk",
                                          "Lua: Level2.stream: gate arm raised",
                                          "qorv: mark atgate",
                                          "Lua: Level2.stream: Zeth entered Gate, 1 inside",
                                          "Lua: Level2.stream: GateShake started",
                                          "Lua: Level2.stream: view 1 hands over to the Beacon camera",
                                          "Lua: Level2.stream: view 1 turns back to player 1's camera",
                                          "Lua: Level2.stream: Zeth left Gate, 0 inside",
                                          "Lua: Level2.stream: gate arm lowered",
                                          "Lua: Level2.stream: player 0 picked up pickup Coin",
                                          "Lua: Level2.stream: TextWindow_ItemAcquired shown",
                                          "Save: slot 1 written, map 1",
                                          "qorv: mark message",
                                          "qorv: mark end",
                                      });
    EXPECT_LT(run.mLog.find("Physics: gravity "), run.mLog.find("Players: player 0 drives Zeth")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "entered Gate")) << "Zeth2 stays out of it";
    // The scene leaves the long story's timers out.
    EXPECT_EQ(std::string::npos, run.mLog.find("threw Barrel1")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("GBL_OnBuildingDestroyed")) << run.mLog;
}

// Before Zeth sets off each view looks over its own alien, and both draw the
// level's lit ground and walls, not only the sky-blue clear (which the bloom
// may brighten towards cyan): in each view more than half the pixels are
// warmer than they are blue. At the end, on the Coin's spot, view 1 is back
// over Zeth2's shoulder from its turn to the Beacon.
TEST(SceneGate, EachViewLooksOverItsOwnAlienBeforeTheWalkAndAfterIt)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& start = run.Mark("start");
    const SShot& end = run.Mark("end");
    ASSERT_EQ(640u, start.muWidth);
    ASSERT_EQ(640u, end.muWidth);
    for (unsigned int n = 0; n < 2; ++n)
    {
        const SViewRect view = run.View(n);
        ASSERT_GT(view.w, 0u) << run.mLog;
        EXPECT_GE(QorvTest::AlienVioletIn(start, view), 1500u) << "view " << n << ": an alien close in front";
        EXPECT_GE(QorvTest::AlienVioletIn(end, view), 1500u) << "view " << n << ": its alien close in front";
        const unsigned int geometry =
            start.Count(view, [](int r, int g, int b) { return b + 20 < std::max(r, g); });
        EXPECT_GT(geometry, view.w * view.h / 2) << "view " << n << " draws " << geometry << " pixels of geometry";
    }
}

// TargetBarrel stands 14 units ahead of Zeth's start and 5 aside: in view 0
// its blue shows on the ground beyond Zeth and to its right, where no other
// barrel stands (the Beacon's barrels are left of Zeth).
TEST(SceneGate, BeforeZethSetsOffViewZeroShowsTargetBarrelAheadOfIt)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    EXPECT_NE(std::string::npos, run.mLog.find("Props: TargetBarrel spawned at -5.0 0.6 6.0\n")) << run.mLog;
    const SShot& shot = run.Mark("start");
    ASSERT_EQ(640u, shot.muWidth);
    const SViewRect view = run.View(0);
    const unsigned int zethX = zethColumn(shot, view, 1500);
    ASSERT_NE(0u, zethX);
    // Above Zeth's shoulders and below the walls' foot: the ground ahead.
    const SViewRect ahead = {zethX + 20, view.y + view.h * 2 / 5, view.x + view.w - zethX - 20, view.h / 8};
    const unsigned int blue = shot.Count(ahead, [](int r, int g, int b) { return b > r + 40 && b > g + 20; });
    EXPECT_GE(blue, 60u) << "Zeth at x " << zethX;
}

// Raised as Zeth came near, the arm stands tall at the left of view 0 as Zeth
// turns into the Gate, left of Zeth: a barrier's red and white stripes
// against the walls and the sky, in the shade of the light behind it (red
// with some blue, unlike the fire's orange beside it), and no flat green.
TEST(SceneGate, TheRaisedArmStandsTallInViewZeroAsZethComesToTheGate)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& shot = run.Mark("atgate");
    ASSERT_EQ(640u, shot.muWidth);
    const SViewRect view = run.View(0);
    const unsigned int zethX = zethColumn(shot, view);
    ASSERT_NE(0u, zethX);
    unsigned int n = 0;
    unsigned int x0 = view.x + view.w, x1 = 0, y0 = view.y + view.h, y1 = 0;
    // The HUD's green health bar lies along the view's bottom, below kGateHudStrip.
    constexpr unsigned int kGateHudStrip = 48;
    for (unsigned int y = view.y; y < view.y + view.h - kGateHudStrip; ++y)
        for (unsigned int x = view.x; x < zethX; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            if (p[0] >= 50 && p[0] >= 3 * p[1] && 6 * p[2] >= p[0] && 2 * p[2] <= p[0])
            {
                ++n;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    EXPECT_GE(n, 200u) << n;
    // Lowered, the 3 m arm would lie low along the ground; its top stripe is white.
    EXPECT_GT(y1 - y0, 100u) << "raised: standing up, not along the ground (" << x0 << ", " << y0 << ") to (" << x1
                             << ", " << y1 << ")";
    EXPECT_LT(x1 - x0, 60u);
    EXPECT_EQ(0u, shot.Count(view.x, view.y, zethX, view.y + view.h - kGateHudStrip, [](int r, int g, int b) {
        return r < 40 && b < 40 && g > r + 60;
    })) << "no flat green pole";
}

// The pickup's text shows in player 0's item window "TextWindow_ItemAcquired"
// (the HUD's translucent dark box, white DemoFont glyphs inside), centred in
// view 0 below its weapon name and clear of the split line, for two seconds,
// and then it has gone.
struct SWindowBox
{
    unsigned int x0 = ~0u, x1 = 0; // inclusive columns
    unsigned int dark = 0;         // the box's pixels in the rows read
};

constexpr unsigned int kBoxRowTop = 82, kBoxRows = 8;

SWindowBox messageBox(const SShot& shot)
{
    // Rows over the sky above the glyphs, where only the box is dark.
    SWindowBox box;
    for (unsigned int y = kBoxRowTop; y < kBoxRowTop + kBoxRows; ++y)
        for (unsigned int x = 0; x < shot.muWidth; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            if (std::max({p[0], p[1], p[2]}) <= 100)
            {
                ++box.dark;
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x);
            }
        }
    return box;
}

TEST(SceneGate, ThePickupShowsItsMessageInsidePlayerZerosViewAndItHidesAgain)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& shown = run.Mark("message");
    ASSERT_EQ(640u, shown.muWidth);
    const SViewRect view = run.View(0);
    ASSERT_EQ(0u, run.View(1).y) << "views side by side";
    const SWindowBox box = messageBox(shown);
    ASSERT_GT(box.dark, 0u) << "no message box";
    EXPECT_NEAR(view.x + view.w / 2.0, (box.x0 + box.x1) / 2.0, 3.0) << box.x0 << " to " << box.x1;
    EXPECT_GE(box.x0, view.x + 4);
    EXPECT_LT(box.x1 + 4, view.x + view.w) << "inside view 0";
    EXPECT_GE(box.dark, kBoxRows * (box.x1 - box.x0 + 1) * 9 / 10) << "one solid box";
    const unsigned int glyphs = shown.Count(box.x0 + 1, kBoxRowTop + kBoxRows, box.x1, kBoxRowTop + 40, [](int r, int g, int b) {
        return r >= 230 && g >= 230 && b >= 230;
    });
    EXPECT_GE(glyphs, 150u) << "the message's glyphs";
    // Two seconds and its fades later the window has gone.
    EXPECT_LT(messageBox(run.Mark("end")).dark, 100u);
}

// Each view's own row at its top left: the coin icon, "COINS" and the count
// (view 0's set to 1 by player 0's pickup), and under it the view's energy
// meter, drained to three quarters of its 160-pixel fill.
TEST(SceneGate, EachViewShowsItsCoinsAndItsMeterAtThreeQuarters)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& shot = run.Mark("end");
    ASSERT_EQ(640u, shot.muWidth);
    const auto white = [](int r, int g, int b) { return r >= 230 && g >= 230 && b >= 230; };
    const auto green = [](int r, int g, int b) { return g >= 180 && r <= 120 && b <= 120; };
    // A wide screen draws the HUD 3/4 as wide, towards each panel's anchor 8
    // pixels into its view.
    const auto at = [&](const QorvTest::SViewRect& view, int x) {
        return unsigned(float(view.x + 8) + float(x - 8) * shot.Squeeze());
    };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const QorvTest::SViewRect view = run.View(i);
        const unsigned int y = view.y;
        const unsigned int coin = shot.Count(view.x, y, at(view, 48), y + 48,
                                             [](int r, int g, int b) { return r >= 200 && g >= 200 && b <= 80; });
        EXPECT_GE(coin, unsigned(200 * shot.Squeeze())) << "a 23-pixel disc of gold";
        // The label "COINS" from x 40, the count from x 120, both from y 12, 16 pixels a line.
        EXPECT_GE(shot.Count(at(view, 40), y + 12, at(view, 100), y + 28, white), unsigned(100 * shot.Squeeze()))
            << "COINS";
        EXPECT_GE(shot.Count(at(view, 118), y + 12, at(view, 136), y + 28, white), 20u) << "the count";
        // The fill lies over rows 32 to 41; the widest green row is the fill's width.
        unsigned int widest = 0;
        for (unsigned int row = y + 28; row < y + 48; ++row)
            widest = std::max(widest, shot.Count(view.x, row, view.x + view.w / 2 + 40, row + 1, green));
        EXPECT_NEAR(0.75 * 160 * shot.Squeeze(), double(widest), 2.0) << widest;
    }
    const QorvTest::SViewRect view0 = run.View(0);
    // View 0's count is the pickup's 1, its black shadow two pixels down and
    // right keeping it legible where a cloud stands behind it; neither sky nor
    // cloud is black.
    const unsigned int digitShadow =
        shot.Count(at(view0, 118), 12, at(view0, 138) + 2, 30, [](int r, int g, int b) { return r <= 40 && g <= 40 && b <= 40; });
    EXPECT_GE(digitShadow, 10u) << "the shadow of the pickup's 1: " << digitShadow;
    // A 1 is narrower than view 1's 0: each view counts its own player's coins.
    const QorvTest::SViewRect other = run.View(1);
    EXPECT_LT(shot.Count(at(view0, 118), 12, at(view0, 136), 28, white),
              shot.Count(at(other, 118), other.y + 12, at(other, 136), other.y + 28, white));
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
unsigned int markerPixelsOverAnAlien(const SShot& shot, const SViewRect& view, bool (*matches)(const uint8_t*))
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
// fewer.
TEST(SceneGate, OnTheCoinEachAlienWearsItsPlayersMarkerOverItsHead)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& shot = run.Mark("end");
    ASSERT_EQ(640u, shot.muWidth);
    const SViewRect left = run.View(0);
    const SViewRect right = run.View(1);
    const unsigned int redOverZeth = markerPixelsOverAnAlien(shot, left, isMarkerRed);
    const unsigned int cyanOverZeth2 = markerPixelsOverAnAlien(shot, right, isMarkerCyan);
    EXPECT_GE(redOverZeth, 40u);
    EXPECT_GE(cyanOverZeth2, 40u);
    EXPECT_LT(2 * markerPixelsOverAnAlien(shot, left, isMarkerCyan), redOverZeth) << "the colours swapped";
    EXPECT_LT(2 * markerPixelsOverAnAlien(shot, right, isMarkerRed), cyanOverZeth2) << "the colours swapped";
}

// The placed sun stands low behind the arena's far wall before Zeth sets off,
// where each view's middle meets the wall (the boxes): the wall's bricks
// show there in both views, with no white disc of a flare drawn over them,
// and none of the lens-flare sprites (the violet cut square mirrored below
// the centre among them), which only a sun the query sees draws.
TEST(SceneGate, TheSunBehindTheWallLeavesTheWallsColourWhereItProjects)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& shot = run.Mark("start");
    ASSERT_EQ(640u, shot.muWidth);
    for (unsigned int n = 0; n < 2; ++n)
    {
        const SViewRect view = run.View(n);
        ASSERT_GT(view.w, 0u) << run.mLog;
        const SViewRect sun{view.x + view.w / 2 - 15, 146, 30, 44};
        const unsigned int white =
            shot.Count(sun, [](int r, int g, int b) { return r >= 235 && g >= 235 && b >= 235; });
        const unsigned int brick = shot.Count(sun, [](int r, int g, int b) { return r > g && g > b && r - b >= 40; });
        const unsigned int lensFlare =
            shot.Count(view.x, view.y + view.h / 2, view.x + view.w, view.y + view.h,
                       [](int r, int g, int b) { return b >= 220 && r >= 120 && r <= 200 && g <= 180; });
        EXPECT_EQ(0u, white) << "view " << n;
        EXPECT_GE(brick, sun.w * sun.h * 95 / 100) << "view " << n;
        EXPECT_LT(lensFlare, 30u) << "view " << n;
    }
}

// The Beacon's projected shadow, against the same scene with --no-shadows:
// only the ground at the Beacon's foot changes, and only darker, on the side
// away from the level's sunlight (which shines along +x; view 0 sees world +x
// on its left), seen from behind Zeth some seventeen metres off before it
// sets off. The proxy under the Beacon reports its first collection once.
struct SShadowBox
{
    unsigned int muCount = 0;
    double mfMeanX = 0.0;
    unsigned int muMinY = ~0u;
    unsigned int muMaxY = 0;
};

template <class Test>
SShadowBox viewZero(const SSceneRun& run, const SShot& shot, Test test)
{
    SShadowBox box;
    const SViewRect view = run.View(0);
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            if (test(shot.Pixel(x, y), x, y))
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

TEST(SceneGate, TheBeaconsProxyReportsItsFirstCollection)
{
    const SSceneRun& run = gate();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(run.mLog, match, std::regex("Physics: shadow proxy of Beacon holds (\\d+) triangles\n")))
        << run.mLog;
    EXPECT_GT(std::stoi(match[1]), 0);
    EXPECT_EQ(run.mLog.find("shadow proxy of Beacon", size_t(match.position() + match.length())), std::string::npos)
        << "logged once";
    const SSceneRun& plain = QorvTest::SceneRun("gate", "--no-shadows");
    ASSERT_EQ(0, plain.miStatus) << plain.mLog;
    EXPECT_EQ(plain.mLog.find("shadow proxy"), std::string::npos);
}

TEST(SceneGate, TheGroundAtTheBeaconsFootDarkensAwayFromTheLight)
{
    const SSceneRun& run = gate();
    const SSceneRun& plainRun = QorvTest::SceneRun("gate", "--no-shadows");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_EQ(0, plainRun.miStatus) << plainRun.mLog;
    const SShot& shadowed = run.Mark("start");
    const SShot& plain = plainRun.Mark("start");
    ASSERT_EQ(640u, shadowed.muWidth);
    ASSERT_EQ(640u, plain.muWidth);
    ASSERT_EQ(shadowed.muHeight, plain.muHeight);
    const auto sum = [](const SShot& shot, unsigned int x, unsigned int y) {
        const uint8_t* p = shot.Pixel(x, y);
        return int(p[0]) + p[1] + p[2];
    };
    const SShadowBox darker = viewZero(run, shadowed, [&](const uint8_t*, unsigned x, unsigned y) {
        return sum(plain, x, y) - sum(shadowed, x, y) > 30;
    });
    const SShadowBox brighter = viewZero(run, shadowed, [&](const uint8_t*, unsigned x, unsigned y) {
        return sum(shadowed, x, y) - sum(plain, x, y) > 30;
    });
    // The Beacon's dark red column, seen without its shadow (red over blue:
    // not the barrels' dark blue), far off above Zeth's head (Zeth's own
    // shaded violet stays below). The columns Zeth stands in are left out:
    // the shaded side of player 0's red marker over its head is as dark a
    // red. So is the left fifth of the view, where the square's people stand
    // far off in as dark a brown. The gate arm lies lowered across the way
    // at the Beacon's foot, its red stripes in shade as dark: only the
    // columns of the Beacon's top rows count.
    constexpr unsigned int kAboveZeth = 245;
    const SViewRect view = run.View(0);
    const unsigned int squareEdge = view.x + view.w / 5;
    std::vector<bool> overZeth(plain.muWidth, false);
    for (unsigned int y = kAboveZeth; y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            overZeth[x] = overZeth[x] || QorvTest::IsAlienViolet(plain.Pixel(x, y));
    const auto isBeaconRed = [&](const uint8_t* p, unsigned x, unsigned y) {
        return y < kAboveZeth && !overZeth[x] && x >= squareEdge && p[0] > 20 && p[0] < 90 && p[1] < 40 && p[2] < 40 &&
               p[0] > p[2] + 10 && p[0] > 2 * p[1];
    };
    const unsigned int beaconTop = viewZero(run, plain, isBeaconRed).muMinY;
    unsigned int beaconLeft = view.x + view.w, beaconRight = 0;
    for (unsigned int y = beaconTop; y < beaconTop + 10 && y < view.y + view.h; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            if (isBeaconRed(plain.Pixel(x, y), x, y))
            {
                beaconLeft = std::min(beaconLeft, x);
                beaconRight = std::max(beaconRight, x);
            }
    const SShadowBox beacon = viewZero(run, plain, [&](const uint8_t* p, unsigned x, unsigned y) {
        return x + 2 >= beaconLeft && x <= beaconRight + 2 && isBeaconRed(p, x, y);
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

// Each crate's blip is heard as a 1 kHz burst of about 0.15 s, in the order
// the log gives them; with two local players both listeners are active and
// nothing is panned: every crate sounds from the centre. The level's hall
// reverb leaves a tail after each burst, and the Beacon's 220 Hz hum sounds
// without a break from its start to the end of the scene.
TEST(SceneGate, TheCratesBlipsAreHeardInOrderFromTheCentreOverTheBeaconsHum)
{
    const SSceneRun& run = gate();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    ASSERT_EQ(2u, wav.muChannels);
    QorvTest::ExpectInOrder(log, {
                                     "CScriptedBody: Crate1 rests on Dirt",
                                     "Lua: Level2.stream: Crate1 rests at 1.0 0.5 8.0",
                                     "Sound: Blip pan 0.000",
                                     "Lua: Level2.stream: Blip at Crate1",
                                     "CScriptedBody: Crate2 rests on no material",
                                     "Lua: Level2.stream: Crate2 rests at 1.0 1.5 8.0",
                                     "Sound: Blip pan 0.000",
                                     "Lua: Level2.stream: Blip at Crate2",
                                     "CScriptedBody: Crate3 rests on Metal",
                                     "Lua: Level2.stream: Crate3 rests at 7.0 0.5 -6.0",
                                     "Sound: Blip pan 0.000",
                                     "Lua: Level2.stream: Blip at Crate3",
                                     // Dropped from higher, so heard last on its own.
                                     "CScriptedBody: Crate4 rests on Dirt",
                                     "Lua: Level2.stream: Crate4 rests at -2.0 0.5 8.0",
                                     "Sound: Blip pan 0.000",
                                     "Lua: Level2.stream: Blip at Crate4",
                                 });
    EXPECT_EQ(4u, QorvTest::CountInLog(log, "Sound: Blip pan 0.000\n")) << "two listeners, no panning";
    EXPECT_EQ(4u, QorvTest::CountInLog(log, "Sound: Blip ")) << log;

    // Without a side to tell them apart, the blips are the full-length
    // bursts: Crate2 lands on Crate1 soon after it, and the two may sound as
    // one burst or leave a short piece between them. Each is centred.
    const std::vector<double> kilohertz = QorvTest::ToneBlockEnergies(wav, 1000.0);
    const std::vector<QorvTest::SToneBurst> bursts = QorvTest::ToneBursts(wav, kilohertz);
    ASSERT_LE(bursts.size(), 5u);
    size_t fullBursts = 0;
    const size_t block = wav.muRate / 100;
    for (size_t i = 0; i < bursts.size(); ++i)
    {
        const double seconds = double(bursts[i].muTo - bursts[i].muFrom) / wav.muRate;
        if (seconds < 0.11)
            continue;
        ++fullBursts;
        EXPECT_NEAR(0.15, seconds, 0.04) << "burst " << i;
        EXPECT_NEAR(0.0, QorvTest::BurstBalanceDb(wav, bursts[i], 1000.0),
                    QorvTest::BurstBalanceToleranceDb(wav, bursts[i], 1000.0))
            << "burst " << i;
        // The hall's reverb: the next 100 ms keep at least 1 % of the burst's energy.
        double burst = 0.0, tail = 0.0;
        for (size_t b = bursts[i].muFrom / block; b < bursts[i].muTo / block; ++b)
            burst += kilohertz[b];
        for (size_t b = bursts[i].muTo / block; b < bursts[i].muTo / block + 10 && b < kilohertz.size(); ++b)
            tail += kilohertz[b];
        EXPECT_GE(tail, 0.01 * burst) << "burst " << i << ": no reverb tail";
    }
    EXPECT_GE(fullBursts, 3u) << "Crate1 (with Crate2), Crate3 and Crate4 at least";

    // The hum: once risen, no 40 ms window, 10 ms apart, up to the end of the
    // scene falls below a tenth of its typical level.
    double humPan = 0.0;
    ASSERT_TRUE(QorvTest::LoggedPan(log, "Hum", humPan)) << log;
    std::vector<double> hum;
    for (size_t from = 0; from + 4 * block <= wav.Frames(); from += block)
        hum.push_back(QorvTest::ChannelToneEnergy(wav, 0, from, from + 4 * block, 220.0) +
                      QorvTest::ChannelToneEnergy(wav, 1, from, from + 4 * block, 220.0));
    ASSERT_FALSE(hum.empty());
    const double loudest = *std::max_element(hum.begin(), hum.end());
    ASSERT_GT(loudest, 1e-4) << "the hum is heard";
    size_t start = 0;
    while (start < hum.size() && hum[start] < 0.01 * loudest)
        ++start;
    std::vector<double> sorted(hum.begin() + long(start), hum.end());
    std::sort(sorted.begin(), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    size_t full = start; // past the attack
    while (full < hum.size() && hum[full] < 0.5 * typical)
        ++full;
    EXPECT_LE(full - start, 23u) << "the hum rises within its attack";
    for (size_t b = full; b < hum.size(); ++b)
        EXPECT_GE(hum[b], 0.1 * typical) << "the hum breaks at " << double(b) / 100.0 << " s";
    const size_t from = start * block;
    const size_t to = from + wav.muRate / 5;
    const double humBalance = 10.0 * std::log10(QorvTest::ChannelToneEnergy(wav, 0, from, to, 220.0) /
                                                QorvTest::ChannelToneEnergy(wav, 1, from, to, 220.0));
    EXPECT_NEAR(QorvTest::PanBalanceDb(humPan), humBalance, 1.0);
}

// Zeth's walk puts a foot down twice a stride, and each contact plays the
// ground's "Step", a 3.5 kHz tick of 20 ms that no other sound of the demo
// comes near; before the walk and after it Zeth stands, silent.
TEST(SceneGate, ZethStepsAtEachFootContactOfItsWalkAndNotWhileItStands)
{
    const SSceneRun& run = gate();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    ASSERT_EQ(2u, wav.muChannels);
    const size_t logged = QorvTest::CountInLog(log, "Sound: Step pan 0.000\n");
    EXPECT_EQ(logged, QorvTest::CountInLog(log, "Sound: Step ")) << "two listeners, no panning";

    // Onsets: a 10 ms block that rises above a tenth of the loudest after one
    // below it; the hall's ringing of a step stays under that.
    const std::vector<double> step = QorvTest::ToneBlockEnergies(wav, 3500.0);
    ASSERT_FALSE(step.empty());
    const double peak = *std::max_element(step.begin(), step.end());
    ASSERT_GT(peak, 1e-5) << "a step is heard";
    std::vector<double> onsets; // seconds
    size_t lastLoud = 0;
    for (size_t b = 0; b < step.size(); ++b)
    {
        if (step[b] < 0.1 * peak)
            continue;
        if (onsets.empty() || b > lastLoud + 1)
            onsets.push_back(double(b) / 100.0);
        lastLoud = b;
    }
    const double walkFrom = QorvTest::MarkSeconds(run, "walk");
    const double walkTo = QorvTest::MarkSeconds(run, "stop");
    EXPECT_EQ(logged, onsets.size()) << "each step logged is heard once";
    ASSERT_GE(onsets.size(), 8u) << "six seconds of walking";
    for (double at : onsets)
    {
        EXPECT_GE(at, walkFrom) << "a step at " << at << " s before the walk";
        EXPECT_LE(at, walkTo + 0.3) << "a step at " << at << " s after the walk";
    }
    // One per foot contact: evenly paced, neither doubled nor skipped.
    std::vector<double> gaps;
    for (size_t i = 1; i < onsets.size(); ++i)
        gaps.push_back(onsets[i] - onsets[i - 1]);
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double pace = sorted[sorted.size() / 2];
    EXPECT_GT(pace, 0.15);
    EXPECT_LT(pace, 1.0);
    for (size_t i = 0; i < gaps.size(); ++i)
        EXPECT_NEAR(pace, gaps[i], 0.3 * pace) << "between the steps at " << onsets[i] << " s and " << onsets[i + 1]
                                               << " s";
    // The walk's first and last contacts lie within a stride of its start and end.
    EXPECT_LT(onsets.front() - walkFrom, 2.0 * pace + 0.1);
    EXPECT_LT(walkTo - onsets.back(), 2.0 * pace + 0.1);
}

} // namespace
