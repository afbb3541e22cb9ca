// Barrel1 is thrown at Barrel2 and the Tower collapses (scene "barrels",
// Level2.stream with demo.ini), both players standing at their starts:
// view 1 looks past Zeth2 at the Beacon, the barrels by it and the Tower
// beyond them. The thrown barrel thuds once and breaks Barrel2, whose blast
// hurls the barrels about it; the Tower sinks and fades, its rubble rises
// white as it blends in and lies cyan where it stood. Meanwhile the level's
// music loops, the Beacon bends, ticking once a cycle, and its effects play.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using QorvTest::SSceneRun;
using QorvTest::SShot;
using QorvTest::SViewRect;

const SSceneRun& barrels()
{
    return QorvTest::SceneRun("barrels");
}

TEST(SceneBarrels, TheThrownBarrelBreaksItsNeighbourAndTheTowerFalls)
{
    const SSceneRun& run = barrels();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {
                                          "LandingPads: 3 saucer pads, indexes 0 1 2",
                                          "qorv: scene barrels starts",
                                          "Props: Barrel1 spawned at 7.0 0.6 3.0",
                                          "Props: Barrel2 spawned at 8.0 0.6 3.0",
                                          "Lua: Level2.stream: Blip at Crate4",
                                          "Lua: Level2.stream: Barrel1 within 2 of Barrel2",
                                          "qorv: mark throw",
                                          "Lua: Level2.stream: threw Barrel1",
                                          "Sound: Thud pan 0.000",
                                          "Lua: Level2.stream: Barrel2 died, Type_None, THROWNOBJECT",
                                          "StunZones: zone 0 at 8.0 0.6 3.0 hurls 4 props",
                                          "Lua: Level2.stream: Barrel1 entered BarrelZone",
                                          "qorv: mark standing",
                                          "Lua: Level2.stream: GBL_OnBuildingDestroyed Tower",
                                          "qorv: mark sinking",
                                      });
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "entered BarrelZone")) << "only Barrel1";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_OnBuildingDestroyed")) << run.mLog;
}

// In view 1, some twenty metres off: where the standing Tower rises above
// the barrels, and where its rubble lies. The intact tower's shaded
// blue-grey, the rubble's cyan (no red in it, so its shaded sides never pass
// for the Beacon's dark red), and the white that the constant-colour blend
// draws.
bool towerBlue(int r, int g, int b)
{
    return b > r + 15 && b > g + 15 && b < 150;
}
bool rubbleCyan(int r, int g, int b)
{
    return r < 50 && b > 180 && g > 120 && b > g + 15;
}
bool blendWhite(int r, int g, int b)
{
    return r > 200 && g > 200 && b > 200;
}

TEST(SceneBarrels, TheTowerSinksItsRubbleRisesAndLiesInBothViews)
{
    const SSceneRun& run = barrels();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SViewRect view = run.View(1);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const SViewRect upper = {view.x + 190, 120, 42, 80};
    const SViewRect lower = {view.x + 180, 195, 65, 37};
    const char* const moments[] = {"standing", "sinking", "rising", "rubble"};
    unsigned int blue[4], white[4], cyan[4];
    for (int i = 0; i < 4; ++i)
    {
        const SShot& shot = run.Mark(moments[i]);
        ASSERT_EQ(640u, shot.muWidth) << moments[i];
        blue[i] = shot.Count(upper, towerBlue);
        white[i] = shot.Count(lower, blendWhite);
        cyan[i] = shot.Count(view, rubbleCyan);
    }
    EXPECT_GE(blue[0], 200u) << "the tower stands";
    EXPECT_EQ(0u, cyan[0]);
    EXPECT_GE(blue[1], 30u) << "half a second in it has sunk part way";
    EXPECT_LT(blue[1], blue[0] / 2);
    EXPECT_EQ(0u, cyan[1]) << "the rubble is still below the ground";
    EXPECT_LT(blue[2], 10u) << "at 1.2 s the tower is down";
    EXPECT_GE(white[2], 10u) << "and the rubble rises, white while it blends in";
    EXPECT_EQ(0u, cyan[2]);
    EXPECT_GE(cyan[3], 15u) << "from 2 s the cyan rubble lies there, behind the barrels";
    EXPECT_LT(white[3], 10u);
    // To the end, with no tower; view 0, from behind Zeth at its start, sees
    // the heap far ahead past the Beacon's barrels (some 90 pixels of it).
    EXPECT_EQ(0u, run.Count(upper, towerBlue));
    EXPECT_GE(run.Count(view, rubbleCyan), 15u);
    EXPECT_GE(run.Count(run.View(0), rubbleCyan), 60u);
}

// At the end, in view 1: the sky dome's clouds over its blue above the walls,
// the three saucer pads violet on the ground, a crate's dark rest mark, the
// orange sparks of "Fountain" and the pale blue drizzle of "Shower", the zap
// "Arc" behind the Beacon, and the barrels beside it, one of them broken.
TEST(SceneBarrels, ViewOneShowsTheSkyThePadsTheMarksAndTheBeaconsEffects)
{
    const SSceneRun& run = barrels();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_EQ(640u, run.muWidth);
    ASSERT_EQ(480u, run.muHeight);
    const SViewRect view = run.View(1);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const auto count = [&](auto test, SViewRect area) { return run.Count(area.w ? area : view, test); };

    const unsigned int cloud = count([](int r, int g, int b) { return r >= 215 && g >= 215 && b >= 215; }, {});
    // The dome's blue, deeper than the background colour it covers (bloom included).
    const unsigned int domeBlue = count([](int r, int g, int b) { return b >= 200 && r <= 130 && g <= 200; }, {});
    EXPECT_GE(cloud, 500u) << "the spark line alone leaves some 30";
    EXPECT_GE(domeBlue, 500u) << "the background colour alone leaves none";

    const unsigned int violet = count([](int r, int g, int b) { return b > 150 && g < 50 && r > g + 40; }, {});
    EXPECT_GE(violet, 150u) << "the saucer pads";

    // A crate's mark at the view's right edge: a dark tint over both of the ground's squares.
    const SViewRect markArea = {view.x + view.w * 3 / 4, view.y + view.h * 3 / 5, view.w / 4, view.h / 5};
    const auto isMark = [](int r, int g, int b) { return r + g + b < 200 && std::max(r, g) > b + 10; };
    EXPECT_GE(count([&](int r, int g, int b) { return isMark(r, g, b) && g > r + 8; }, markArea), 100u)
        << "the mark over a green square";
    EXPECT_GE(count([&](int r, int g, int b) { return isMark(r, g, b) && r > g + 8; }, markArea), 100u)
        << "the mark over a brown square";
    EXPECT_EQ(0u, count([](int r, int g, int b) { return g >= 180 && r <= 80 && b <= 80; }, markArea))
        << "no flat bright green on the ground";

    // The sparks add their orange to the ground where they are sparse enough
    // not to saturate towards yellow. (The sky at the top is pale blue as well.)
    const unsigned int orange =
        count([](int r, int g, int b) { return r >= 200 && g >= 90 && g <= 190 && b <= 90; }, {});
    const unsigned int paleBlue = count([](int r, int g, int b) { return b >= 200 && g >= 150 && r <= 200; }, {});
    EXPECT_GE(orange, 150u) << orange;
    EXPECT_GE(paleBlue, 60u) << paleBlue;

    // Over the Beacon's column, against the walls behind it, where the sky's
    // blue cannot be: the Arc's thin strands, not a solid disc.
    const unsigned int zap =
        count([](int r, int g, int b) { return b >= 180 && b > r + 40 && b > g + 20; }, {view.x + 210, 140, 100, 40});
    EXPECT_GE(zap, 25u) << "the Arc: " << zap;
    EXPECT_LT(zap, 800u) << "the Arc: " << zap;

    // The barrels stand blue on the ground beside the Beacon, below the
    // walls' tops where the sky's blue cannot be; the broken one lies there
    // as its teal wreck, a colour nothing else on the ground has (only a
    // sliver shows past Zeth2's head).
    const SViewRect ground = {view.x, 215, view.w, view.y + view.h - 215};
    const unsigned int blue = count([](int r, int g, int b) { return b >= 150 && b > g + 50 && r < 100; }, ground);
    EXPECT_GE(blue, 40u) << blue;
    const unsigned int wreck =
        count([](int r, int g, int b) { return g >= 170 && b >= 120 && b <= g - 20 && r <= 90; }, ground);
    EXPECT_GE(wreck, 8u) << wreck;
}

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
// picture, grown by 8, and by 48 above for the marker over each head, row by
// row: the aliens breathe and turn to their ambient idles, their markers
// moving with their heads (a crouching idle lowers the marker into sight of
// what it hid), and their dark shades (the soles as a foot lifts) are not
// violet.
std::vector<bool> nearTheAliens(const SShot& a, const SShot& b, const SViewRect& view)
{
    constexpr int kMargin = 8;
    constexpr int kMarkerMargin = 48; // the player's marker floats above the alien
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
    for (int y = std::max(0, y0 - kMarkerMargin); y <= std::min(int(view.h) - 1, y1 + kMargin); ++y)
        for (int x = std::max(0, x0 - kMargin); x <= std::min(int(view.w) - 1, x1 + kMargin); ++x)
            near[size_t(y) * view.w + size_t(x)] = true;
    return near;
}

// The level drawn at two animation times half a Beacon cycle apart (the
// headless clock moves one retrace a frame), the blast and the collapse long
// over: the first is the reference picture. Nothing in view 1 below the
// skyline moves but the Beacon, bending the other way, and the effects by it
// (sparks, drizzle and puffs), and the aliens with their markers, whose idle
// poses move: the pictures differ there, and only there. Above it the sky dome's clouds
// drift, and their glow with them.
TEST(SceneBarrels, BetweenTwoTimesViewOneChangesOnlyAroundTheBeacon)
{
    const SSceneRun& run = barrels();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SShot& early = run.Mark("early");
    const SShot& late = run.Mark("late");
    ASSERT_EQ(640u, early.muWidth);
    ASSERT_EQ(480u, early.muHeight);
    ASSERT_EQ(640u, late.muWidth);
    ASSERT_EQ(480u, late.muHeight);
    QorvTest::ExpectLikeReference("scene_barrels_early.png", early);

    // The Beacon, the sparks beside it and the drizzle behind it, at the right
    // edge of view 1: pixels [left, right) x [kTop, kBottom), a twentieth of the view.
    const SViewRect view = run.View(1);
    ASSERT_GT(view.w, 0u) << run.mLog;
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

// The hit plays the barrel's first-hit "Thud", a 300 Hz burst of 0.1 s, once,
// from the centre as every sound is with two listeners; it comes after the
// last crate's blip, far from 1 kHz, so it is not a blip. The barrels that
// Barrel2's blast hurls thud as they land, later.
TEST(SceneBarrels, TheThrownBarrelsThudIsHeardOnceAfterTheThrowApartFromTheBlips)
{
    const SSceneRun& run = barrels();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    ASSERT_EQ(2u, wav.muChannels);
    const size_t thud = log.find("Sound: Thud pan 0.000\n");
    ASSERT_NE(std::string::npos, thud) << log;
    const size_t hurled = log.find("StunZones: zone 0 at 8.0 0.6 3.0 hurls");
    const size_t next = log.find("Sound: Thud ", thud + 1);
    EXPECT_TRUE(next == std::string::npos || (hurled != std::string::npos && hurled < next))
        << "one thud from the throw: the hit sound waits 600 ms";

    // 40 ms Hann-windowed blocks, 20 ms apart, keep the hum's 220 Hz out of the 300 Hz measure.
    const size_t hop = wav.muRate / 50;
    const size_t length = 2 * hop;
    std::vector<double> energies;
    for (size_t from = 0; from + length <= wav.Frames(); from += hop)
        energies.push_back(QorvTest::ChannelToneEnergy(wav, 0, from, from + length, 300.0) +
                           QorvTest::ChannelToneEnergy(wav, 1, from, from + length, 300.0));
    ASSERT_FALSE(energies.empty());
    const size_t peak = size_t(std::max_element(energies.begin(), energies.end()) - energies.begin());
    std::vector<double> sorted = energies;
    std::sort(sorted.begin(), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    EXPECT_GT(energies[peak], 50.0 * typical) << "the thud stands out at " << double(peak * hop) / wav.muRate << " s";
    size_t first = peak, last = peak;
    while (first > 0 && energies[first - 1] >= 0.1 * energies[peak])
        --first;
    while (last + 1 < energies.size() && energies[last + 1] >= 0.1 * energies[peak])
        ++last;
    EXPECT_LE(double((last - first + 1) * hop) / wav.muRate, 0.3) << "one short thud";
    for (size_t b = 0; b < energies.size(); ++b)
    {
        if (b + 3 >= first && b <= last + 3)
            continue;
        if (double(b * hop) / wav.muRate > double(peak * hop) / wav.muRate + 0.6)
            break; // the hurled barrels' landings
        EXPECT_LT(energies[b], 0.1 * energies[peak]) << "a second thud at " << double(b * hop) / wav.muRate << " s";
    }
    // Heard after the throw, before the Tower falls.
    const double thudAt = double(first * hop) / wav.muRate;
    EXPECT_GT(thudAt, QorvTest::MarkSeconds(run, "throw"));
    EXPECT_LT(thudAt, QorvTest::MarkSeconds(run, "standing"));

    // After the last blip, and no blip itself.
    const std::vector<double> kilohertz = QorvTest::ToneBlockEnergies(wav, 1000.0);
    const std::vector<QorvTest::SToneBurst> bursts = QorvTest::ToneBursts(wav, kilohertz);
    ASSERT_FALSE(bursts.empty());
    const size_t thudFrom = first * hop;
    EXPECT_GT(thudFrom, bursts.back().muTo) << "the thud follows the crates' blips";
    const double kilohertzPeak = *std::max_element(kilohertz.begin(), kilohertz.end());
    const size_t block = wav.muRate / 100;
    for (size_t b = thudFrom / block; b < (last + 2) * hop / block && b < kilohertz.size(); ++b)
        EXPECT_LT(kilohertz[b], 0.015 * kilohertzPeak) << "1 kHz at " << double(b) / 100.0 << " s";

    const double balance =
        10.0 * std::log10(QorvTest::ChannelToneEnergy(wav, 0, first * hop, (last + 2) * hop, 300.0) /
                          QorvTest::ChannelToneEnergy(wav, 1, first * hop, (last + 2) * hop, 300.0));
    EXPECT_NEAR(0.0, balance, 1.0) << "centred";
}

// Level2's looping music: the 440 Hz tone on the left and the 660 Hz one on
// the right from its start with the level to the end of the scene, without a
// dip at any loop seam.
TEST(SceneBarrels, TheMusicLoopsWithoutAGapFromItsStartToTheEnd)
{
    const SSceneRun& run = barrels();
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    ASSERT_EQ(2u, wav.muChannels);
    const std::vector<double> left = QorvTest::ToneLevels(wav, 0, 440.0);
    const std::vector<double> right = QorvTest::ToneLevels(wav, 1, 660.0);
    ASSERT_FALSE(left.empty());
    ASSERT_EQ(left.size(), right.size());
    const auto steady = [](const std::vector<double>& levels) {
        std::vector<double> tail(levels.end() - long(levels.size() / 4), levels.end());
        std::sort(tail.begin(), tail.end());
        return tail[tail.size() / 2];
    };
    const double steadyLeft = steady(left);
    const double steadyRight = steady(right);
    ASSERT_GT(steadyLeft, 0.01) << "the music is heard";
    ASSERT_GT(steadyRight, 0.01);
    // The hall's reverb spreads a little of each channel into the other; a swap or a mix would not stay this low.
    EXPECT_LT(QorvTest::ToneLevels(wav, 1, 440.0).back(), 0.25 * steadyLeft) << "the channels are not mixed";

    // The block the music starts in may be partial.
    size_t start = 0;
    while (start < left.size() && left[start] < 0.5 * steadyLeft)
        ++start;
    ++start;
    const double seams = double(left.size() - start) * 0.02 / 2.1; // a 2.1 s loop
    EXPECT_GE(seams, 7.0);
    for (size_t i = start; i < left.size(); ++i)
    {
        EXPECT_GE(left[i], 0.7 * steadyLeft) << "left dips at " << i * 0.02 << " s";
        EXPECT_GE(right[i], 0.7 * steadyRight) << "right dips at " << i * 0.02 << " s";
    }
}

// The Beacon's animation raises "Tick" once a cycle: a short 2 kHz burst,
// each one Beacon cycle after the one before, up to the end of the scene.
TEST(SceneBarrels, TheBeaconTicksOnceEachCycle)
{
    constexpr double kBeaconCycle = 4.0; // seconds, the length of its bending loop
    const SSceneRun& run = barrels();
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const std::vector<double> tick = QorvTest::ToneBlockEnergies(wav, 2000.0);
    ASSERT_FALSE(tick.empty());
    const double peak = *std::max_element(tick.begin(), tick.end());
    ASSERT_GT(peak, 1e-4) << "the tick is heard";

    // Runs of 10 ms blocks above a tenth of the loudest: a burst and what
    // the hall rings on with.
    struct SBlocks
    {
        size_t muFrom, muTo;
    };
    std::vector<SBlocks> bursts;
    for (size_t i = 0; i < tick.size(); ++i)
    {
        if (tick[i] < 0.1 * peak)
            continue;
        if (!bursts.empty() && bursts.back().muTo == i)
            bursts.back().muTo = i + 1;
        else
            bursts.push_back({i, i + 1});
    }
    ASSERT_GE(bursts.size(), 3u);
    EXPECT_EQ(QorvTest::CountInLog(run.mLog, "Sound: Tick pan 0.000\n"), bursts.size());
    for (const SBlocks& burst : bursts)
        EXPECT_LE(burst.muTo - burst.muFrom, 15u) << "a tick at " << burst.muFrom / 100.0 << " s rings too long";
    for (size_t i = 1; i < bursts.size(); ++i)
        EXPECT_NEAR(kBeaconCycle, (bursts[i].muFrom - bursts[i - 1].muFrom) / 100.0, 0.05)
            << "ticks at " << bursts[i - 1].muFrom / 100.0 << " s and " << bursts[i].muFrom / 100.0 << " s";
    EXPECT_LT(double(tick.size() - bursts.back().muFrom) / 100.0, kBeaconCycle) << "a tick is missing at the end";
}

} // namespace
