// Game: the player's pause, the simulation pause and its request count, the
// time scale and the clock switch.
#include "framework/main/Game.h"

#include "engine/collision/PhysicsManager.h"
#include "engine/core/system/TimeSync.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/view/FullscreenFade.h"
#include "engine/gfx/device/RenderSys.h"
#include "framework/main/CGameMode.h"
#include "framework/main/CSaveData.h"
#include "framework/net/NetGame.h"
#include "framework/hooks/GameSpecific.h"

#include <algorithm>
#include <cassert>

void Game::SetPause(bool pause)
{
    NetGame::SetPause(pause);
    if (pause == IsPaused())
        return;
    if (pause)
    {
        suPauseFlags |= kPauseFlagPaused;
        spGameSimTimeSync->PauseClock();
        if (spGameMode)
            spGameMode->EnteringPauseMode();
        return;
    }
    suPauseFlags &= ~kPauseFlagPaused;
    if (spGameMode)
        spGameMode->ExitingPauseMode();
    if (!IsSimPaused())
        spGameSimTimeSync->StartClock();
}

void Game::TogglePause()
{
    SetPause(!IsPaused());
}

void Game::SetSimPause(bool pause)
{
    if (pause == IsSimPaused())
        return;
    if (pause)
    {
        suPauseFlags |= kPauseFlagSimPaused;
        if (!IsPaused())
            spGameSimTimeSync->PauseClock();
        if (spGameMode)
            spGameMode->EnteringSimPauseMode();
        return;
    }
    suPauseFlags &= ~kPauseFlagSimPaused;
    if (!IsPaused())
        spGameSimTimeSync->StartClock();
    if (spGameMode)
        spGameMode->ExitingSimPauseMode();
}

void Game::PushSimPauseRequest()
{
    ++suSimPauseRequestCount;
    if (suSimPauseRequestCount != 0)
        SetSimPause(true);
}

void Game::PopSimPauseRequest()
{
    if (suSimPauseRequestCount == 0)
        return;
    if (--suSimPauseRequestCount == 0)
        SetSimPause(false);
}

void Game::SetTimeScale(float scale)
{
    sfTimeScale = scale;
    PhysicsManager::SetPollTimeGranularity(std::min(scale, 1.0f) * GameSpecific::GetPhysicsFrameLength());
}

void Game::SetTimeSync(Qorv::TimeSync* clock)
{
    assert(clock);
    if (suPauseFlags & (kPauseFlagPaused | kPauseFlagSimPaused))
        clock->PauseClock();
    else
        clock->ResumeClock();
    spGameSimTimeSync = clock;
}

void Game::SysUtilsActivationChange(bool active)
{
    sbSysUtilsActive = active;
    if (CSaveData::IsAutosaving())
        return;
    const Qorv::Color colour(0, 0, 0, active ? 255 : 0);
    Qorv::FullscreenFade::Fade(colour, 1.0f, nullptr);
}

bool Game::IsWideScreen()
{
    return RenderSys::GetScreenAspectRatio() > 1.5f;
}
