/*
 * Checks how pausing through Game reaches the game clock, the recorded game mode and the screen
 * fade. Two pauses, the plain one and the simulation one, are set separately, and the clock runs
 * again once both are off. The tests call Game directly or run whole frames, then read GameState
 * and the order of calls in mode.mCalls. The fixture resets the shared game state around each
 * test, because the started game lives for the whole process.
 */
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/system/TimeSync.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "framework/visual/FullscreenFade.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

struct GamePauseTest : QorvTest::GameFrameFixture
{
    const Qorv::TimeSync& gameClock() const { return GameState::GetGameClock(); }

    void frame()
    {
        // 0.04 s is longer than the 0.0333667 s tick that ResetGameState gives the game clock, so
        // a frame has more than one tick of time to work with.
        clock.Advance(0.04);
        ::Game::Run();
    }
};

// Holds the render context on another thread, as the error screen does.
class ContextHolder
{
public:
    ContextHolder()
    {
        std::promise<void> taken;
        auto takenFuture = taken.get_future();
        mThread = std::thread([this, &taken] {
            // Acquire and release both happen on this thread, so the context is held by a thread
            // other than the one that runs the frames.
            Qorv::RenderContext::smpCurrent.load()->_acquire();
            taken.set_value();
            mRelease.get_future().wait();
            Qorv::RenderContext::smpCurrent.load()->_release();
        });
        // Returns once the context is really taken; otherwise the first frame could run before the
        // thread got hold of it.
        takenFuture.wait();
    }
    ~ContextHolder() { Release(); }
    void Release()
    {
        // After an explicit Release the thread is no longer joinable, so the destructor's call
        // does nothing. A second set_value on the same promise would throw.
        if (!mThread.joinable())
            return;
        mRelease.set_value();
        // Joining waits for the release itself, so a frame run after the holder's scope finds the
        // context free.
        mThread.join();
    }

private:
    std::promise<void> mRelease;
    std::thread mThread;
};

// Global because the drive status source is a plain function pointer, which can carry no state of
// its own.
int gDriveStatus = 0;
int driveStatus()
{
    return gDriveStatus;
}

} // namespace

TEST_F(GamePauseTest, TheClockStaysPausedUntilBothPausesEnd)
{
    ::Game::SetPause(true);
    ::Game::SetSimPause(true);
    ::Game::SetPause(false);
    // The simulation pause is still on, so ending the plain pause must not restart the clock.
    EXPECT_TRUE(gameClock().mbPaused);
    // Three seconds pass and 0.02 s is left in the accumulator, so a clock that merely resumed
    // would show up below.
    clock.Advance(3.0);
    GameState::GetGameClock().mfSimAccumulator = 0.02f;
    ::Game::SetSimPause(false);
    EXPECT_FALSE(gameClock().mbPaused);
    EXPECT_TRUE(gameClock().mbRunning);
    EXPECT_EQ(0.0f, gameClock().mfSimAccumulator); // restarted from now
    // The reference time is the present one, so the three paused seconds are not played back.
    EXPECT_EQ(clock.Ticks(), gameClock().mReferenceTime.Ticks());
    const std::vector<std::string> expected = {"EnteringPause", "EnteringSimPause", "ExitingPause", "ExitingSimPause"};
    EXPECT_EQ(expected, mode.mCalls);
}

TEST_F(GamePauseTest, RepeatingAPauseStateChangesNothing)
{
    ::Game::SetPause(false);
    ::Game::SetSimPause(false);
    // Both pauses were already off, so the mode hears nothing.
    EXPECT_TRUE(mode.mCalls.empty());
    ::Game::TogglePause();
    ::Game::SetPause(true);
    // The toggle entered the pause; setting it again adds no second call.
    EXPECT_EQ(1, mode.Count("EnteringPause"));
    ::Game::TogglePause();
    EXPECT_FALSE(GameState::IsPaused());
}

TEST_F(GamePauseTest, TheSimulationRunsAgainOnlyWhenTheLastRequestPops)
{
    ::Game::PopSimPauseRequest(); // nothing outstanding: no effect
    // The count is unsigned: popping at zero has to leave it at 0 and not wrap round.
    EXPECT_EQ(0u, GameState::GetSimPauseRequestCount());
    EXPECT_TRUE(mode.mCalls.empty());
    ::Game::PushSimPauseRequest();
    ::Game::PushSimPauseRequest();
    ::Game::PopSimPauseRequest();
    // Two pushes and one pop leave one request outstanding.
    EXPECT_TRUE(GameState::IsSimPaused());
    ::Game::PopSimPauseRequest();
    EXPECT_FALSE(GameState::IsSimPaused());
    EXPECT_EQ(1, mode.Count("EnteringSimPause"));
    EXPECT_EQ(1, mode.Count("ExitingSimPause"));
}

TEST_F(GamePauseTest, AHeldRenderContextPausesOnceUntilTheDiscIsReadable)
{
    GameState::SetDriveStatusSource(driveStatus);
    gDriveStatus = 0;
    {
        ContextHolder holder;
        for (int i = 0; i < 3; ++i)
            frame();
        // Three frames met the held context, but the pause is entered once.
        EXPECT_EQ(1, mode.Count("EnteringPause"));
        EXPECT_TRUE(::Game::IsPausedDueToError());
        EXPECT_TRUE(GameState::IsPaused());
        // Set while the context is still held, so the next frame finds the context free and the
        // disc still unreadable. That alone keeps the error pause on.
        gDriveStatus = 1; // no disc
    }
    frame();
    EXPECT_TRUE(::Game::IsPausedDueToError());
    EXPECT_TRUE(GameState::IsPaused());
    gDriveStatus = 0;
    frame();
    EXPECT_FALSE(::Game::IsPausedDueToError());
    EXPECT_FALSE(GameState::IsPaused());
    EXPECT_EQ(1, mode.Count("ExitingPause"));
}

TEST_F(GamePauseTest, AGamePausedBeforeTheErrorStaysPausedAfterIt)
{
    ::Game::SetPause(true);
    {
        ContextHolder holder;
        frame();
        EXPECT_TRUE(::Game::IsPausedDueToError());
    }
    frame();
    EXPECT_FALSE(::Game::IsPausedDueToError());
    EXPECT_TRUE(GameState::IsPaused());
    // The pause was there before the error, so the end of the error clears its own flag and leaves
    // the mode without an exit call.
    EXPECT_EQ(0, mode.Count("ExitingPause"));
}

TEST_F(GamePauseTest, SwitchingClocksCarriesThePauseState)
{
    Qorv::TimeSync netClock;
    netClock.Init(0.0333667f, 8, true);
    netClock.StartClock();
    ::Game::SetSimPause(true);
    ::Game::SetTimeSync(&netClock);
    // The new clock was running; it takes over the simulation pause that was set on the old one.
    EXPECT_TRUE(netClock.mbPaused);
    EXPECT_EQ(&netClock, GameState::GetTimeSync());
    ::Game::SetSimPause(false);
    // The leftover 0.5 s belongs to netClock and must not appear in the game clock. GameState
    // holds the address of this local until the switch back.
    netClock.mfRunAccumulator = 0.5f;
    ::Game::SetTimeSync(&GameState::GetGameClock());
    EXPECT_FALSE(GameState::GetGameClock().mbPaused);
    EXPECT_EQ(0.0f, GameState::GetGameClock().mfRunAccumulator);
}

TEST_F(GamePauseTest, SystemUtilitiesFadeTheScreenUnlessAutosaving)
{
    ::Game::SysUtilsActivationChange(true);
    EXPECT_TRUE(GameState::SysUtilsActive());
    EXPECT_EQ(Qorv::Color(0, 0, 0, 255), Qorv::FullscreenFade::GetTargetColor());
    ::Game::SysUtilsActivationChange(false);
    EXPECT_EQ(Qorv::Color(0, 0, 0, 0), Qorv::FullscreenFade::GetTargetColor());
    CSaveData::sbAutosaving = true;
    ::Game::SysUtilsActivationChange(true);
    // ResetGameState does not touch this flag, so it is cleared here. The activation is still
    // recorded below, but the fade target stays transparent.
    CSaveData::sbAutosaving = false;
    EXPECT_TRUE(GameState::SysUtilsActive());
    EXPECT_EQ(Qorv::Color(0, 0, 0, 0), Qorv::FullscreenFade::GetTargetColor());
}
