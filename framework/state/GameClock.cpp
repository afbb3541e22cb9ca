/*
 * Keeps three things in step when the simulation pauses or runs: the sim-paused flag in GameState,
 * the current clock and the game mode. The request functions count holders and go through
 * SetSimPause, which returns early when the flag already matches.
 */
#include "framework/state/GameClock.h"

#include "engine/core/system/TimeSync.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"

#include <cassert>
#include <cstdint>

void GameClock::SetSimPause(bool pause)
{
    if (pause == GameState::IsSimPaused())
        return;
    CGameMode* mode = GameState::GetGameMode();
    if (pause)
    {
        GameState::SetPauseFlags(GameState::GetPauseFlags() | GameState::kPauseFlagSimPaused);
        if (!GameState::IsPaused())
            GameState::GetTimeSync()->PauseClock();
        if (mode)
            mode->EnteringSimPauseMode();
        return;
    }
    GameState::SetPauseFlags(GameState::GetPauseFlags() & ~GameState::kPauseFlagSimPaused);
    // While the player's pause is set the clock is left as it is, so ending the simulation pause
    // cannot start it early.
    if (!GameState::IsPaused())
        GameState::GetTimeSync()->StartClock();
    if (mode)
        mode->ExitingSimPauseMode();
}

void GameClock::PushSimPauseRequest()
{
    const uint32_t requests = GameState::GetSimPauseRequestCount() + 1;
    GameState::SetSimPauseRequestCount(requests);
    if (requests != 0)
        SetSimPause(true);
}

void GameClock::PopSimPauseRequest()
{
    const uint32_t requests = GameState::GetSimPauseRequestCount();
    if (requests == 0)
        return;
    GameState::SetSimPauseRequestCount(requests - 1);
    // Two pushes and two pops take the count through 1, 2, 1, 0; the pop that finds 1 restarts the
    // simulation.
    if (requests == 1)
        SetSimPause(false);
}

void GameClock::SetTimeSync(Qorv::TimeSync* clock)
{
    assert(clock);
    if (GameState::GetPauseFlags() & (GameState::kPauseFlagPaused | GameState::kPauseFlagSimPaused))
        clock->PauseClock();
    else
        clock->ResumeClock();
    GameState::SetTimeSync(clock);
}
