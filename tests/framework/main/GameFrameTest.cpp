/*
 * Drives the game's main loop one frame at a time against a manual clock and checks how real time
 * becomes ticks. The fixture's recording game mode logs its callbacks and tick lengths, while the
 * call trace supplies the steps outside it; frame() advances the clock, runs the game once and
 * returns the tick count. The cases cover the tick cap, multiplayer sessions, long stalls, time
 * scale, pausing and level requests carried out at the start of a frame.
 */
#include "tests/framework/level/LevelTestSupport.h"
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/system/CallTrace.h"
#include "engine/core/system/TimeSync.h"
#include "framework/main/Game.h"
#include "framework/net/NetGame.h"
#include "framework/state/GameState.h"

#include <gtest/gtest.h>

namespace {

// Unscaled length of one tick in seconds.
constexpr float kTick = 0.0333667f;

// Adds call tracing to the shared fixture. Tracing goes on after the base set-up and off before
// the base teardown, so neither is recorded.
struct GameFrameTest : QorvTest::GameFrameFixture
{
    void SetUp() override
    {
        GameFrameFixture::SetUp();
        Qorv::CallTrace::Enable(true);
    }

    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        GameFrameFixture::TearDown();
    }

    // Runs one frame after the given real time; returns the ticks the game mode ran.
    int frame(double seconds)
    {
        // The records are emptied before the run so that the counts cover this frame alone. The
        // first test relies on this: it expects no controls update after an earlier frame that ran
        // a tick.
        clock.Advance(seconds);
        mode.mCalls.clear();
        mode.mTickLengths.clear();
        Qorv::CallTrace::Enable(true);
        ::Game::Run();
        return mode.Count("PreCollide");
    }

    // Counted from the call trace, because this step does not go through the recording game mode.
    int controlsUpdates() const
    {
        int count = 0;
        for (const std::string& step : QorvTest::TraceSteps())
            count += step == "GameSpecific::ControlsUpdate";
        return count;
    }
};

} // namespace

// The first 0.02 s is shorter than a tick yet runs one. Adding 0.01 s makes 0.03 s in all, still
// short of 0.0334 s, so the second frame owes no tick.
TEST_F(GameFrameTest, AFrameWithoutATickStillRunsTheSystemAndRunUpdates)
{
    EXPECT_EQ(1, frame(0.02)); // one tick ahead of real time
    EXPECT_EQ(0, frame(0.01)); // accumulator still below zero
    EXPECT_EQ(1, mode.Count("SystemTick"));
    EXPECT_EQ(1, mode.Count("GameRun"));
    EXPECT_EQ(0, mode.Count("PostCollide"));
    EXPECT_EQ(0, controlsUpdates());
    EXPECT_TRUE(GameState::IsReadyForRender());
    EXPECT_EQ(0.0f, GameState::GetLastFrameTime());
}

TEST_F(GameFrameTest, PendingTicksBeyondTheCapAreReportedButNotRun)
{
    // Five ticks are due and two run, but the frame time still reports all five, about 0.167 s.
    EXPECT_EQ(2, frame(5 * kTick + 0.001));
    EXPECT_NEAR(5 * kTick, GameState::GetLastFrameTime(), 1e-6f);
    EXPECT_EQ(2, mode.Count("PostCollide"));
    EXPECT_EQ(2, controlsUpdates());                         // once for the frame, once more from the second tick
    EXPECT_EQ(0u, GameState::GetGameClock().muPendingTicks); // the game clock does not keep them
}

TEST_F(GameFrameTest, AMultiplayerGameRunsEveryTickUntilTheSessionStopsAdvancing)
{
    // With the session advancing, the cap of two does not apply and all five ticks run. Once it
    // stops advancing, time still passes but no tick runs, and the frame stays ready to render.
    NetGame::ForceSessionStateForTests(true, true);
    EXPECT_EQ(5, frame(5 * kTick + 0.001));
    NetGame::ForceSessionStateForTests(true, false);
    EXPECT_EQ(0, frame(3 * kTick));
    EXPECT_TRUE(GameState::IsReadyForRender());
}

// One second is worth about thirty ticks. Unlike the capped case, the excess is not reported
// either: the frame time is a single tick.
TEST_F(GameFrameTest, ALongStallRunsOneTick)
{
    EXPECT_EQ(1, frame(1.0));
    EXPECT_NEAR(kTick, GameState::GetLastFrameTime(), 1e-6f);
    EXPECT_NEAR(kTick, mode.mfLastRunTime, 1e-6f);
}

TEST_F(GameFrameTest, TheTimeScaleShortensTicksAndEntersTheRunTimeTwice)
{
    ::Game::SetTimeScale(0.5f);
    // The scale changes the length of the ticks, not how many are due: two ticks of about 0.0167 s
    // each. The frame time is their sum, 0.0334 s, and the run time is halved once more to 0.0167
    // s.
    EXPECT_EQ(2, frame(2 * kTick + 0.001));
    ASSERT_EQ(2u, mode.mTickLengths.size());
    EXPECT_NEAR(0.5f * kTick, mode.mTickLengths[0], 1e-7f);
    EXPECT_NEAR(2 * 0.5f * kTick, GameState::GetLastFrameTime(), 1e-6f);
    EXPECT_NEAR(0.25f * 2 * kTick, GameState::GetLastRunTime(), 1e-6f); // a quarter of r x L
}

TEST_F(GameFrameTest, APausedGameRunsNoTicksButItsControlsUpdate)
{
    ::Game::SetPause(true);
    // Cleared beforehand so the check below can tell that a paused frame leaves the flag alone,
    // where a running frame would set it.
    GameState::SetReadyForRender(false);
    EXPECT_EQ(0, frame(0.1));
    EXPECT_EQ(1, controlsUpdates());
    EXPECT_EQ(1, mode.Count("GameRun"));
    EXPECT_FALSE(GameState::IsReadyForRender());
    EXPECT_NEAR(0.1f, GameState::GetElapsedFrameTime(), 1e-6f);
}

TEST_F(GameFrameTest, ALevelRequestIsCarriedOutAtTheStartOfTheNextFrame)
{
    QorvTest::FakeStreamLoader loader;
    GameState::SetGameMode(nullptr); // the flush deletes the level's game mode
    ::Game::SetPause(true);
    ::Game::PushSimPauseRequest();
    ::Game::RequestLoadLevel("A stream name well beyond the sixty-three characters a name may have.stream", nullptr,
                             false);
    EXPECT_FALSE(GameState::IsPaused()); // a full load unpauses at once
    EXPECT_TRUE(::Game::IsLevelQueuedForLoad());
    EXPECT_EQ(63u, std::string(GameState::GetCurrentStreamFilename()).size());
    // Registers the level under the name as cut to 63 characters, since that is the name the
    // loader will be asked for.
    loader.mLevels[GameState::GetCurrentStreamFilename()];
    testing::internal::CaptureStderr();
    frame(0.02);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(::Game::IsLevelQueuedForLoad());
    EXPECT_EQ(0u, GameState::GetPauseFlags());
    EXPECT_EQ(0u, GameState::GetSimPauseRequestCount());
    // The load made a new game mode, so ticks are counted on this object; the return value of
    // frame() still refers to the fixture's own mode.
    auto* loaded = static_cast<QorvTest::RecordingGameMode*>(GameState::GetGameMode());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(GameState::IsLevelPresent());
    EXPECT_EQ(0, loaded->Count("PreCollide")); // the load restarted the clock from now
    frame(0.02);
    EXPECT_EQ(1, loaded->Count("PreCollide"));
    ::Game::RequestLoadLevel("gone.stream", nullptr, false);
    testing::internal::CaptureStderr();
    frame(0.02); // the failed load flushes the game mode it would have had
    frame(0.02); // the last level that loaded comes back
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(GameState::IsLevelPresent());
    EXPECT_NE(GameState::GetGameMode(), nullptr);
    EXPECT_EQ(std::string(GameState::GetCurrentStreamFilename()), loader.mReads.back());
    ::Game::RequestLoadLevel("also-gone.stream", nullptr, false);
    ::Game::ClearFallbackLevel();
    testing::internal::CaptureStderr();
    // The fallback was cleared after the request, so the failed load has nothing to return to and
    // the game stays without a level.
    frame(0.02);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(GameState::IsLevelPresent());
    EXPECT_EQ(GameState::GetGameMode(), nullptr);
}
