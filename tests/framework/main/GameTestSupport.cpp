#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/system/CallTrace.h"
#include "engine/core/system/SystemTime.h"
#include "engine/core/system/TimeSync.h"
#include "framework/main/Game.h"
#include "framework/net/NetGame.h"

#include <algorithm>

namespace QorvTest {

const SGameStartup& StartGameOnce()
{
    static SGameStartup sStartup;
    static bool sbStarted = false;
    if (sbStarted)
        return sStartup;
    sbStarted = true;
    sStartup.mbServicesNullBefore = !Game::GetUpdateManager() && !Game::GetSystemPad() && !Game::GetGameMode();
    Qorv::CallTrace::Enable(true);
    Game::InitSysCore(false);
    sStartup.mbInitSucceeded = Game::Init();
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
    Game::spGameMode = nullptr;
    Game::suPauseFlags = 0;
    Game::suSimPauseRequestCount = 0;
    Game::sbPausedDueToError = false;
    Game::sbPausedPriorToError = false;
    Game::sbReadyForRender = false;
    Game::seLevelChangeRequest = Game::kLevelChangeNone;
    Game::sfTimeScale = 1.0f;
    Game::sfLastRunTime = 0.0f;
    Game::spDriveStatusSource = nullptr;
    Game::spGameSimTimeSync = &Game::sTimeSync;
    NetGame::ClearForcedSessionState();
    Game::sTimeSync = Qorv::TimeSync();
    Game::sTimeSync.Init(0.0333667f, 8, false);
    Game::sTimeSync.StartClock();
    Qorv::SystemTime::GetSystemTime(guLastSystemTime);
}

std::string DoLevelChange()
{
    testing::internal::CaptureStderr();
    Game::_doLevelChange();
    return testing::internal::GetCapturedStderr();
}

void UnloadLevel()
{
    Game::RequestLoadLevel("none.stream", nullptr, false);
    DoLevelChange();
    ResetGameState();
    Game::sbLevelPresent = false;
}

void GameFrameFixture::SetUp()
{
    StartGameOnce();
    ResetGameState();
    Game::SetGameMode(&mode);
}

} // namespace QorvTest
