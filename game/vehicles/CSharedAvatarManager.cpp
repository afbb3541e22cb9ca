/*
 * Holds one UFO and one Gorbo avatar in a single static manager, each either made here and owned,
 * or handed in through a setter and only tracked. Init resets the switch permissions and makes
 * what is lacking, and Shutdown drops what was made. Both, like the setters, go through one store
 * helper, so that an avatar's pointers, handle and ownership flag change together. The permission
 * setters share a path that also refreshes the minimap.
 */
#include "game/state/CSharedAvatarManager.h"

#include "engine/core/system/CallTrace.h"
#include "framework/object/CObjectRegistry.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "platform/Log.h"

namespace {

// A run-time object under its level name: initialised, registered, enabled.
template <class T>
T* sharedAvatarMake(const char* name)
{
    T* avatar = new T();
    if (!avatar)
        return nullptr;
    avatar->Init();
    avatar->SetName(name);
    // Without a current registry the avatar is still made and enabled, just not registered.
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->AddObject(avatar);
    avatar->Enable();
    return avatar;
}

// The object while it still lives under the handle taken when it was stored.
template <class T>
T* sharedAvatarLive(T* avatar, uint32_t handle)
{
    // The stored pointer is only compared with what the handle finds, so an avatar destroyed
    // elsewhere gives null instead of a dangling pointer.
    return avatar && CGameObject::FromHandle(handle) == static_cast<CGameObject*>(avatar) ? avatar : nullptr;
}

// Stores the avatar; a made one it replaces is destroyed.
template <class T>
void sharedAvatarStore(T*& slot, CGameObject*& object, CGameOidLocalAvatar*& base, uint32_t& handle, bool& owned,
                       T* avatar, bool ownsNew)
{
    // Must run before the slot and handle are overwritten below, as it reads both.
    T* previous = sharedAvatarLive(slot, handle);
    // Storing the same avatar again must not destroy it; only its ownership flag is set anew.
    if (owned && previous && previous != avatar)
        CGameObject::DestroyObject(previous);
    slot = avatar;
    object = avatar;
    base = avatar;
    handle = avatar ? avatar->GetHandle() : 0;
    owned = avatar && ownsNew;
}

} // namespace

void CSharedAvatarManager::Init()
{
    Qorv::CallTrace::Record("CSharedAvatarManager::Init");
    CSharedAvatarManager& manager = sInstance;
    // Written directly rather than through _setFlag, so no minimap refresh happens here.
    manager.muFlags = kFlagSwitchToUfoAllowed | kFlagSwitchToGorboAllowed;
    // A repeated Init makes them afresh; registered ones stay.
    if (manager.mbOwnsUfo)
        manager.SetUfo(nullptr);
    if (manager.mbOwnsGorbo)
        manager.SetGorbo(nullptr);
    // The final true marks the avatar as owned, which SetUfo never does.
    if (IsUfoEnabled() && !manager.GetUfo())
        sharedAvatarStore(manager.mpUfo, manager.mpUfoObject, manager.mpUfoAvatar, manager.muUfoHandle,
                          manager.mbOwnsUfo, sharedAvatarMake<CGameOidUfo>("UFO"), true);
    if (!manager.GetGorbo())
        sharedAvatarStore(manager.mpGorbo, manager.mpGorboObject, manager.mpGorboAvatar, manager.muGorboHandle,
                          manager.mbOwnsGorbo, sharedAvatarMake<CGameOidGorbo>("Gorbo"), true);

    const bool ufo = manager.GetUfo() != nullptr;
    const bool gorbo = manager.GetGorbo() != nullptr;
    if (ufo || gorbo)
        Qorv::Log::Debug("Players", "shared avatars %s", ufo && gorbo ? "UFO and Gorbo" : (ufo ? "UFO" : "Gorbo"));
}

void CSharedAvatarManager::Shutdown()
{
    Qorv::CallTrace::Record("CSharedAvatarManager::Shutdown");
    CSharedAvatarManager& manager = sInstance;
    // An avatar that was handed in keeps its slot.
    if (manager.mbOwnsUfo)
        manager.SetUfo(nullptr);
    if (manager.mbOwnsGorbo)
        manager.SetGorbo(nullptr);
}

void CSharedAvatarManager::SetUfo(CGameOidUfo* ufo)
{
    sharedAvatarStore(mpUfo, mpUfoObject, mpUfoAvatar, muUfoHandle, mbOwnsUfo, ufo, false);
}

void CSharedAvatarManager::SetGorbo(CGameOidGorbo* gorbo)
{
    sharedAvatarStore(mpGorbo, mpGorboObject, mpGorboAvatar, muGorboHandle, mbOwnsGorbo, gorbo, false);
}

void CSharedAvatarManager::SetSwitchToUfoAllowed(bool allowed)
{
    _setFlag(kFlagSwitchToUfoAllowed, allowed);
}

void CSharedAvatarManager::SetSwitchToGorboAllowed(bool allowed)
{
    _setFlag(kFlagSwitchToGorboAllowed, allowed);
}

void CSharedAvatarManager::_setFlag(uint8_t flag, bool allowed)
{
    // With muFlags 3 and flag 2, disallowing gives 3 & ~2 = 1, leaving the other permission alone.
    // The write precedes the refresh, which runs even if nothing changed.
    muFlags = static_cast<uint8_t>(allowed ? muFlags | flag : muFlags & ~flag);
    // Only a one-player game's minimap follows the permissions.
    if (CPlayerManager::smiNumPlayers != 1)
        return;
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    if (CGameOidLocalAvatar* avatar = player ? player->GetLocalAvatar() : nullptr)
        avatar->RefreshMinimap();
}
