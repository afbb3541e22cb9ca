// Game: the player's pause, the simulation pause and its request count, the
// time scale and the clock switch.
#include "framework/main/Game.h"

#include "engine/collision/PhysicsManager.h"
#include "engine/core/system/TimeSync.h"
#include "engine/gfx/device/Color.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/CSaveData.h"
#include "framework/net/NetGame.h"
#include "framework/render/RenderSys.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameClock.h"
#include "framework/state/GameState.h"
#include "framework/visual/FullscreenFade.h"

#include <algorithm>

// Passes the request to NetGame before the early return, so NetGame hears of it even when the
// local pause state already matches. Repeated calls then change neither the flags nor the clock,
// and the game mode gets each notice once per real change.
void Game::SetPause(bool pause)
{
    NetGame::SetPause(pause);
    if (pause == GameState::IsPaused())
        return;
    CGameMode* mode = GameState::GetGameMode();
    if (pause)
    {
        // Only the kPauseFlagPaused bit is touched, so other pause flags survive both branches.
        GameState::SetPauseFlags(GameState::GetPauseFlags() | GameState::kPauseFlagPaused);
        GameState::GetTimeSync()->PauseClock();
        if (mode)
            mode->EnteringPauseMode();
        return;
    }
    GameState::SetPauseFlags(GameState::GetPauseFlags() & ~GameState::kPauseFlagPaused);
    if (mode)
        mode->ExitingPauseMode();
    // The simulation pause is a separate reason to hold the clock, so ending the player's pause
    // while it is on leaves the clock alone.
    if (!GameState::IsSimPaused())
        GameState::GetTimeSync()->StartClock();
}

void Game::TogglePause()
{
    SetPause(!GameState::IsPaused());
}

void Game::SetSimPause(bool pause)
{
    GameClock::SetSimPause(pause);
}

void Game::PushSimPauseRequest()
{
    GameClock::PushSimPauseRequest();
}

void Game::PopSimPauseRequest()
{
    GameClock::PopSimPauseRequest();
}

void Game::SetTimeScale(float scale)
{
    GameState::SetTimeScale(scale);
    // The scale is capped at 1: 0.5 halves the physics poll step, while 2.0 keeps it at one full
    // physics frame length.
    PhysicsManager::SetPollTimeGranularity(std::min(scale, 1.0f) * GameSpecific::GetPhysicsFrameLength());
}

void Game::SetTimeSync(Qorv::TimeSync* clock)
{
    GameClock::SetTimeSync(clock);
}

void Game::SysUtilsActivationChange(bool active)
{
    GameState::SetSysUtilsActive(active);
    // The state is already stored here; only the fade is skipped during an autosave.
    if (CSaveData::IsAutosaving())
        return;
    const Qorv::Color colour(0, 0, 0, active ? 255 : 0);
    Qorv::FullscreenFade::Fade(colour, 1.0f, nullptr);
}

namespace {
bool sbAttended = false;
}

void Game::SetAttended(bool attended)
{
    sbAttended = attended;
}

bool Game::IsAttended()
{
    return sbAttended;
}

bool Game::IsWideScreen()
{
    return RenderSys::IsWideScreen();
}
