// The proximity leash: the follow state by distance and disguise, the clocks
// with their rates and firing penalties, failure by either clock, the HUD's
// time bar and far countdown, and the countdown formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/world/CZethProximityLeash.h"
#include "tests/game/world/GameWorldTestSupport.h"

using namespace QorvTest;

namespace {

// The cases define the formats: 3 gives minutes, seconds and hundredths, 2 seconds and hundredths,
// 1 minutes and seconds with one decimal, and 0 seconds with one decimal. An unknown format gives
// empty text, and negative time reads as zero.
TEST(ProximityLeashFormat, TheFarCountdownReadsInEachFormat)
{
    const struct
    {
        int format;
        float remaining;
        const char* text;
    } cases[] = {
        {3, 75.25f, "01:15:25"},
        {2, 75.25f, "75:25"},
        {1, 75.5f, "1:15.5"},
        {0, 9.75f, "9.8"},
        {0, 12.0f, "12.0"},
        {4, 75.25f, ""},
        {-1, 1.0f, ""},
        {3, -2.0f, "00:00:00"},
        // Beyond an unsigned count of seconds: the most it holds.
        {2, 1e10f, "4294967040:00"},
        {3, std::numeric_limits<float>::infinity(), "71582784:00:00"},
    };
    for (const auto& c : cases)
    {
        // The buffer starts with other text so that an expected empty string proves the call wrote
        // to it. Sixteen bytes hold the longest result, 14 characters and a terminator. The capped
        // count 4294967040 is the largest float below 2^32, and divided by 60 it gives the
        // 71582784 minutes of the infinite case.
        char text[16] = "unchanged";
        CZethProximityLeash::FormatFarCountdown(c.format, c.remaining, text, sizeof text);
        EXPECT_STREQ(c.text, text) << c.format << " " << c.remaining;
    }
}

// Runs a leash between a driven actor and a target. The tests choose the follow state by moving
// mZeth along x: 1 is too close, 5 is in range and 20 is too far, against limits of 2 and 10.
class ProximityLeashTest : public GameWorldTest
{
protected:
    // The player and the HUD are in place before the leash is created, and the leash is enabled
    // last, with its failure functions, limits and target already set. Enabling makes it the
    // current leash, which the static calls and GetCurrent rely on. Both clocks share the limit of
    // 5 seconds unless a test changes it.
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CPlayerManager::smapLocalPlayerList[0] = &mPlayer;
        mPlayer.Drive(CPlayer::kAvatarModeZeth, &mZeth);
        mpHud = CQEXHud::CreateInstance();
        mpLeash = new CZethProximityLeash();
        std::snprintf(mpLeash->macTooCloseFunction, sizeof mpLeash->macTooCloseFunction, "FailedClose");
        std::snprintf(mpLeash->macTooFarFunction, sizeof mpLeash->macTooFarFunction, "FailedFar");
        mpLeash->SetDistanceLimits(2.0f, 10.0f);
        mpLeash->SetTimeLimit(5.0f);
        mpLeash->SetTargetGameOidAI(&mTarget);
        mpLeash->Enable();
        EXPECT_EQ(mpLeash, CZethProximityLeash::GetCurrent());
    }
    // The leash goes first, while the HUD it draws on still exists. The static player list must
    // not keep pointing at mPlayer, which dies with the fixture.
    void TearDown() override
    {
        CGameObject::DestroyObject(mpLeash);
        CQEXHud::DestroyInstance();
        CPlayerManager::smapLocalPlayerList[0] = nullptr;
        GameWorldTest::TearDown();
    }
    // Counts the recorded script calls of one name; the failure functions are seen only this way.
    int Calls(const char* name) const
    {
        int n = 0;
        for (const ScriptCall& call : ScriptCalls())
            n += call.name == name;
        return n;
    }

    DrivingPlayer mPlayer{0, CPlayer::kAvatarModeZeth};
    FakeActor mZeth{CGameOid::kTagZeth, Qorv::Vector3(5, 0, 0)};
    FakeActor mTarget{CGameOid::kTagAIHuman};
    CQEXHud* mpHud = nullptr;
    CZethProximityLeash* mpLeash = nullptr;
};

TEST_F(ProximityLeashTest, TooCloseFillsTheCloseClockUntilTheFailureButADisguiseComesCloseUnnoticed)
{
    mZeth.SetPosition(Qorv::Vector3(1, 0, 0));
    mZeth.miFaction = 7; // wearing a snatched human's body
    // While the state is not far, the current clock is the close clock.
    mpLeash->AddTimeToCurrentClock(2.0f);
    EXPECT_FLOAT_EQ(2.0f, mpLeash->GetCloseClock());
    // The disguise makes a distance of 1 count as good, so half a second takes the clock from 2
    // down to 1.5. The bar shows the clock against its limit: 1.5 / 5 = 0.3.
    Run(5, 0.1f);
    EXPECT_EQ(CZethProximityLeash::kFollowGood, mpLeash->GetFollowState());
    EXPECT_NEAR(1.5f, mpLeash->GetCloseClock(), 1e-4f) << "it decays at the good rate";
    EXPECT_TRUE(mpHud->IsMissionTimeOn());
    EXPECT_NEAR(0.3f, mpHud->GetMissionTimeRatio(), 1e-4f);

    // Dropping the disguise without moving is enough to turn the state to close.
    mZeth.miFaction = 3;
    Run(35, 0.1f); // 1.5 + 3.5 = 5: at the limit, not past it
    EXPECT_EQ(CZethProximityLeash::kFollowClose, mpLeash->GetFollowState());
    EXPECT_EQ(0, Calls("FailedClose"));
    EXPECT_TRUE(mpLeash->IsEnabled());
    // This tick brings the clock to 5.1, past the limit. The failure calls its function and
    // disables the leash, so the ten further ticks below must not call it again.
    Run(1, 0.1f);
    EXPECT_EQ(1, Calls("FailedClose"));
    EXPECT_FALSE(mpLeash->IsEnabled());
    EXPECT_EQ(nullptr, CZethProximityLeash::GetCurrent());
    EXPECT_FALSE(mpHud->IsMissionTimeOn()) << "the bar goes with the leash";
    Run(10, 0.1f);
    EXPECT_EQ(1, Calls("FailedClose"));
}

TEST_F(ProximityLeashTest, FiringAddsItsPenaltyAtMostOncePerSecond)
{
    // A limit of 20 leaves room for several penalties of 4 without ending the leash.
    mpLeash->SetTimeLimit(20.0f);
    mZeth.mbFiring = true;
    Run(1, 0.1f);
    // The clock is still at 0, with nothing to decay, so the first tick leaves exactly the
    // penalty.
    EXPECT_NEAR(4.0f, mpLeash->GetCloseClock(), 1e-4f);
    Run(9, 0.1f); // 1 s after the first penalty
    // The actor is still firing through these nine ticks, yet only the decay of 0.1 a tick
    // applies.
    EXPECT_NEAR(4.0f - 0.9f, mpLeash->GetCloseClock(), 1e-4f);
    mZeth.mbFiring = false;
    // With the actor no longer firing, the next penalty can come only from the enemy's shot. It
    // lands on the eleventh tick, one second after the first: 3.1 - 0.1 + 4 = 7.
    CZethProximityLeash::OnEnemyFired();
    Run(1, 0.1f);
    EXPECT_NEAR(3.1f - 0.1f + 4.0f, mpLeash->GetCloseClock(), 1e-4f) << "an enemy's shot as well";
    Run(1, 0.1f);
    EXPECT_NEAR(6.9f, mpLeash->GetCloseClock(), 1e-4f) << "the enemy flag lasts one tick";
}

// The AI humans sit below the leash and tell it of their shots through their hook.
TEST_F(ProximityLeashTest, AnAIHumansShotReachesTheLeash)
{
    mpLeash->SetTimeLimit(20.0f);
    // The hook is a plain static function pointer, so it is checked before the call through it.
    ASSERT_NE(nullptr, CGameOidAIHuman::spEnemyFiredHook);
    CGameOidAIHuman::spEnemyFiredHook();
    // The shot is only noted by the hook; the penalty reaches the clock on the next tick.
    Run(1, 0.1f);
    EXPECT_NEAR(4.0f, mpLeash->GetCloseClock(), 1e-4f);
}

TEST_F(ProximityLeashTest, FarAwayTheFarClockCountsDownOnTheHudAndFailsAtTheLimit)
{
    mpLeash->mbShowFarTimer = true;
    mpLeash->miFarTimerFormat = 3;
    mZeth.SetPosition(Qorv::Vector3(20, 0, 0));
    // Ten ticks put one second on the far clock. The HUD shows what is left, 5 - 1 = 4 seconds,
    // and the time bar stays off.
    Run(10, 0.1f);
    EXPECT_EQ(CZethProximityLeash::kFollowFar, mpLeash->GetFollowState());
    EXPECT_NEAR(1.0f, mpLeash->GetFarClock(), 1e-4f);
    EXPECT_STREQ("00:04:00", mpHud->GetMissionCounterText());
    EXPECT_FALSE(mpHud->IsMissionTimeOn());
    mpLeash->AddTimeToCurrentClock(2.0f);
    EXPECT_NEAR(3.0f, mpLeash->GetFarClock(), 1e-4f) << "far: the far clock";

    mZeth.SetPosition(Qorv::Vector3(5, 0, 0)); // back in range: the far clock starts over
    // One tick in range empties the far clock and clears the countdown, where the close clock
    // would only decay.
    Run(1, 0.1f);
    EXPECT_EQ(CZethProximityLeash::kFollowGood, mpLeash->GetFollowState());
    EXPECT_FLOAT_EQ(0.0f, mpLeash->GetFarClock());
    EXPECT_STREQ("", mpHud->GetMissionCounterText());
    mZeth.SetPosition(Qorv::Vector3(20, 0, 0));
    // Starting from zero again, 51 ticks make 5.1 seconds, the first tick past the limit.
    Run(51, 0.1f);
    EXPECT_EQ(1, Calls("FailedFar"));
    EXPECT_EQ(0, Calls("FailedClose"));
    EXPECT_FALSE(mpLeash->IsEnabled());
}

TEST_F(ProximityLeashTest, WithoutATargetOrOnFootAlienNothingRunsAndADestroyedTargetIsLetGo)
{
    mZeth.SetPosition(Qorv::Vector3(20, 0, 0));
    // The saucer is as far away as a failing actor would be, so an idle far clock shows that the
    // avatar mode, not the distance, stops the leash.
    FakeActor saucer(CGameOid::kTagUfo, Qorv::Vector3(20, 0, 0));
    mPlayer.Drive(CPlayer::kAvatarModeUfo, &saucer);
    Run(10, 0.1f);
    EXPECT_FLOAT_EQ(0.0f, mpLeash->GetFarClock());
    mPlayer.Drive(CPlayer::kAvatarModeZeth, &mZeth);
    auto* target = new FakeActor(CGameOid::kTagAIHuman);
    mpLeash->SetTargetGameOidAI(target);
    EXPECT_EQ(0u, mTarget.GetListenerCount()) << "the old target is let go";
    // The leash listens to its target, so destroying the target clears the pointer. The actor is
    // still at 20, and without a target the far clock must not move.
    CGameObject::DestroyObject(target);
    EXPECT_EQ(nullptr, mpLeash->GetTarget());
    Run(10, 0.1f);
    EXPECT_FLOAT_EQ(0.0f, mpLeash->GetFarClock());
}

} // namespace
