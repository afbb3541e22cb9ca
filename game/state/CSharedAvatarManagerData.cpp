// The shared avatars as every room asks for them: the instance, the getters
// and the permissions. Making the avatars and changing the permissions stay
// with the vehicles.
#include "game/state/CSharedAvatarManager.h"

#include "framework/object/CGameObject.h"
#include "game/state/CInventoryManager.h"

CSharedAvatarManager CSharedAvatarManager::sInstance;
bool CSharedAvatarManager::sbUfoEnabled = true;
bool CSharedAvatarManager::sbAlwaysAllowUfo = false;
bool CSharedAvatarManager::sbAlwaysAllowGorbo = false;

CGameOidUfo* CSharedAvatarManager::GetUfo() const
{
    return mpUfo && CGameObject::FromHandle(muUfoHandle) == mpUfoObject ? mpUfo : nullptr;
}

CGameOidGorbo* CSharedAvatarManager::GetGorbo() const
{
    return mpGorbo && CGameObject::FromHandle(muGorboHandle) == mpGorboObject ? mpGorbo : nullptr;
}

CGameOidLocalAvatar* CSharedAvatarManager::GetUfoAvatar() const
{
    return GetUfo() ? mpUfoAvatar : nullptr;
}

CGameOidLocalAvatar* CSharedAvatarManager::GetGorboAvatar() const
{
    return GetGorbo() ? mpGorboAvatar : nullptr;
}

bool CSharedAvatarManager::IsSwitchToUfoAllowed() const
{
    return ((muFlags & kFlagSwitchToUfoAllowed) && CInventoryManager::Instance()->IsSaucerUnlocked()) ||
           sbAlwaysAllowUfo;
}

bool CSharedAvatarManager::IsSwitchToGorboAllowed() const
{
    return ((muFlags & kFlagSwitchToGorboAllowed) && CInventoryManager::Instance()->IsGorboUnlocked()) ||
           sbAlwaysAllowGorbo;
}
