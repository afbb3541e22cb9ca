// Game: level-change requests. The request is carried out at the start of the
// next frame, before the simulation.
#include "framework/Game.h"

#include "engine/core/SystemTime.h"
#include "engine/core/TimeSync.h"
#include "engine/core/VibrationDevice.h"
#include "engine/sound/SoundManager.h"
#include "framework/CGameObject.h"
#include "framework/CLoadingScreen.h"
#include "framework/EventRegistry.h"
#include "game/world/GameSpecific.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned int kGameTicksPerFrameMax = 8;

} // namespace

void Game::RequestLoadLevel(const char* streamName, const char* loadingScreen, bool multiplayer)
{
    SetPause(false);
    std::strncpy(sszStreamFile, streamName ? streamName : "", sizeof(sszStreamFile) - 1);
    sszStreamFile[sizeof(sszStreamFile) - 1] = '\0';
    seLevelChangeRequest = kLevelChangeFull;
    sbLevelChangeRequestMultiplayer = multiplayer;
    SoundManager::PauseAllSound();
    CLoadingScreen::SetFileName(loadingScreen);
}

void Game::RequestReloadInstances(bool multiplayer)
{
    if (IsPaused())
        TogglePause();
    sbLevelChangeRequestMultiplayer = multiplayer;
    seLevelChangeRequest = kLevelChangeInstances;
}

void Game::_doLevelChange()
{
    if (seLevelChangeRequest == kLevelChangeNone)
        return;
    const bool full = seLevelChangeRequest != kLevelChangeInstances;
    _flushLevel(full);
    _doLoadLevel(full);
    seLevelChangeRequest = kLevelChangeNone;
}

// Level streams are not read yet: a flush destroys the framework's objects and
// the event registrations and resets the pausing state.
void Game::_flushLevel(bool)
{
    Qorv::Controls::vibration_clear();
    Qorv::DisableEventSending(); // objects being destroyed announce to nobody
    CGameObject::LockDestructList(true);
    CGameObject::PurgeAllManagedObjects();
    Qorv::FlushEvents();
    Qorv::EnableEventSending();
    CGameObject::LockDestructList(false);
    sbLevelPresent = false;
    suPauseFlags = 0;
    suSimPauseRequestCount = 0;
    sbReadyForRender = false;
}

// Level streams are not read yet: a load only restarts the simulation clock.
void Game::_doLoadLevel(bool full)
{
    std::fprintf(stderr, "Game: level loading is not built yet; \"%s\" is not loaded (%s)\n", sszStreamFile,
                 full ? "full load" : "instance reload");
    CGameObject::LockEnableDisable(true);
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    sTimeSync.Init(GameSpecific::GetGameFrameLength(), kGameTicksPerFrameMax, false);
    sTimeSync.Reset();
    // Nothing else starts the clock after a load, and a stopped clock gives no
    // run time, so nothing would ever be drawn.
    sTimeSync.StartClock();
    Qorv::SystemTime::GetSystemTime(guLastSystemTime);
    CGameObject::MaintainDefferedLists();
}
