/*
 * Defines the storage behind GameState's accessors, and the game's own clock. The current-clock
 * pointer starts at that clock and may be switched, while GetGameClock keeps returning it, so a
 * caller can switch back.
 */
#include "framework/state/GameState.h"

#include "engine/core/system/TimeSync.h"

#include <cstdio>

namespace {

Qorv::TimeSync sGameClock;

} // namespace

Qorv::TimeSync* GameState::spTimeSync = &sGameClock;
float GameState::sfTimeScale = 1.0f;
float GameState::sfLastSimTime = Qorv::TimeSync::kGameTickLength;
float GameState::sfLastRunTime = 0.0f;
float GameState::sfElapsedFrameTime = 0.0f;
uint32_t GameState::suPauseFlags = 0;
uint32_t GameState::suSimPauseRequestCount = 0;
char GameState::sszStreamFile[64] = {};
bool GameState::sbLevelPresent = false;
CGameMode* GameState::spGameMode = nullptr;
CUpdateManager* GameState::spUpdateManager = nullptr;
Qorv::Controls::Controller* GameState::spPad = nullptr;
bool GameState::sbReadyForRender = false;
bool GameState::sbSysUtilsActive = false;
bool GameState::sbDiscMode = false;
GameState::DriveStatusSource GameState::spDriveStatusSource = nullptr;
bool GameState::sbExitRequested = false;

Qorv::TimeSync& GameState::GetGameClock()
{
    return sGameClock;
}

void GameState::SetCurrentStreamFilename(const char* name)
{
    // The getter hands out this very buffer, and snprintf must not read from the buffer it writes.
    if (name == sszStreamFile)
        return;
    // Keeps at most 63 characters and the terminator.
    std::snprintf(sszStreamFile, sizeof(sszStreamFile), "%s", name ? name : "");
}
