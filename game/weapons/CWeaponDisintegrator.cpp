#include "game/weapons/CWeaponDisintegrator.h"

#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/weapons/CParamBlockWeaponDisintegrator.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponDisintegrator)
QORV_DEFINE_GETAS(CWeaponDisintegrator, CWeapon)

CWeaponDisintegrator::~CWeaponDisintegrator()
{
    // Two aliens each hold a gun and the later registration wins: leave another gun's in place.
    CInventoryManager* inventory = CInventoryManager::Instance();
    if (inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
}

unsigned int CWeaponDisintegrator::_level(unsigned short set)
{
    return CInventoryManager::Instance()->GetUpgradeLevel(kUpgradeable, set);
}

void CWeaponDisintegrator::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short set, void* user)
{
    auto* gun = static_cast<CWeaponDisintegrator*>(user);
    if (!gun)
        return;
    if (set == kUpgradeSetAmmo)
        gun->muAmmoCount = gun->_getMaxAmmo();
    if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(gun->mpOwner))
        zeth->OnWeaponUpgraded();
}

void CWeaponDisintegrator::_update(float)
{
    if (muFlags & kFlagTriggerHeld)
        _fireProjectile();
}

void CWeaponDisintegrator::_triggerRelease()
{
    CWeapon::_triggerRelease();
    muFlags &= ~(kFlagTriggerHeld | kFlagFiring);
}

CParamBlockSimpleProjectileFX* CWeaponDisintegrator::_getProjectileEffectsParams()
{
    if (mpTuning)
        if (CParamBlockSimpleProjectileFX* fx = mpTuning->GetProjectileFX(_level(kUpgradeSetDamage)))
            return fx;
    return CWeapon::_getProjectileEffectsParams();
}

uint32_t CWeaponDisintegrator::_getMaxAmmo()
{
    return mpTuning ? mpTuning->GetMaxAmmo(_level(kUpgradeSetAmmo)) : CWeapon::_getMaxAmmo();
}

bool CWeaponDisintegrator::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpTuning = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    // GetAs is not const; the block is only read.
    mpTuning = _tuningAs<CParamBlockWeaponDisintegrator>(params);
    if (!mpTuning)
        return false;
    CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable, &CWeaponDisintegrator::HandleUpgradeCallback,
                                                           this);
    return true;
}

void CWeaponDisintegrator::_doFireEffects(const Qorv::Vector3& pos)
{
    if (!mpTuning)
        return CWeapon::_doFireEffects(pos);
    DoFireEffects(mpTuning->GetFireSound(_level(kUpgradeSetDamage)),
                  ObjectReferenceAs<CEffectArchetype>(mpTuning->mpMuzzleFlashEffect), pos);
}

void CWeaponDisintegrator::_initProjectile(CSimpleProjectile* projectile)
{
    if (projectile && mpTuning)
        projectile->SetDamage(mpTuning->GetDamage(_level(kUpgradeSetDamage)));
}
