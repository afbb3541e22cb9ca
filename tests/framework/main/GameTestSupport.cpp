/*
 * Holds the shared set-up of the Game tests. Start-up happens once and its trace is kept as text,
 * while ResetGameState brings the pausing, timing and level state back to a known point between
 * tests. GameFrameFixture ties the two together.
 */
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/system/CallTrace.h"
#include "engine/core/system/SystemTime.h"
#include "engine/core/system/TimeSync.h"
#include "framework/main/Game.h"
#include "framework/net/NetGame.h"
#include "framework/state/GameState.h"
#include "tests/support/StorageScratch.h"

#include <algorithm>

namespace QorvTest {

const SGameStartup& StartGameOnce()
{
    static SGameStartup sStartup;
    static bool sbStarted = false;
    if (sbStarted)
        return sStartup;
    // Set before the work starts, so a failed start-up is not tried again; later callers see
    // mbInitSucceeded as false.
    sbStarted = true;
    // Start-up brings the save storage up: keep it out of the user's data home.
    static StorageScratch sStorage;
    // Has to be read before InitSysCore and Init, which may create these objects.
    sStartup.mbServicesNullBefore =
        !GameState::GetUpdateManager() && !GameState::GetSystemPad() && !GameState::GetGameMode();
    Qorv::CallTrace::Enable(true);
    ::Game::InitSysCore(false);
    sStartup.mbInitSucceeded = ::Game::Init();
    sStartup.mSteps = TraceSteps();
    Qorv::CallTrace::Enable(false);
    return sStartup;
}

std::vector<std::string> TraceSteps()
{
    std::vector<std::string> steps;
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
    {
        std::string step = Qorv::CallTrace::Step(i);
        for (unsigned int a = 0; a < 2; ++a)
        {
            const int arg = Qorv::CallTrace::Arg(i, a);
            if (arg == Qorv::CallTrace::kNoArg)
                break;
            // Arguments 16 and 3 add "(16" and then ",3"; the bracket is closed below if there was
            // a first argument.
            step += (a == 0 ? "(" : ",") + std::to_string(arg);
        }
        if (Qorv::CallTrace::Arg(i, 0) != Qorv::CallTrace::kNoArg)
            step += ")";
        steps.push_back(step);
    }
    return steps;
}

int RecordingGameMode::Count(const char* call) const
{
    return static_cast<int>(std::count(mCalls.begin(), mCalls.end(), call));
}

void ResetGameState()
{
    // The mode belongs to a test or fixture, so the game must not keep its pointer after that is
    // gone.
    GameState::SetGameMode(nullptr);
    GameState::SetPauseFlags(0);
    GameState::SetSimPauseRequestCount(0);
    ::Game::ClearErrorPause();
    GameState::SetReadyForRender(false);
    ::Game::CancelLevelChangeRequest();
    ::Game::ForgetFailedLevels();
    GameState::SetTimeScale(1.0f);
    GameState::SetLastRunTime(0.0f);
    GameState::SetDriveStatusSource(nullptr);
    GameState::SetTimeSync(&GameState::GetGameClock());
    NetGame::ClearForcedSessionState();
    // A fresh object drops the old accumulators and pause flags; it then needs Init and StartClock
    // again.
    GameState::GetGameClock() = Qorv::TimeSync();
    GameState::GetGameClock().Init(0.0333667f, 8, false);
    GameState::GetGameClock().StartClock();
    Qorv::SystemTime::GetSystemTime(guLastSystemTime);
}

std::string DoLevelChange()
{
    // Google Test allows one stderr capture at a time, so it is ended by the matching call below
    // before returning.
    testing::internal::CaptureStderr();
    ::Game::_doLevelChange();
    return testing::internal::GetCapturedStderr();
}

void UnloadLevel()
{
    ::Game::RequestLoadLevel("none.stream", nullptr, false);
    DoLevelChange();
    ResetGameState();
    // ResetGameState leaves this flag alone, so it is cleared separately.
    GameState::SetLevelPresent(false);
}

void GameFrameFixture::SetUp()
{
    StartGameOnce();
    ResetGameState();
    // Comes after the reset, which sets the mode to null.
    GameState::SetGameMode(&mode);
}

} // namespace QorvTest
