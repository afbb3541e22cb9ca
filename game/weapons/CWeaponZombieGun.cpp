/*
 * Fires on each update while the trigger flag is set, and ties the gun to one upgrade callback in
 * the inventory. Accepting a parameter block registers this gun as the callback's user, and the
 * destructor gives the registration back.
 */
#include "game/weapons/CWeaponZombieGun.h"

#include "game/actors/CGameOidLocalAvatar.h"
#include "game/weapons/CParamBlockWeaponZombieGun.h"

CWeaponZombieGun::~CWeaponZombieGun()
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    // Another gun may have registered since, and its callback must stay.
    if (inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
}

void CWeaponZombieGun::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short, void* user)
{
    auto* gun = static_cast<CWeaponZombieGun*>(user);
    if (gun && gun->mpOwner)
        if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(gun->mpOwner))
            zeth->OnWeaponUpgraded();
}

void CWeaponZombieGun::_update(float)
{
    if (muFlags & kFlagTriggerHeld)
        _fireProjectile();
}

void CWeaponZombieGun::_triggerRelease()
{
    CWeapon::_triggerRelease();
    muFlags &= ~(kFlagTriggerHeld | kFlagFiring);
}

bool CWeaponZombieGun::_setWeaponParams(const CParamBlockWeapon* params)
{
    // Cleared first, so a refused block leaves no tuning from the previous one.
    mpTuning = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    mpTuning = _tuningAs<CParamBlockWeaponZombieGun>(params);
    if (!mpTuning)
        return false;
    CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable, &CWeaponZombieGun::HandleUpgradeCallback,
                                                           this);
    return true;
}
