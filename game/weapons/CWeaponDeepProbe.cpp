#include "game/weapons/CWeaponDeepProbe.h"

#include "engine/core/math/Random.h"
#include "framework/object/ObjectReference.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/pickups/CPickupBrain.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/weapons/CParamBlockWeaponDeepProbe.h"
#include "game/weapons/projectiles/CProjectileDeepProbe.h"

CWeaponDeepProbe::~CWeaponDeepProbe()
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    if (inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
    if (mpTuning && CPickupBrain::GetAutoCollectParams() == &mpTuning->GetAutoCollectParams())
        CPickupBrain::SetAutoCollectParams(nullptr);
}

unsigned int CWeaponDeepProbe::_level(unsigned short set)
{
    return CInventoryManager::Instance()->GetUpgradeLevel(kUpgradeable, set);
}

void CWeaponDeepProbe::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short set, void* user)
{
    auto* weapon = static_cast<CWeaponDeepProbe*>(user);
    if (!weapon)
        return;
    if (set == kUpgradeSetAmmo)
        weapon->muAmmoCount = weapon->_getMaxAmmo();
    if (weapon->mpOwner)
        if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(weapon->mpOwner))
            zeth->OnWeaponUpgraded();
}

void CWeaponDeepProbe::_triggerPress()
{
    mbFiredThisPress = false;
    muFlags |= kFlagFiring;
}

void CWeaponDeepProbe::_triggerRelease()
{
    CWeapon::_triggerRelease();
    muFlags &= ~kFlagFiring;
}

void CWeaponDeepProbe::_update(float)
{
    if (!(muFlags & kFlagFiring) || mbFiredThisPress)
        return;
    const int player = GetOwnerPlayerId();
    if (const auto* rumble = mpTuning ? ObjectReferenceAs<CVibrationSequence>(mpTuning->mpFireVib) : nullptr)
        if (player != -1)
            ProtoControls::BeginContinuousVibration(player, *rumble);
    if (_fireProjectile())
        ++muProbesOut;
    mbFiredThisPress = true;
}

void CWeaponDeepProbe::_finishRumble()
{
    const int player = GetOwnerPlayerId();
    if (mpTuning && mpTuning->mpFireVib && player != -1)
        ProtoControls::FinishContinuousVibration(player);
}

void CWeaponDeepProbe::ProjectileImpact()
{
    if (muProbesOut <= 1)
        _finishRumble();
}

void CWeaponDeepProbe::ProjectileReturn()
{
    GiveAmmo(1);
    if (muProbesOut > 0)
        --muProbesOut;
    if (muProbesOut == 0)
        _finishRumble();
}

uint32_t CWeaponDeepProbe::_getMaxAmmo()
{
    return mpTuning ? mpTuning->GetMaxAmmo(_level(kUpgradeSetAmmo)) : CWeapon::_getMaxAmmo();
}

bool CWeaponDeepProbe::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpTuning = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    mpTuning = _tuningAs<CParamBlockWeaponDeepProbe>(params);
    if (!mpTuning)
        return false;
    CPickupBrain::SetAutoCollectParams(&mpTuning->GetAutoCollectParams());
    CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable, &CWeaponDeepProbe::HandleUpgradeCallback,
                                                           this);
    return true;
}

void CWeaponDeepProbe::_initProjectile(CSimpleProjectile* projectile)
{
    auto* probe = projectile ? static_cast<CProjectileDeepProbe*>(projectile->GetAs(&CProjectileDeepProbe::s_ClassInfo))
                             : nullptr;
    if (!probe || !mpTuning)
        return;
    const bool autoCollect = _level(kUpgradeSetAutoCollect) == 1;
    float delay = 0.0f;
    if (autoCollect)
        delay =
            mpTuning->mfMinBrainFadeTimer + Qorv::frand(mpTuning->mfMaxBrainFadeTimer - mpTuning->mfMinBrainFadeTimer);
    probe->SetParams(mpTuning->GetDrainMultiplier(_level(kUpgradeSetDrain)), autoCollect, delay);
}
