/*
 * Runs the front end as a game mode: construction makes the object the current mode, and Init
 * gives it a view and a null camera, each in slot 0 and bound together. Pre-collide updates go on
 * to the update manager when there is one, and pausing or resuming the mode does the same to all
 * sound. Shutdown takes down what Init set up and may run twice, because the destructor calls it
 * too; each pointer is cleared once dealt with.
 */
#include "framework/shell/CGameModeShell.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/camera/CCameraNull.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/PlaceableClass.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"

#include <cstddef>

namespace {

void* createOb()
{
    return new CGameModeShell();
}

bool postStuff(void*)
{
    return true;
}

} // namespace

QORV_REGISTER_CLASS(CGameModeShell, createOb, postStuff)
QORV_REGISTER_PROPERTY_LIST(CGameModeShell)

CGameModeShell* CGameModeShell::spCurrent = nullptr;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CGameModeShell::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Menu", offsetof(CGameModeShell, mpMenu));
    // The front end's menu is the shell object that shows its pages.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Menu", "CShellObject");
}
#pragma GCC diagnostic pop

CGameModeShell::CGameModeShell()
{
    GameState::SetGameMode(this);
    spCurrent = this;
}

// The level flush deletes the mode without a Shutdown call: what it registered
// must not outlive it (a camera 0 left behind would answer for the next level's).
CGameModeShell::~CGameModeShell()
{
    // Called from a destructor, this reaches the Shutdown of this class and not an override, as
    // any derived part is already gone.
    Shutdown();
    if (spCurrent == this)
        spCurrent = nullptr;
    // If a newer mode has made itself current in the meantime, its registration stays.
    if (GameState::GetGameMode() == this)
        GameState::SetGameMode(nullptr);
}

bool CGameModeShell::Link()
{
    return false;
}

void CGameModeShell::Init()
{
    mpView = new CView();
    mpCamera = new CCameraNull();
    ViewManager::RegisterView(0, mpView);
    CameraManager::RegisterCamera(0, mpCamera);
    ViewManager::SetViewCamera(0, 0);
    // The hook runs last, so game code called from it finds view 0 with its camera.
    GameSpecific::OnShellInit();
}

void CGameModeShell::Shutdown()
{
    if (mpCamera)
    {
        // Slot 0 is released only while it still holds this camera; the camera itself is deleted
        // either way.
        if (CameraManager::GetCamera(0) == mpCamera)
            CameraManager::UnregisterCamera(0);
        delete mpCamera;
        mpCamera = nullptr;
    }
    // The game's flush may have taken view 0 already.
    if (mpView && ViewManager::GetView(0) == mpView)
    {
        ViewManager::UnregisterView(0);
        delete mpView;
    }
    // Cleared even when the view was not deleted here, so a second Shutdown has no stale pointer
    // to free.
    mpView = nullptr;
    if (spCurrent == this)
        spCurrent = nullptr;
}

void CGameModeShell::PreCollideUpdate(float dt)
{
    if (CUpdateManager* updates = GameState::GetUpdateManager())
        updates->PreCollideUpdate(dt);
}

void CGameModeShell::EnteringPauseMode()
{
    SoundManager::PauseAllSound();
}

void CGameModeShell::ExitingPauseMode()
{
    SoundManager::ResumeAllSound();
}
