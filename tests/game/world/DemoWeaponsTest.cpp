// The demo's weapons at StageB: the weapon selector steps from the zapper to
// the ion mine, the ion bolt pulses between Ion1 and Ion2 and blows them up,
// a ball of lightning zaps Dummy2 to death, a deep probe runs Dummy3 off
// until its brain is drained, the brain flies home to Zeth as DNA, and the
// zombie gun turns Dummy4.
#include "tests/game/world/DemoRun.h"

#include "platform/PlatformInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using QorvTest::SDemoRun;
namespace PI = Qorv::PlatformInput;

// The frames of remote 0's presses of a button within [from, to): first and last held.
std::vector<std::pair<long, long>> pressesOf(uint32_t button, long from, long to)
{
    std::vector<std::pair<long, long>> presses;
    const PI::EBackend before = PI::GetBackend();
    EXPECT_TRUE(PI::LoadScript(QorvTest::DemoInputPath().c_str())) << PI::LastScriptError();
    for (long frame = 0; frame < to; ++frame)
    {
        PI::BeginPoll();
        if (frame < from || (PI::Remote(0).mLive.muButtons & button) == 0)
            continue;
        if (presses.empty() || presses.back().second != frame - 1)
            presses.push_back({frame, frame});
        else
            presses.back().second = frame;
    }
    PI::SelectBackend(before);
    return presses;
}

// The brain reaches Zeth at about frame 2088 + kLeadInFrames; the item
// window shows its text for a second.
constexpr long kBrainTextFrames = 2113 + QorvTest::kLeadInFrames;

QORV_DEMO_STOPS("", QorvTest::kBallFiredFrames, QorvTest::kBallZapFrames, kBrainTextFrames, QorvTest::kStageCFrames,
                QorvTest::kReadmeFrames);

// The window from frame 1800 (the teleport to StageB) to 2400: down held with
// three steps right inside it, B held a second for the throw, then the ball,
// the probe and the zombie shot, each weapon taken by presses of 1 before it.
TEST(DemoWeapons, TheWindowsInputSelectsThrowsAndFiresInTurn)
{
    const long from = 1800, to = 2400;
    const auto down = pressesOf(PI::kRemoteDown, from, to);
    const auto right = pressesOf(PI::kRemoteRight, from, to);
    const auto fire = pressesOf(PI::kRemoteB, from, to);
    const auto next = pressesOf(PI::kRemote1, from, to);
    ASSERT_EQ(1u, down.size());
    EXPECT_GT(down[0].first - from, 0) << "after the teleport";
    ASSERT_EQ(3u, right.size());
    EXPECT_GT(right[0].first - down[0].first, 9) << "the selector opens after 0.3 s held";
    EXPECT_LT(right[2].second, down[0].second);
    ASSERT_EQ(4u, fire.size());
    EXPECT_GT(fire[0].first, down[0].second);
    EXPECT_EQ(30, fire[0].second - fire[0].first + 1) << "a second's charge";
    ASSERT_EQ(7u, next.size());
    EXPECT_GT(next[0].first, fire[0].second);
    EXPECT_LT(next[1].second, fire[1].first) << "the ball lightning, two on from the ion mine";
    EXPECT_GT(next[2].first, fire[1].second);
    EXPECT_LT(next[4].second, fire[2].first) << "the deep probe, three on from the ball lightning";
    EXPECT_GT(next[5].first, fire[2].second);
    EXPECT_LT(next[6].second, fire[3].first) << "the zombie gun, two on from the deep probe";
    EXPECT_LT(fire[3].second, to - 100) << "idle well before the window ends";
}

size_t count(const std::string& log, const std::string& line)
{
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size()))
        ++n;
    return n;
}

// Each line once, in the story's order, and each target taken by its own weapon only.
TEST(DemoWeapons, EachWeaponTakesItsTargetOnceInTheStorysOrder)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const char* const story[] = {
        "Lua: Level2.stream: Zap3 death finished\n",
        "ZethWeaponSelector: player 0 chose ionmine\n",
        "Lua: Level2.stream: Ion1 died, Type_None, ION_DET\n",
        "Lua: Level2.stream: Ion2 died, Type_None, ION_DET\n",
        "Lua: Level2.stream: Dummy2 died, Type_Civilian, BALL_LIGHTNING_ZAP\n",
        "Lua: Level2.stream: Dummy3 died, Type_Civilian, PROBE\n",
        "AIHuman: Dummy3 brain extracted\n",
        "Lua: Level2.stream: GBL_OnPickupObtained Brain 0\n",
        "AIHuman: Dummy4 turned into a zombie\n",
    };
    // The plaza's zombie after the mission is another turn of Dummy4's.
    const std::string weapons = run.mLog.substr(0, run.mLog.find("Missions: ClearTheSquare started"));
    size_t from = 0;
    for (const char* line : story)
    {
        EXPECT_EQ(1u, count(weapons, line)) << line << weapons;
        const size_t at = run.mLog.find(line, from);
        ASSERT_NE(std::string::npos, at) << "\"" << line << "\" missing or out of order in\n" << run.mLog;
        from = at;
    }
    // The zombie gun kills nobody; the brain is no coin.
    EXPECT_EQ(std::string::npos, run.mLog.find("Dummy4 died")) << run.mLog;
    EXPECT_EQ(1u, count(run.mLog, "picked up pickup")) << "GBL_OnPickup reports the coin only";
    EXPECT_EQ(1u, count(run.mLog, "ZethWeaponSelector: ")) << "the selector's one choice";
}

// The ball's zap, (255, 80, 255) blended over the scene: red and blue far
// above green. The aliens' violet has more blue than red; the ground, walls
// and sky have more green than either.
bool isBallZap(int r, int g, int b)
{
    return r >= 200 && b >= 200 && g <= 170 && r - g >= 60 && b - g >= 60 && std::abs(r - b) <= 60;
}

TEST(DemoWeapons, MidZapTheBallsArcsShowInViewZeroBeforeDummy2Dies)
{
    const SDemoRun& before = QorvTest::DemoRun(QorvTest::kBallFiredFrames);
    const SDemoRun& zap = QorvTest::DemoRun(QorvTest::kBallZapFrames);
    for (const SDemoRun* shot : {&before, &zap})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_GT(shot->View(0).w, 0u) << shot->mLog;
        EXPECT_LT(shot->View(0).x + shot->View(0).w, shot->muWidth / 2 + 2) << "view 0 is the left half";
    }
    EXPECT_EQ(std::string::npos, zap.mLog.find("Dummy2 died")) << "mid-zap, Dummy2 still alive";
    const unsigned int idle = before.Count(before.View(0), isBallZap);
    const unsigned int zapping = zap.Count(zap.View(0), isBallZap);
    EXPECT_LT(idle, 50u) << "no zap before the ball is out";
    EXPECT_GE(zapping, 300u) << "the ball's arcs in view 0";
}

// The item window "TextWindow_ItemAcquired", centred below the HUD's top
// row: its translucent dark box, as far as it lies in view 0, and the white
// of "DNA" inside. The sky's clouds are the only other white there.
bool isWindowDark(int r, int g, int b)
{
    return std::max({r, g, b}) <= 95 && std::min({r, g, b}) >= 30;
}

bool isGlyphWhite(int r, int g, int b)
{
    return r >= 230 && g >= 230 && b >= 230;
}

TEST(DemoWeapons, TheBrainsDNAShowsItsTextInViewZeroAndItHidesAgain)
{
    const SDemoRun& shown = QorvTest::DemoRun(kBrainTextFrames);
    const SDemoRun& later = QorvTest::DemoRun(QorvTest::kStageCFrames);
    ASSERT_EQ(0, shown.miStatus) << shown.mLog;
    ASSERT_EQ(0, later.miStatus) << later.mLog;
    ASSERT_NE(std::string::npos, shown.mLog.find("Lua: Level2.stream: GBL_OnPickupObtained Brain 0\n")) << shown.mLog;
    const QorvTest::SViewRect band{180, 80, 138, 46};
    ASSERT_GE(shown.View(0).x + shown.View(0).w, band.x + band.w) << "the band lies in view 0";
    const unsigned int dark = shown.Count(band, isWindowDark);
    EXPECT_GE(dark, 3000u) << "the window's box";
    EXPECT_GE(shown.Count(band, isGlyphWhite), 150u) << "the glyphs of its text";
    EXPECT_LT(later.Count(band, isWindowDark), dark / 10) << "gone a second later";
}

} // namespace
