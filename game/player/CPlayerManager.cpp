/*
 * Builds the player list from a count and a bit mask, makes the two cameras the players share, and
 * passes ticks, suspends and cutscene notices on to each player that exists. All state is static:
 * smapPlayerList owns the players, while smapLocalPlayerList points at the same objects by local
 * index. Init must run first and Shutdown last. Init nulls both lists without deleting, so a
 * second Init needs a Shutdown before it.
 */
#include "game/state/CPlayerManager.h"

#include "engine/core/math/Quat.h"
#include "engine/core/system/CallTrace.h"
#include "framework/camera/CCameraLocatable.h"
#include "framework/camera/CCameraLookat.h"
#include "framework/camera/CameraManager.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/visual/CRenderWorld.h"
#include "game/hud/CQEXHud.h"
#include "game/player/CHudAvatarReader.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CSharedAvatarManager.h"

namespace {

// A level may place objects under the shared cameras' locator names; the name
// then stays theirs, and the camera's own locator starts where they stand.
void startAtPlacedLocator(CLocator& locator, const char* name, bool withRotation)
{
    // Null without a registry, or when the level has placed nothing under this name.
    CNamedObject* placed =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
    auto* locatable = placed ? static_cast<CLocatable*>(placed->GetAs(&CLocatable::s_ClassInfo)) : nullptr;
    // The name may lead back to the camera's own locator, which has nothing to copy from itself.
    if (!locatable || locatable == static_cast<CLocatable*>(&locator))
        return;
    Qorv::Vector3 position;
    locatable->GetProvidedPos(position);
    if (withRotation)
    {
        Qorv::Quat rotation;
        locatable->GetProvidedRot(rotation);
        // Only the locatable camera asks for the rotation; the look-at camera's eye and target
        // take a position alone.
        locator.SetControlPosRot(position, rotation);
    }
    else
        locator.SetControlPos(position);
}

} // namespace

void CPlayerManager::Init(int numPlayers, unsigned int localMask)
{
    Qorv::CallTrace::Record("CPlayerManager::Init", numPlayers, static_cast<int>(localMask));
    for (CPlayer*& player : smapPlayerList)
        player = nullptr;
    for (CLocalPlayer*& player : smapLocalPlayerList)
        player = nullptr;
    // Clamped to 0..kMaxPlayers, so the loop below stays inside smapPlayerList. This counts every
    // slot, local or not.
    smiNumPlayers = numPlayers < 0 ? 0 : (numPlayers > kMaxPlayers ? kMaxPlayers : numPlayers);
    CSharedAvatarManager::Init();
    int locals = 0;
    for (int i = 0; i < smiNumPlayers; ++i)
    {
        // Only slots with their bit set in the mask get an object, and the rest stay null. With
        // two players and mask 2, slot 0 stays null and player 1 becomes local player 0.
        if (!(localMask & (1u << i)) || locals >= kMaxLocalPlayers)
            continue;
        auto* player = new CLocalPlayer();
        if (!player)
            continue;
        // The local index and both list entries are in place before the player's Init runs.
        player->SetLocalPlayerIndex(locals);
        smapPlayerList[i] = player;
        smapLocalPlayerList[locals++] = player;
        player->Init(i);
    }
    smiNumLocalPlayers = locals;
    _createSharedCameras();
    // The HUD gets its reader before Create, and Create needs the final local count.
    CQEXHud::SetReader(CHudAvatarReader::Instance());
    CQEXHud::Create(smiNumLocalPlayers);
}

// Each camera copies the placed object's pose before registering its own locator under the same
// name; afterwards that name could lead to the camera's own locator instead.
void CPlayerManager::_createSharedCameras()
{
    const float farPlane = CRenderWorld::GetGlobalFarPlane();
    spLocatableCamera = new CCameraLocatable();
    if (spLocatableCamera)
    {
        startAtPlacedLocator(spLocatableCamera->GetLocator(), "CameraPlayerLocatable", true);
        spLocatableCamera->RegisterLocator("CameraPlayerLocatable");
        spLocatableCamera->mData.mfFar = farPlane;
        CameraManager::RegisterCamera(kSharedLocatableCameraId, spLocatableCamera);
    }
    spLookatCamera = new CCameraLookat();
    if (spLookatCamera)
    {
        startAtPlacedLocator(spLookatCamera->GetEye(), "CameraPlayerLookat_CameraOb", false);
        startAtPlacedLocator(spLookatCamera->GetTarget(), "CameraPlayerLookat_LookatOb", false);
        spLookatCamera->RegisterLocators("CameraPlayerLookat_CameraOb", "CameraPlayerLookat_LookatOb");
        spLookatCamera->mData.mfFar = farPlane;
        CameraManager::RegisterCamera(kSharedLookatCameraId, spLookatCamera);
    }
}

// Each camera is unregistered before its delete, so CameraManager does not keep an id for a freed
// object. The null checks and resets allow a repeated call.
void CPlayerManager::_destroySharedCameras()
{
    if (spLocatableCamera)
    {
        CameraManager::UnregisterCamera(kSharedLocatableCameraId);
        delete spLocatableCamera;
        spLocatableCamera = nullptr;
    }
    if (spLookatCamera)
    {
        CameraManager::UnregisterCamera(kSharedLookatCameraId);
        delete spLookatCamera;
        spLookatCamera = nullptr;
    }
}

// The HUD goes first, while the players it shows still exist. The local list only borrows its
// pointers, so it is nulled before the owning list deletes the objects.
void CPlayerManager::Shutdown()
{
    Qorv::CallTrace::Record("CPlayerManager::Shutdown");
    CQEXHud::Shutdown();
    _destroySharedCameras();
    CSharedAvatarManager::Shutdown();
    for (CLocalPlayer*& player : smapLocalPlayerList)
        player = nullptr;
    smiNumLocalPlayers = 0;
    for (CPlayer*& player : smapPlayerList)
    {
        delete player;
        player = nullptr;
    }
    smiNumPlayers = 0;
}

// The requested mode goes to local player 0 alone; any further local player starts in
// kAvatarModeZeth. Call it after Init, since before that there is nobody to set.
void CPlayerManager::SetStartingAvatars(CPlayer::EAvatarMode mode)
{
    Qorv::CallTrace::Record("CPlayerManager::SetStartingAvatars", static_cast<int>(mode));
    for (int local = 0; local < smiNumLocalPlayers; ++local)
        if (CLocalPlayer* player = smapLocalPlayerList[local])
            player->SetAvatarMode(local == 0 ? mode : CPlayer::kAvatarModeZeth, nullptr, nullptr);
}

void CPlayerManager::SystemTickUpdate()
{
    Qorv::CallTrace::Record("CPlayerManager::SystemTickUpdate");
    // Slots of players that are not local hold null, so this loop and the ones below test each
    // entry.
    for (CPlayer* player : smapPlayerList)
        if (player)
            player->SystemTickUpdate();
}

void CPlayerManager::GameSimTickUpdate(float dt)
{
    Qorv::CallTrace::Record("CPlayerManager::GameSimTickUpdate");
    for (CPlayer* player : smapPlayerList)
        if (player)
            player->GameSimTickUpdate(dt);
}

void CPlayerManager::GameRunUpdate(float dt)
{
    Qorv::CallTrace::Record("CPlayerManager::GameRunUpdate");
    for (CPlayer* player : smapPlayerList)
        if (player)
            player->GameRunUpdate(dt);
}

void CPlayerManager::BeginSuspendGameplay()
{
    Qorv::CallTrace::Record("CPlayerManager::BeginSuspendGameplay");
    for (CPlayer* player : smapPlayerList)
        if (player)
            player->BeginSuspendGameplay();
}

void CPlayerManager::EndSuspendGameplay()
{
    Qorv::CallTrace::Record("CPlayerManager::EndSuspendGameplay");
    for (CPlayer* player : smapPlayerList)
        if (player)
            player->EndSuspendGameplay();
}

void CPlayerManager::BeginCutscene()
{
    Qorv::CallTrace::Record("CPlayerManager::BeginCutscene");
    for (CPlayer* player : smapPlayerList)
        if (player)
            player->BeginCutscene();
}

void CPlayerManager::EndCutscene()
{
    Qorv::CallTrace::Record("CPlayerManager::EndCutscene");
    for (CPlayer* player : smapPlayerList)
        if (player)
            player->EndCutscene();
}
