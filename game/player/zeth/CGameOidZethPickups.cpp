// The alien's small services: taking pickups, answering upgrades (a shield
// upgrade heals fully; every upgrade shows a throttled notice) and teleports,
// which take the jetpack's sound and the weapon in hand along.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/media/CCutscene.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "framework/visual/CVisual.h"
#include "game/state/CMapID.h"
#include "game/pickups/CPickupObject.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/state/CVibration.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/pickups/CAmmoManager.h"
#include "game/weapons/CWeapon.h"

namespace {

// A pickup's value as an amount: level data may hold a negative one, which gives nothing.
uint32_t pickupsAmount(const CPickupObject& pickup)
{
    // The sign is tested before the cast because a negative value would wrap: -5 cast straight to
    // uint32_t is 4294967291.
    const int32_t value = pickup.GetPickupValue();
    return value > 0 ? static_cast<uint32_t>(value) : 0u;
}

// The weapon an ammunition pickup refills, or null.
CWeapon* pickupsWeaponFor(const CGameOidZeth& zeth, const CPickupObject& pickup)
{
    const CAmmoManager* ammo = CAmmoManager::Instance();
    if (!ammo)
        return nullptr;
    return zeth.GetWeapon(
        static_cast<CGameOidZeth::EWeaponType>(ammo->GetWeaponTypeFromAmmoType(pickup.GetPickupType())));
}

// Adds to the datum of mission set 0 and of the current map's set.
void pickupsAddMissionData(unsigned int datum, uint32_t amount)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    const auto kind = static_cast<CInventoryManager::EMissionData>(datum);
    inventory->AddToItemCount(CInventoryManager::InventoryItemSpec(CInventoryManager::kMissionSetAll, kind), amount);
    inventory->AddToItemCount(CInventoryManager::InventoryItemSpec(
                                  static_cast<CInventoryManager::EMissionSet>(CMapID::GetCurrentMapID()), kind),
                              amount);
}

} // namespace

// ---- pickups ----

bool CGameOidZeth::CanAcceptPickup(CPickupObject* pickup)
{
    if (!pickup)
        return false;
    switch (pickup->GetPickupType())
    {
        // These four types are taken unconditionally, so DNA is accepted even when the alien
        // already carries its limit, and it still raises the collected total. Other types are
        // treated as ammunition and need a weapon that is below its maximum.
        case CPickupObject::kPickupDNA:
        case CPickupObject::kPickupNoEffect:
        case CPickupObject::kPickupEnergyCell:
        case CPickupObject::kPickupDataCore:
            return true;
        default:
            break;
    }
    CWeapon* weapon = pickupsWeaponFor(*this, *pickup);
    return weapon && weapon->GetAmmoCount() < weapon->GetMaxAmmo();
}

// CanAcceptPickup is not asked here, so a caller that wants a full weapon to leave its ammunition
// lying must ask it first. The switch hands out the amount by type; the vibration and the
// acceptance after it also run for a pickup that gave nothing.
void CGameOidZeth::OfferPickup(CPickupObject* pickup)
{
    if (!pickup)
        return;
    const uint32_t amount = pickupsAmount(*pickup);
    switch (pickup->GetPickupType())
    {
        case CPickupObject::kPickupDNA:
        {
            // The total counts every DNA; the alien carries only up to its capacity.
            CInventoryManager::Instance()->AddToItemCount(
                CInventoryManager::InventoryItemSpec(CInventoryManager::kItemDNACollected), amount);
            const int32_t capacity = mpParams ? mpParams->miMaxDNACapacity : 0;
            // The sum is made in 64 bits so that it cannot wrap before the comparison. With 95
            // carried, 10 offered and a capacity of 100, the sum of 105 is cut to 100. A capacity
            // of zero or less gives a limit of 0.
            const uint64_t carried = static_cast<uint64_t>(muDNACount) + amount;
            const uint64_t limit = capacity > 0 ? static_cast<uint64_t>(capacity) : 0u;
            muDNACount = static_cast<uint32_t>(carried < limit ? carried : limit);
            break;
        }
        case CPickupObject::kPickupNoEffect:
            break;
        case CPickupObject::kPickupEnergyCell:
            _handleEnergyCellPickup(pickup);
            break;
        case CPickupObject::kPickupDataCore:
            _handleDataCorePickup(pickup);
            break;
        default:
            if (CWeapon* weapon = pickupsWeaponFor(*this, *pickup))
                weapon->GiveAmmo(amount);
            break;
    }
    if (mpParams)
        _vibrationPlay(mpParams->mpAcceptPickupVib);
    // The pickup is told last, after its type and amount have been read and the handlers have used
    // it; nothing here touches it afterwards.
    pickup->AcceptPickup(GetPlayerId());
}

void CGameOidZeth::_handleEnergyCellPickup(CPickupObject* pickup)
{
    pickupsAddMissionData(CInventoryManager::kMissionDataEnergyCells, pickupsAmount(*pickup));
    // Both mission counts are raised first, so the inventory's own handling of the cell already
    // finds the new numbers.
    CInventoryManager::Instance()->OnEnergyCellPickup(pickup);
}

void CGameOidZeth::_handleDataCorePickup(CPickupObject* pickup)
{
    pickupsAddMissionData(CInventoryManager::kMissionDataDataCores, pickupsAmount(*pickup));
}

// ---- upgrades ----

void CGameOidZeth::HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short, void* context)
{
    // The cast from void* cannot check the type, so the callback must be registered with a
    // CGameOidZeth pointer as its context.
    auto* zeth = static_cast<CGameOidZeth*>(context);
    Qorv::CallTrace::Record("CGameOidZeth::HandleUpgradeCallback", static_cast<int>(which));
    if (!zeth)
        return;
    if (which == CInventoryManager::kUpgradeableZethShield && zeth->mpParams)
    {
        // The maximum comes first because the current health is copied from it; in the other order
        // the alien would be filled only to its old maximum. The levels are updated once both
        // values are new.
        zeth->mfMaxHealth = _maxHealthForShield(*zeth->mpParams);
        zeth->mfHealth = zeth->mfMaxHealth;
        zeth->_updateHealthLevels();
    }
    zeth->_doUpgradeNotification();
}

// A notice that is held back by one of these tests is dropped, not queued: a second upgrade while
// the timer runs changes the alien but shows nothing later.
void CGameOidZeth::_doUpgradeNotification()
{
    if (!IsActive() || mUpgradeNotificationTimer.IsRunning() || CCutscene::GetActiveCutscene() ||
        !CInventoryManager::Instance()->GetNotifyOnUpgrade() ||
        (GameState::GetPauseFlags() & (GameState::kPauseFlagPaused | GameState::kPauseFlagSimPaused)) != 0)
        return;
    Qorv::Vector3 pos;
    GetProvidedPos(pos);
    if (mpParams)
    {
        auto* effect = ObjectReferenceAs<CEffectArchetype>(mpParams->mpUpgradeNotificationEffectArchetype);
        if (CVisual* visual = effect ? effect->MakeVisual() : nullptr)
        {
            visual->SetControlPos(pos);
            visual->DoFireAndForget();
        }
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpUpgradeNotificationSoundRef))
            SoundManager::PlayFireAndForget(sound, pos, 1.0f);
    }
    // Started only when the tests above were passed, so a notice suppressed by a cutscene or a
    // pause does not use up the interval. It starts even when the tuning has neither effect nor
    // sound.
    mUpgradeNotificationTimer.Start();
}

// ---- teleport ----

void CGameOidZeth::_doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    // The base class moves the alien first, since the sound, the jetpack and the weapon are then
    // brought to the new place.
    CGameOidLocalAvatar::_doTeleport(pos, velocity);
    if (CSound* sound = mJetpackPresentation.GetSound())
        sound->Teleport(pos, velocity);
    mJetpackPresentation.SnapToZethAnimOb(GetAnimOb());
    if (mpCurrentWeapon)
        mpCurrentWeapon->UpdatePosition();
    mVelocity = velocity;
}

void CGameOidZeth::_doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity)
{
    // Both yaws, so that the alien does not turn back to its old direction of travel.
    mfYaw = Qorv::muGetYawFromQuat(rot);
    // The yaws are set before the shared teleport runs, so what it updates already finds the new
    // facing. Only the yaw of the rotation is used; its pitch and roll are dropped.
    mfMotionYaw = mfYaw;
    _doTeleport(pos, velocity);
}

// ---- the ammunition drops ----

// The draw weighs the alien's weapons by how empty they are, so it lives
// with the alien.
CPickupObjectArchetype* CAmmoManager::RequestAmmo(CGameOidZeth* zeth, unsigned int level)
{
    // A level past the end uses the last column of the weight table instead of reading beyond it.
    if (level >= static_cast<unsigned int>(kNumWeightLevels))
        level = kNumWeightLevels - 1;
    float shares[kNumWeapons] = {};
    float total = 0.0f;
    for (int k = 0; k < kNumWeapons; ++k)
    {
        CWeapon* weapon = zeth ? zeth->GetWeapon(static_cast<CGameOidZeth::EWeaponType>(k)) : nullptr;
        float pct = weapon ? 100.0f * weapon->GetEmptyRatio() : 0.0f;
        // This weapon counts as at least this empty, even when it is full or the alien has none,
        // so ammunition for it can still be drawn if its weight allows.
        if (k == kSlotDisintegrator)
            pct = std::max(pct, static_cast<float>(miDisintegratorMinEmptyPercent));
        // Written as a negated test so that NaN becomes 0 as well as a negative ratio.
        if (!(pct > 0.0f))
            pct = 0.0f;
        // The square root flattens the differences: with equal weights of 1, weapons 100 and 25
        // percent empty get shares of 10 and 5, so the odds are 2 to 1 instead of 4 to 1.
        shares[k] = std::sqrt(pct * static_cast<float>(muaWeights[k][level]));
        total += shares[k];
    }
    const uint32_t r = gLclRandom.urand(100);
    // Only a weapon with a share can be drawn: at r = 0 a leading weapon of weight 0 already
    // "reaches" r, but it contributes nothing.
    int chosen = -1;
    if (total > 0.0f)
    {
        float cumulative = 0.0f;
        for (int k = 0; k < kNumWeapons; ++k)
        {
            cumulative += shares[k];
            // The running sum is compared as a percentage of the total. Shares of 10 and 5 reach
            // 66.7 and 100, so r = 66 draws the first weapon and r = 67 the second.
            if (shares[k] > 0.0f && 100.0f * cumulative / total >= static_cast<float>(r))
            {
                chosen = k;
                break;
            }
        }
    }
    const int32_t count = mArchetypes.GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (GetWeaponTypeFromAmmoType(mArchetypes[i]->meType) == chosen)
            return mArchetypes[i];
    // When no archetype in the list matches the drawn weapon, the last one is handed out; an empty
    // list gives null, which the caller must expect.
    return count == 0 ? nullptr : mArchetypes[count - 1];
}
