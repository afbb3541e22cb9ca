#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/system/TimeSync.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/view/FullscreenFade.h"
#include "engine/gfx/device/RenderContext.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

struct GamePauseTest : QorvTest::GameFrameFixture {
    const Qorv::TimeSync& gameClock() const { return Game::sTimeSync; }

    void frame()
    {
        clock.Advance(0.04);
        Game::Run();
    }
};

// Holds the render context on another thread, as the error screen does.
class ContextHolder {
public:
    ContextHolder()
    {
        std::promise<void> taken;
        auto takenFuture = taken.get_future();
        mThread = std::thread([this, &taken] {
            Qorv::RenderContext::smpCurrent->_acquire();
            taken.set_value();
            mRelease.get_future().wait();
            Qorv::RenderContext::smpCurrent->_release();
        });
        takenFuture.wait();
    }
    ~ContextHolder() { Release(); }
    void Release()
    {
        if (!mThread.joinable())
            return;
        mRelease.set_value();
        mThread.join();
    }

private:
    std::promise<void> mRelease;
    std::thread mThread;
};

int gDriveStatus = 0;
int driveStatus()
{
    return gDriveStatus;
}

} // namespace

TEST_F(GamePauseTest, TheClockStaysPausedUntilBothPausesEnd)
{
    Game::SetPause(true);
    Game::SetSimPause(true);
    Game::SetPause(false);
    EXPECT_TRUE(gameClock().mbPaused);
    clock.Advance(3.0);
    Game::sTimeSync.mfSimAccumulator = 0.02f;
    Game::SetSimPause(false);
    EXPECT_FALSE(gameClock().mbPaused);
    EXPECT_TRUE(gameClock().mbRunning);
    EXPECT_EQ(0.0f, gameClock().mfSimAccumulator); // restarted from now
    EXPECT_EQ(clock.Ticks(), gameClock().mReferenceTime.Ticks());
    const std::vector<std::string> expected = {"EnteringPause", "EnteringSimPause", "ExitingPause",
                                               "ExitingSimPause"};
    EXPECT_EQ(expected, mode.mCalls);
}

TEST_F(GamePauseTest, RepeatingAPauseStateChangesNothing)
{
    Game::SetPause(false);
    Game::SetSimPause(false);
    EXPECT_TRUE(mode.mCalls.empty());
    Game::TogglePause();
    Game::SetPause(true);
    EXPECT_EQ(1, mode.Count("EnteringPause"));
    Game::TogglePause();
    EXPECT_FALSE(Game::IsPaused());
}

TEST_F(GamePauseTest, TheSimulationRunsAgainOnlyWhenTheLastRequestPops)
{
    Game::PopSimPauseRequest(); // nothing outstanding: no effect
    EXPECT_EQ(0u, Game::suSimPauseRequestCount);
    EXPECT_TRUE(mode.mCalls.empty());
    Game::PushSimPauseRequest();
    Game::PushSimPauseRequest();
    Game::PopSimPauseRequest();
    EXPECT_TRUE(Game::IsSimPaused());
    Game::PopSimPauseRequest();
    EXPECT_FALSE(Game::IsSimPaused());
    EXPECT_EQ(1, mode.Count("EnteringSimPause"));
    EXPECT_EQ(1, mode.Count("ExitingSimPause"));
}

TEST_F(GamePauseTest, AHeldRenderContextPausesOnceUntilTheDiscIsReadable)
{
    Game::spDriveStatusSource = driveStatus;
    gDriveStatus = 0;
    {
        ContextHolder holder;
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(1, mode.Count("EnteringPause"));
        EXPECT_TRUE(Game::IsPausedDueToError());
        EXPECT_TRUE(Game::IsPaused());
        gDriveStatus = 1; // no disc
    }
    frame();
    EXPECT_TRUE(Game::IsPausedDueToError());
    EXPECT_TRUE(Game::IsPaused());
    gDriveStatus = 0;
    frame();
    EXPECT_FALSE(Game::IsPausedDueToError());
    EXPECT_FALSE(Game::IsPaused());
    EXPECT_EQ(1, mode.Count("ExitingPause"));
}

TEST_F(GamePauseTest, AGamePausedBeforeTheErrorStaysPausedAfterIt)
{
    Game::SetPause(true);
    {
        ContextHolder holder;
        frame();
        EXPECT_TRUE(Game::IsPausedDueToError());
    }
    frame();
    EXPECT_FALSE(Game::IsPausedDueToError());
    EXPECT_TRUE(Game::IsPaused());
    EXPECT_EQ(0, mode.Count("ExitingPause"));
}

TEST_F(GamePauseTest, SwitchingClocksCarriesThePauseState)
{
    Qorv::TimeSync netClock;
    netClock.Init(0.0333667f, 8, true);
    netClock.StartClock();
    Game::SetSimPause(true);
    Game::SetTimeSync(&netClock);
    EXPECT_TRUE(netClock.mbPaused);
    EXPECT_EQ(&netClock, Game::GetTimeSync());
    Game::SetSimPause(false);
    netClock.mfRunAccumulator = 0.5f;
    Game::SetTimeSync(&Game::sTimeSync);
    EXPECT_FALSE(Game::sTimeSync.mbPaused);
    EXPECT_EQ(0.0f, Game::sTimeSync.mfRunAccumulator);
}

TEST_F(GamePauseTest, SystemUtilitiesFadeTheScreenUnlessAutosaving)
{
    Game::SysUtilsActivationChange(true);
    EXPECT_TRUE(Game::SysUtilsActive());
    EXPECT_EQ(Qorv::Color(0, 0, 0, 255), Qorv::FullscreenFade::GetTargetColor());
    Game::SysUtilsActivationChange(false);
    EXPECT_EQ(Qorv::Color(0, 0, 0, 0), Qorv::FullscreenFade::GetTargetColor());
    CSaveData::sbAutosaving = true;
    Game::SysUtilsActivationChange(true);
    CSaveData::sbAutosaving = false;
    EXPECT_TRUE(Game::SysUtilsActive());
    EXPECT_EQ(Qorv::Color(0, 0, 0, 0), Qorv::FullscreenFade::GetTargetColor());
}
