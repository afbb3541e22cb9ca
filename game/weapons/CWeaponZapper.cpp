/*
 * Manages the zapper's energy, sounds, rumble and choice of target, and drives the zap tree in
 * mZapArc, which receives the damage to deal. A press with energy left raises the firing flag;
 * _update then drains energy and turns the amount spent into damage until a release, a switch away
 * or an empty store ends the burst through _stopFiring. PersistantUpdate refills the store while
 * the flag is down, once the delay that firing keeps resetting has run out. The parameter block
 * must be set first, as firing ticks and recharging do nothing without it.
 */
#include "game/weapons/CWeaponZapper.h"

#include <initializer_list>

#include "engine/sound/Event.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/SoundManager.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CParamBlockWeaponZapper.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponZapper)
QORV_DEFINE_GETAS(CWeaponZapper, CWeapon)

namespace {

// Started and wanted, audible or not: a loop muted by distance must still be stopped.
bool zapperSoundSounding(const CSound* sound)
{
    if (!sound)
        return false;
    const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
    return status == Qorv::Sound::kEventReady || status == Qorv::Sound::kEventPlaying ||
           status == Qorv::Sound::kEventMuted;
}

void zapperStopSound(CSound* sound)
{
    if (sound)
        sound->Stop();
}

void zapperPlaySound(CSound* sound)
{
    if (sound)
        sound->Play();
}

} // namespace

CWeaponZapper::CWeaponZapper() : mZapArc(this)
{
    mbAmmoUsing = false;
}

CWeaponZapper::~CWeaponZapper()
{
    _destroySoundsDamageUpgrade();
    // The arc goes with its member destructor; the callback only when it is still this weapon's.
    CInventoryManager* inventory = CInventoryManager::Instance();
    if (mbUpgradeCallbackRegistered && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
}

unsigned int CWeaponZapper::GetUpgradeLevel(EZapperUpgradeSet set)
{
    return CInventoryManager::Instance()->GetUpgradeLevel(kUpgradeable, set);
}

bool CWeaponZapper::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpTuning = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    // GetAs is not const; the block is only read.
    mpTuning = _tuningAs<CParamBlockWeaponZapper>(params);
    if (!mpTuning)
        return false;
    // A new block starts with a full store, whatever energy was left under the old one.
    mfEnergy = mpTuning->mfMaxEnergy;
    mfRechargeDelayLeft = mpTuning->mfRechargeDelay;
    _createSoundsDamageUpgrade();
    mZapArc.SetWeaponParams();
    // Registered once the tuning is in place, because the callback rebuilds the sounds from it.
    CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable, &CWeaponZapper::HandleUpgradeCallback, this);
    mbUpgradeCallbackRegistered = true;
    return true;
}

void CWeaponZapper::HandleUpgradeCallback(CInventoryManager::EUpgradeable upgradeable, unsigned short set, void* user)
{
    if (auto* weapon = static_cast<CWeaponZapper*>(user))
        weapon->_handleUpgrade(upgradeable, static_cast<EZapperUpgradeSet>(set));
}

void CWeaponZapper::_handleUpgrade(CInventoryManager::EUpgradeable, EZapperUpgradeSet set)
{
    // Sounds are tied to the level they were built for, so they must be rebuilt. The damage rate
    // needs no refresh here, since _update looks up its level on each firing tick.
    if (set == kUpgradeSetDamage)
        _createSoundsDamageUpgrade();
    if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(mpOwner))
        zeth->OnWeaponUpgraded();
}

void CWeaponZapper::_createSoundsDamageUpgrade()
{
    _destroySoundsDamageUpgrade();
    if (!mpTuning)
        return;
    const unsigned int level = GetUpgradeLevel(kUpgradeSetDamage);
    CSoundArchetype* const archetypes[] = {mpTuning->GetStartSound(level), mpTuning->GetLoopSound(level),
                                           mpTuning->GetEndSound(level), mpTuning->GetRechargeSound(level)};
    // Same order as the archetypes above: the loop pairs the two arrays by index.
    CSound** const sounds[] = {&mpStartSound, &mpLoopSound, &mpEndSound, &mpRechargeSound};
    for (unsigned int i = 0; i < 4; ++i)
    {
        // A level without this sound leaves its pointer null, which the play, stop and placing
        // code accepts.
        if (!archetypes[i])
            continue;
        *sounds[i] = SoundManager::CreatePersistent(archetypes[i]);
    }
    // A time step of 0 teleports the new sounds to the owner, so they gain no velocity from the
    // jump.
    _placeSounds(0.0f);
}

// The sounds follow the owner from the weapon's own tick rather than through
// a motion controller, which would outlive them as a listener of the owner.
void CWeaponZapper::_placeSounds(float dt)
{
    if (!mpOwner)
        return;
    Qorv::Vector3 at;
    mpOwner->GetProvidedPos(at);
    for (CSound* sound : {mpStartSound, mpLoopSound, mpEndSound, mpRechargeSound})
    {
        if (!sound)
            continue;
        if (dt > 0.0f)
            sound->MoveToPos(at, dt);
        else
            sound->Teleport(at, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    }
}

void CWeaponZapper::_destroySoundsDamageUpgrade()
{
    for (CSound** sound : {&mpStartSound, &mpLoopSound, &mpEndSound, &mpRechargeSound})
    {
        SoundManager::DestroySound(*sound);
        *sound = nullptr;
    }
}

float CWeaponZapper::GetChargePercentage()
{
    if (!mpTuning || mpTuning->mfMaxEnergy == 0.0f)
        return 1.0f;
    // With 30 of 120 units left this gives 0.25.
    return mfEnergy / mpTuning->mfMaxEnergy;
}

bool CWeaponZapper::WeaponWantsAutolock()
{
    // The exact comparison works because _update assigns 0 when a tick's drain exceeds what is
    // left.
    return mfEnergy == 0.0f ? false : CWeapon::WeaponWantsAutolock();
}

bool CWeaponZapper::IsGameOidValidTarget(CGameOid* object)
{
    if (!object)
        return false;
    // Tested before the general prop rule, so the antenna's answer depends on the mech's charge
    // alone.
    if (object->GetAs(&CGameOidGQAntenna::s_ClassInfo))
    {
        const CGameOidLocalAvatar* gorbo = CSharedAvatarManager::Instance()->GetGorboAvatar();
        return gorbo && !gorbo->IsFullyCharged();
    }
    if (auto* prop = static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)))
        return prop->CanBeZapperInitialTarget();
    if (CGameOidLocalAvatar* zeth = CGameOidLocalAvatar::AsAlien(object))
    {
        const CLocalPlayer* player = zeth->GetLocalPlayer();
        // An alien without a local player is valid; otherwise the ids must differ, which keeps the
        // owner's own alien out.
        return !player || player->GetPlayerId() != GetOwnerPlayerId();
    }
    return false;
}

void CWeaponZapper::OnGameObjectDestroyed(CGameObject* object)
{
    // The handle is dropped only if it still resolves to the destroyed object; news of another
    // object leaves the current target alone.
    if (object && CGameObject::FromHandle(muTargetHandle) == object)
        muTargetHandle = 0;
}

void CWeaponZapper::_switchFrom()
{
    CWeapon::_switchFrom();
    _stopFiring();
    mZapArc.Disable();
    zapperStopSound(mpRechargeSound);
}

void CWeaponZapper::_switchTo()
{
    CWeapon::_switchTo();
    muFlags &= ~kFlagFiring;
}

void CWeaponZapper::_triggerPress()
{
    // A press on an empty store is dropped entirely, and _update does not start the burst later
    // when energy returns.
    if (mfEnergy <= 0.0f)
        return;
    muFlags |= kFlagFiring;
    const int player = GetOwnerPlayerId();
    auto* sequence = mpTuning ? ObjectReferenceAs<CVibrationSequence>(mpTuning->mpFiringVibSeq) : nullptr;
    if (sequence && player != -1)
        ProtoControls::BeginContinuousVibration(player, *sequence);
    zapperPlaySound(mpStartSound);
    zapperPlaySound(mpLoopSound);
    muKillsThisBurst = 0;
}

void CWeaponZapper::_update(float dt)
{
    Qorv::Vector3 origin = mPosition;
    // Reset before the idle return, so GetEnergySpent reports 0 on ticks that do not fire.
    mfEnergySpent = 0.0f;
    if (!(muFlags & kFlagFiring) || !mpTuning)
    {
        // Idle ticks still reach the tree, with no target and firing false, so that it can let go
        // of its links.
        mZapArc.SetTarget(nullptr);
        mZapArc.Update(dt, 0.0f, origin, mAimDirection, false);
        return;
    }
    // Put back to the full delay on each firing tick, so the pause counts from the last of them.
    mfRechargeDelayLeft = mpTuning->mfRechargeDelay;
    float spent = mpTuning->mfDischargePerSecond * dt;
    // Refilled before the drain, so a burst can run out only if one tick costs more than the full
    // store.
    if (_isUnlimitedAmmoSelected())
        mfEnergy = mpTuning->mfMaxEnergy;
    // At 50 units per second and a 0.1 second tick the cost is 5. With 3 left, 3 are spent and
    // firing ends; with exactly 5 left, energy reaches 0 but firing lasts until the next tick,
    // which finds nothing to spend.
    const bool ranOut = spent > mfEnergy;
    if (ranOut)
    {
        spent = mfEnergy;
        mfEnergy = 0.0f;
        _stopFiring();
    }
    else
        mfEnergy -= spent;
    mfEnergySpent = spent;

    // Resolved from the handle on each firing tick, so no pointer to the target is kept here
    // between ticks.
    if (CGameObject* object = CGameObject::FromHandle(muTargetHandle))
    {
        // An object that is no game actor leaves the tree's target as it was.
        if (auto* target = static_cast<CGameOid*>(object->GetAs(&CGameOid::s_ClassInfo)))
            mZapArc.SetTarget(target);
    }
    else
        mZapArc.SetTarget(nullptr);

    // Damage follows the energy really spent, not the time step: 5 units at 2 damage per unit give
    // 10, and a last tick with only 3 left gives 6.
    const float damage =
        mbIgnoreAmmo ? 0.0f : spent * mpTuning->GetDamagePerUnitEnergy(GetUpgradeLevel(kUpgradeSetDamage));
    // The tick that runs out still zaps with what was left; the tree cleans up right after.
    mZapArc.Update(dt, damage, origin, mAimDirection, true);
    if (ranOut)
        mZapArc.Update(0.0f, 0.0f, origin, mAimDirection, false);
}

void CWeaponZapper::_stopFiring()
{
    // Release, switching away and running out all come here; the guard keeps a second call from
    // replaying the end sound or ending the rumble twice.
    if (!(muFlags & kFlagFiring))
        return;
    muFlags &= ~kFlagFiring;
    if (zapperSoundSounding(mpStartSound))
        mpStartSound->Stop();
    if (zapperSoundSounding(mpLoopSound))
        mpLoopSound->Stop();
    zapperPlaySound(mpEndSound);
    const int player = GetOwnerPlayerId();
    // The same conditions as in _triggerPress, so a rumble is finished only where one could have
    // begun.
    if (mpTuning && ObjectReferenceAs<CVibrationSequence>(mpTuning->mpFiringVibSeq) && player != -1)
        ProtoControls::FinishContinuousVibration(player);
    _checkLongestZapChain();
}

void CWeaponZapper::_checkLongestZapChain()
{
    if (muKillsThisBurst == 0)
        return;
    // Bursts under unlimited ammunition do not count towards the record, but their kills are still
    // cleared below.
    if (!_isUnlimitedAmmoSelected())
        CInventoryManager::Instance()->SetItemCountIfGreater(CInventoryManager::InventoryItemSpec(kItemLongestZapChain),
                                                             muKillsThisBurst);
    muKillsThisBurst = 0;
}

void CWeaponZapper::PersistantUpdate(float dt)
{
    if (!mpTuning)
        return;
    _placeSounds(dt);
    if (muFlags & kFlagFiring)
    {
        zapperStopSound(mpRechargeSound);
        return;
    }
    // Clamped to exactly 0, which the comparison below relies on. With 0.05 seconds left and a 0.1
    // second step, the delay ends and this same tick recharges for the whole step.
    mfRechargeDelayLeft = mfRechargeDelayLeft - dt > 0.0f ? mfRechargeDelayLeft - dt : 0.0f;
    if (mfRechargeDelayLeft != 0.0f)
        return;
    // Recharging does not depend on the weapon being selected; only its sound does.
    mfEnergy += mpTuning->mfRechargePerSecond * dt;
    if (mfEnergy > mpTuning->mfMaxEnergy)
        mfEnergy = mpTuning->mfMaxEnergy;
    if (!mpRechargeSound)
        return;
    if (mfEnergy < mpTuning->mfMaxEnergy && IsSelected())
    {
        // A playing loop keeps playing rather than restarting.
        if (!zapperSoundSounding(mpRechargeSound))
            mpRechargeSound->Play();
        // The pitch climbs with the charge: a bend of 0.5 at 40 percent charge gives 1.2.
        mpRechargeSound->SetPitch(1.0f + mpTuning->GetRechargePitchBend(GetUpgradeLevel(kUpgradeSetDamage)) *
                                             GetChargePercentage());
    }
    else
        mpRechargeSound->Stop();
}
