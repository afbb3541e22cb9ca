// The shared avatars as every room asks for them: the instance, the getters
// and the permissions. Making the avatars and changing the permissions stay
// with the vehicles.
#include "game/state/CSharedAvatarManager.h"

#include "framework/object/CGameObject.h"
#include "game/state/CInventoryManager.h"
#include "game/state/QexIni.h"

// The one instance behind the static accessors of the class; its handles and pointers are what the
// getters below test.
CSharedAvatarManager CSharedAvatarManager::sInstance;

void CSharedAvatarManager::SetUfoEnabled(bool enabled)
{
    g_QexIniData.muOtherEnableUFO = enabled ? 1u : 0u;
}

bool CSharedAvatarManager::IsUfoEnabled()
{
    return g_QexIniData.muOtherEnableUFO != 0;
}

void CSharedAvatarManager::SetAlwaysAllowUfo(bool allow)
{
    g_QexIniData.muCheatAlwaysAllowUFO = allow ? 1u : 0u;
}

void CSharedAvatarManager::SetAlwaysAllowGorbo(bool allow)
{
    g_QexIniData.muCheatAlwaysAllowGorbo = allow ? 1u : 0u;
}

// The cached pointer is handed out only while its handle still resolves to the object recorded
// with it. Once the handle resolves to something else the result is null, so a caller has to test
// it each time.
CGameOidUfo* CSharedAvatarManager::GetUfo() const
{
    return mpUfo && CGameObject::FromHandle(muUfoHandle) == mpUfoObject ? mpUfo : nullptr;
}

CGameOidGorbo* CSharedAvatarManager::GetGorbo() const
{
    return mpGorbo && CGameObject::FromHandle(muGorboHandle) == mpGorboObject ? mpGorbo : nullptr;
}

// Asks GetUfo() first, so a stale vehicle hides its avatar too, even while mpUfoAvatar is still
// set.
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
    // The cheat stands outside the parentheses and overrides both the flag and the unlock. The
    // inventory is asked only when the flag is set.
    return ((muFlags & kFlagSwitchToUfoAllowed) && CInventoryManager::Instance()->IsSaucerUnlocked()) ||
           g_QexIniData.muCheatAlwaysAllowUFO != 0;
}

bool CSharedAvatarManager::IsSwitchToGorboAllowed() const
{
    return ((muFlags & kFlagSwitchToGorboAllowed) && CInventoryManager::Instance()->IsGorboUnlocked()) ||
           g_QexIniData.muCheatAlwaysAllowGorbo != 0;
}
