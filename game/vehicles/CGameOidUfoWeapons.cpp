// The saucer's weapons: the change between held weapons (a timed retract of
// the current one, then a timed extend of the next), cycling, abduction mode
// and its five buttons, firing, aiming and the EMP click.
#include <cmath>

#include "engine/collision/ISect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/sound/SoundManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CAnimObjectUfo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/CUfoWeaponSelector.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/vehicles/ufo/CParamBlockWeaponFireBeam.h"
#include "game/vehicles/ufo/CWeaponFireBeam.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/Log.h"

namespace {

// The upgradeables that unlock the weapon types 0..4.
constexpr unsigned int kUfoWeaponUpgradeables[CGameOidUfo::kNumWeapons] = {13, 16, 15, 14, 12};
// Indexed by weapon type, like the upgradeables above and the table in GetOwnWeapon. A new or
// moved type has to be changed in all of them, and in the animation names used by _playWeaponAnim.
const char* const kUfoWeaponTags[CGameOidUfo::kNumWeapons] = {
    "HUD_UFO_DEATHRAY", "HUD_UFO_SONICBOOM", "HUD_UFO_PHASESPLIT", "HUD_UFO_ELECTROCONE", "HUD_UFO_ABDUCTRAY"};
// The same number as the last entry of kUfoWeaponUpgradeables. The two must stay equal, or the
// ray's button and IsAllowedWeapon would disagree on whether the ray is unlocked.
constexpr unsigned int kUfoAbductRayUpgradeable = 12;
// Cycling runs over types 0 to 3. The abduction ray is type 4 and is left out, as it has its own
// button.
constexpr int kUfoHeldWeaponTypes = 4;

} // namespace

CWeaponUfo* CGameOidUfo::GetOwnWeapon(EWeaponType type)
{
    // Type 0 is the fire beam if _makeDeathRay created one, and mDeathRay otherwise, so its
    // pointer can change when the weapons are set up again. Types outside the table give null,
    // which is how kWeaponNone becomes an empty hand in the code that changes weapons.
    CWeaponUfo* const deathRay = mpFireBeam ? static_cast<CWeaponUfo*>(mpFireBeam.get()) : &mDeathRay;
    CWeaponUfo* const weapons[kNumWeapons] = {deathRay, &mSonicBoom, &mPhaseSplitter, &mElectroCone, &mAbductionRay};
    return type >= 0 && type < kNumWeapons ? weapons[type] : nullptr;
}

void CGameOidUfo::_initWeapons()
{
    for (int type = 0; type < kNumWeapons; ++type)
    {
        const auto weaponType = static_cast<EWeaponType>(type);
        const CParamBlockWeapon* block = mpParams ? mpParams->GetWeaponParams(type) : nullptr;
        // The death ray's object must be chosen before GetOwnWeapon is asked for it, or the lookup
        // would return the old choice. The slot is cleared next and filled only at the end, so a
        // type with no block, or whose Initialize fails, stays null in mapWeaponsUfo.
        if (type == kWeaponDeathRay)
            _makeDeathRay(block);
        CWeaponUfo* weapon = GetOwnWeapon(weaponType);
        mapWeaponsUfo[type] = nullptr;
        if (!block)
            continue;
        if (!weapon->Initialize(this, block, false))
        {
            Qorv::Log::Error("UFO", "weapon %s did not take its block", kUfoWeaponTags[type]);
            continue;
        }
        weapon->SetAttackingAvatar(CPlayer::kAvatarModeUfo);
        if (mpMesh)
            weapon->AttachToBone(mpMesh, kBoneTurret, Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f));
        mapWeaponsUfo[type] = weapon;
    }
}

void CGameOidUfo::_makeDeathRay(const CParamBlockWeapon* block)
{
    // The reset below frees the beam, so a current weapon that points to it must be dropped first
    // or it would dangle.
    if (mpCurrentWeapon && mpCurrentWeapon == mpFireBeam.get())
        mpCurrentWeapon = nullptr;
    mpFireBeam.reset();
    auto* fireBeam = block ? static_cast<CParamBlockWeaponFireBeam*>(
                                 const_cast<CParamBlockWeapon*>(block)->GetAs(&CParamBlockWeaponFireBeam::s_ClassInfo))
                           : nullptr;
    // The class of the block decides: a fire beam block gets a CWeaponFireBeam, while a different
    // block or none leaves mpFireBeam empty and GetOwnWeapon falls back to mDeathRay.
    if (fireBeam)
        mpFireBeam.reset(new CWeaponFireBeam());
}

bool CGameOidUfo::IsAllowedWeapon(EWeaponType type) const
{
    // An empty hand is always allowed and has no upgradeable, so it is answered before the range
    // test. While cloaked, only the abduction ray can pass, and it still has to be unlocked.
    if (type == kWeaponNone)
        return true;
    if (type < 0 || type >= kNumWeapons)
        return false;
    if (type != kWeaponAbductionRay && IsCloaked())
        return false;
    return CInventoryManager::Instance()->IsUpgradeableUnlocked(kUfoWeaponUpgradeables[type], false);
}

CGameOidUfo::EWeaponType CGameOidUfo::GetCurrentWeaponTypeForHUD() const
{
    // During a change the HUD already names the weapon that is coming. When the weapon is being
    // put away for nothing, the pending type is kWeaponNone and the old one is named until the
    // retract ends.
    return mePendingWeapon != kWeaponNone ? mePendingWeapon : meCurrentWeapon;
}

const char* CGameOidUfo::GetCurrentWeaponTagName() const
{
    const EWeaponType type = GetCurrentWeaponTypeForHUD();
    return type >= 0 && type < kNumWeapons ? kUfoWeaponTags[type] : "";
}

// ---- the change ----

bool CGameOidUfo::_changeWeapon(EWeaponType type, bool immediate)
{
    // A change takes one of four paths: at once, redirecting one already running, retracting the
    // held weapon, or extending from an empty hand. Apart from the immediate one, they just start
    // the change, and _updateWeaponChange finishes it over the following ticks.
    if (type == meCurrentWeapon)
        return true;
    const bool emp = IsEMPActive();
    if (immediate)
    {
        // The immediate path ignores what SwitchFrom answers and plays no animation. It also
        // clears the pending type and the change flags, so a timed change that was under way ends
        // here.
        if (mpCurrentWeapon)
            mpCurrentWeapon->SwitchFrom(true);
        meCurrentWeapon = type;
        mpCurrentWeapon = GetOwnWeapon(type);
        if (mpCurrentWeapon)
            mpCurrentWeapon->SwitchTo(emp);
        mePendingWeapon = kWeaponNone;
        muUfoFlags &= ~(kUfoFlagChangeInProgress | kUfoFlagRetracting | kUfoFlagExtending);
    }
    else if (muUfoFlags & kUfoFlagChangeInProgress)
    {
        // While retracting, a new target is all that is needed, as it is read when the retract
        // ends. While extending, the move is turned around: with 0.3 reached, the retract starts
        // at 0.7 and has just the 0.3 left to play.
        mePendingWeapon = type;
        if ((muUfoFlags & kUfoFlagExtending) && mpCurrentWeapon)
        {
            // Back in from the pose the extension reached.
            const float reached = mpCurrentWeapon->GetSwitchAnimTimePercentage();
            mpCurrentWeapon->StartRetracting(1.0f - reached);
            muUfoFlags = (muUfoFlags & ~kUfoFlagExtending) | kUfoFlagRetracting;
            _playWeaponAnim(meCurrentWeapon, false, 1.0f - reached);
        }
    }
    else if (mpCurrentWeapon)
    {
        // The old weapon stays current until it is fully in; _updateWeaponChange makes the swap.
        // Disabling and cancelling it here stops what it was doing before it starts to move.
        muUfoFlags |= kUfoFlagChangeInProgress | kUfoFlagRetracting;
        mePendingWeapon = type;
        mpCurrentWeapon->StartRetracting(0.0f);
        mpCurrentWeapon->SetEnabled(false);
        mpCurrentWeapon->TriggerCancel();
        _playWeaponAnim(meCurrentWeapon, false);
    }
    else if (type != kWeaponNone)
    {
        // Nothing has to be retracted, so the new weapon becomes current at once and goes straight
        // to extending. No pending type is set on this path, which also means the sound below is
        // not started by it.
        muUfoFlags |= kUfoFlagChangeInProgress | kUfoFlagExtending;
        meCurrentWeapon = type;
        mpCurrentWeapon = GetOwnWeapon(type);
        if (mpCurrentWeapon)
        {
            mpCurrentWeapon->SwitchTo(emp);
            mpCurrentWeapon->StartExtending(0.0f);
        }
        _playWeaponAnim(type, true);
    }
    if (IsActive() && mePendingWeapon != kWeaponNone)
        if (CSoundArchetype* sound = mpParams ? mpParams->GetChangeWeaponSound() : nullptr)
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    return true;
}

void CGameOidUfo::_updateWeaponChange()
{
    if (muUfoFlags & kUfoFlagRetracting)
    {
        // The extension moves by a fixed step per call, not by dt, and feeds the top lights. It
        // does not end the phase: the weapon's own transition does.
        mfWeaponExtension = std::fmax(mfWeaponExtension - kWeaponExtensionStep, 0.0f);
        if (mpCurrentWeapon && !mpCurrentWeapon->IsDoneWithTransition())
            return;
        // The weapon may refuse to be left. The retract flag then stays set and the question is
        // put again on the next call.
        if (mpCurrentWeapon && !mpCurrentWeapon->SwitchFrom(false))
            return;
        // The pending type has to be moved over before it is cleared and before GetOwnWeapon looks
        // up the object. If the target was kWeaponNone, the lookup gives null and the change ends
        // with an empty hand.
        meCurrentWeapon = mePendingWeapon;
        mePendingWeapon = kWeaponNone;
        mfWeaponExtension = 0.0f;
        muUfoFlags &= ~kUfoFlagRetracting;
        mpCurrentWeapon = GetOwnWeapon(meCurrentWeapon);
        if (!mpCurrentWeapon)
        {
            muUfoFlags &= ~kUfoFlagChangeInProgress;
            return;
        }
        // kUfoFlagChangeInProgress stays set from the retract through the extension, so
        // _handleWeaponLogic holds back fire and the ray's buttons for the whole change.
        muUfoFlags |= kUfoFlagExtending;
        mpCurrentWeapon->SwitchTo(IsEMPActive());
        mpCurrentWeapon->StartExtending(0.0f);
        _playWeaponAnim(meCurrentWeapon, true);
    }
    else if (muUfoFlags & kUfoFlagExtending)
    {
        mfWeaponExtension = std::fmin(mfWeaponExtension + kWeaponExtensionStep, 1.0f);
        if (mpCurrentWeapon && !mpCurrentWeapon->IsDoneWithTransition())
            return;
        // The weapon may be done before the steps add up to 1, so the extension is set to its end
        // value here.
        mfWeaponExtension = 1.0f;
        muUfoFlags &= ~(kUfoFlagExtending | kUfoFlagChangeInProgress);
    }
}

CGameOidUfo::EWeaponType CGameOidUfo::_getCycleWeapon(EWeaponType from, bool forward) const
{
    int type = from;
    for (int step = 0; step < kUfoHeldWeaponTypes; ++step)
    {
        // Going back is done by adding 3 modulo 4, which avoids negative numbers: from 0 it gives
        // 3, and from 1 it gives 0. A negative start can still leave a negative remainder in C++,
        // which the next step lifts back into 0 to 3.
        type = (type + (forward ? 1 : kUfoHeldWeaponTypes - 1)) % kUfoHeldWeaponTypes;
        if (type < 0)
            type += kUfoHeldWeaponTypes;
        // The fourth step comes back to the starting type. If that is the one weapon allowed, it
        // is returned, and _changeWeapon then has nothing to do when it is already current.
        if (IsAllowedWeapon(static_cast<EWeaponType>(type)))
            return static_cast<EWeaponType>(type);
    }
    return IsAllowedWeapon(static_cast<EWeaponType>(type)) ? static_cast<EWeaponType>(type) : kWeaponNone;
}

// ---- controls ----

void CGameOidUfo::_setAbductionRayMode(bool on)
{
    // Without this test a repeated call would switch the ray on or off a second time. The held
    // weapon stays current throughout the mode and is merely disabled, so leaving the mode needs
    // no weapon change.
    if (on == mbAbductionMode)
        return;
    mbAbductionMode = on;
    if (on)
    {
        if (mpCurrentWeapon)
        {
            mpCurrentWeapon->TriggerCancel();
            mpCurrentWeapon->SetEnabled(false);
        }
        mAbductionRay.SwitchTo(false);
        if (IsEMPActive())
            mAbductionRay.SetEMPEffect(true);
        return;
    }
    mAbductionRay.SwitchFrom(true);
    if (mpCurrentWeapon)
        mpCurrentWeapon->SetEnabled(true);
}

void CGameOidUfo::_handleWeaponSelect()
{
    const CLocalPlayer* player = GetLocalPlayer();
    if (!player || IsEMPActive())
        return;
    const int index = player->GetLocalPlayerIndex();
    // The ray's button is looked at first, ahead of the cloak test, so it works while cloaked. The
    // mode lasts as long as the action is reported; on the first tick without it the mode ends,
    // and that tick does nothing else.
    if (ProtoControls::CheckAction(index, ProtoControls::ACTION_ABDUCTION_RAY_SELECT) &&
        CInventoryManager::Instance()->IsUpgradeableUnlocked(kUfoAbductRayUpgradeable, false))
    {
        _setAbductionRayMode(true);
        return;
    }
    if (mbAbductionMode)
    {
        _setAbductionRayMode(false);
        return;
    }
    // A weapon that cannot be left at the moment blocks the selector and the cycling alike, but
    // not the abduction ray above.
    if (mpCurrentWeapon && !mpCurrentWeapon->CanSwitchFrom())
        return;
    // A retract in progress cycles on from where the change is going.
    const EWeaponType base = (muUfoFlags & kUfoFlagRetracting) ? mePendingWeapon : meCurrentWeapon;
    if (IsCloaked())
        return;
    if (_checkUfoAction(ProtoControls::ACTION_WEAPON_SELECT))
    {
        _beginWeaponSelect();
        return;
    }
    if (ProtoControls::CheckAction(index, ProtoControls::ACTION_WEAPON_NEXT))
        _changeWeapon(_getCycleWeapon(base, true), false);
    else if (ProtoControls::CheckAction(index, ProtoControls::ACTION_WEAPON_PREV))
        _changeWeapon(_getCycleWeapon(base, false), false);
}

void CGameOidUfo::_handleAbductionRayLogic(float)
{
    const CLocalPlayer* player = GetLocalPlayer();
    if (!player)
        return;
    const int index = player->GetLocalPlayerIndex();
    if (ProtoControls::CheckAction(index, ProtoControls::ACTION_ABDUCT_AI))
        mAbductionRay.AbductAIButtonPress();
    // Held is tested before released, so one tick never sends both to the ray. The other buttons
    // are independent and can act on the same tick.
    if (ProtoControls::CheckAction(index, ProtoControls::ACTION_ABDUCT_DRAIN_HELD))
        mAbductionRay.DrainButtonPress();
    else if (ProtoControls::CheckAction(index, ProtoControls::ACTION_ABDUCT_DRAIN_RELEASED))
        mAbductionRay.DrainButtonRelease();
    if (ProtoControls::CheckAction(index, ProtoControls::ACTION_ABDUCT_DROP))
        mAbductionRay.DropButtonPress();
    if (ProtoControls::CheckAction(index, ProtoControls::ACTION_ABDUCT_PICKUP))
        mAbductionRay.PickupButtonPress();
}

void CGameOidUfo::_handleWeaponAiming(Qorv::Vector3& aim) const
{
    // The angle is in radians and is negated so that a positive value points down; without
    // parameters it is 26 degrees. At yaw 0 that gives about (0, -0.44, 0.90), a vector of length
    // 1.
    const float a = -(mpParams ? mpParams->mfAimPitchDownAngle : 26.0f * 0.01745329f);
    aim = Qorv::Vector3(std::cos(a) * std::sin(mfYaw), std::sin(a), std::cos(a) * std::cos(mfYaw));
}

void CGameOidUfo::_handleWeaponLogic(float dt)
{
    // Straight down is the default aim. The ray is given it before the pitched aim is worked out,
    // and so keeps it. The change and the ray are updated ahead of the early return, so both go on
    // during a landing.
    Qorv::Vector3 aim(0.0f, -1.0f, 0.0f);
    _updateWeaponChange();
    mAbductionRay.UpdatePosition();
    mAbductionRay.SetAimDirection(aim);
    mAbductionRay.Update(dt, nullptr);
    // In these states no controls are read, but the disabled weapon still gets its position and
    // update, so it keeps following the saucer.
    if ((muSequenceFlags & kSequenceLanding) || mbPendingExit || mbPendingRearm || IsAvatarDead())
    {
        if (mpCurrentWeapon)
        {
            mpCurrentWeapon->SetEnabled(false);
            mpCurrentWeapon->UpdatePosition();
            mpCurrentWeapon->SetAimDirection(aim);
            mpCurrentWeapon->Update(dt, nullptr);
        }
        return;
    }
    muUfoFlags &= ~kUfoFlagSelectorHandled;
    _handleWeaponSelect();
    const bool emp = IsEMPActive();
    // The mode is read after _handleWeaponSelect, which may just have switched it, so the ray's
    // buttons count from the same tick.
    if (mbAbductionMode && !(muUfoFlags & kUfoFlagChangeInProgress) && !emp)
        _handleAbductionRayLogic(dt);
    if (!mpCurrentWeapon)
        return;
    // The enabled state is worked out afresh each tick that gets here, so the weapon comes back by
    // itself once the EMP is over.
    mpCurrentWeapon->SetEnabled(!mbAbductionMode && !emp);
    // Types up to the phase splitter aim ahead and down along the yaw. The electrocone keeps the
    // straight-down aim. An empty hand has already returned above.
    if (meCurrentWeapon <= kWeaponPhaseSplitter)
        _handleWeaponAiming(aim);
    const CLocalPlayer* player = GetLocalPlayer();
    const bool fire =
        player && ProtoControls::CheckAction(player->GetLocalPlayerIndex(), ProtoControls::ACTION_SAUCER_FIRE_HELD) &&
        !IsCloaked() && !(muUfoFlags & kUfoFlagChangeInProgress) && !mbAbductionMode;
    if (fire)
    {
        // With no EMP, people nearby are frightened once per pull: the press below sets
        // kUfoFlagFireHeld, and the next tick finds it set until the trigger is let go.
        if (!(muUfoFlags & kUfoFlagFireHeld))
            if (const CParamBlockWorld* world = CParamBlockWorld::spInstance)
                CGameOidAIHuman::InstantaneousScaryObject(mPosition, world->mfSaucerFireWeaponFear, true, this,
                                                          world->mfSaucerFireWeaponFearDistMult, false);
        if (!emp)
        {
            mpCurrentWeapon->TriggerPress();
            muUfoFlags |= kUfoFlagFireHeld;
        }
        else if (CGameTimer::suGameTimerLowerOrderMilliseconds - muEMPClickTime >= kEMPClickIntervalMs)
        {
            // At most one click a second however often the trigger is pulled.
            if (CSoundArchetype* click = mpParams ? mpParams->GetEMPWeaponClick() : nullptr)
                SoundManager::PlayFireAndForget(click, mPosition, 1.0f);
            _vibrationPlaySequence(mpParams ? mpParams->GetUnderEMPVibSeq() : nullptr);
            Qorv::CallTrace::Record("CGameOidUfo::EMPClick");
            muEMPClickTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
        }
    }
    else
    {
        // This runs on each tick without fire, not just on the first, so TriggerRelease must
        // accept being called again. Cloaking, a weapon change or abduction mode also end up here
        // while the trigger is still held.
        muUfoFlags &= ~kUfoFlagFireHeld;
        mpCurrentWeapon->TriggerRelease();
    }
    // Position and aim go in before the update, so that a shot made in it starts from this tick's
    // values.
    mpCurrentWeapon->UpdatePosition();
    mpCurrentWeapon->SetAimDirection(aim);
    mpCurrentWeapon->Update(dt, nullptr);
}

void CGameOidUfo::_updateWeaponsParked(float dt)
{
    // The parked saucer reads no controls and sets no aim, but a change already begun is still
    // carried to its end.
    if (mpCurrentWeapon)
        mpCurrentWeapon->Update(dt, nullptr);
    _updateWeaponChange();
}

void CGameOidUfo::_onEMPEffectOn()
{
    CGameOidLocalAvatar::_onEMPEffectOn();
    _onEMPVisuals(true);
    // Just the weapon in use is told of the EMP. One taken up later by a change learns of it from
    // the flag passed to SwitchTo.
    CWeaponUfo* weapon = mbAbductionMode ? &mAbductionRay : mpCurrentWeapon;
    if (!weapon)
        return;
    if (mbAbductionMode)
        weapon->TriggerCancel();
    weapon->SetEMPEffect(true);
}

void CGameOidUfo::_onEMPEffectOff()
{
    CGameOidLocalAvatar::_onEMPEffectOff();
    _onEMPVisuals(false);
    if (CWeaponUfo* weapon = mbAbductionMode ? &mAbductionRay : mpCurrentWeapon)
        weapon->SetEMPEffect(false);
}

// ---- the selector ----

void CGameOidUfo::_beginWeaponSelect()
{
    // State 1 means the selector is open; WeaponSelectUpdate waits for it and sets it back to 0.
    // The state is set even if there is no selector object, so the choice is still closed in the
    // normal way.
    miMenuState = 1;
    if (CUfoWeaponSelector* selector = CUfoWeaponSelector::GetInstance())
        selector->SetActive(true);
    if (CLocalPlayer* player = GetLocalPlayer())
        player->BeginWeaponSelect();
}

void CGameOidUfo::WeaponSelectUpdate(float)
{
    if (miMenuState != 1)
        return;
    // The selector works by hold and release: while the button is held the method returns here
    // each time, and letting go takes the highlighted weapon. _handleWeaponLogic clears this flag
    // again when it next handles controls.
    muUfoFlags |= kUfoFlagSelectorHandled;
    if (_checkUfoAction(ProtoControls::ACTION_WEAPON_SELECT))
        return; // still held
    CUfoWeaponSelector* selector = CUfoWeaponSelector::GetInstance();
    // Without a selector the choice is the weapon in hand: nothing changes.
    const EWeaponType chosen =
        selector ? static_cast<EWeaponType>(selector->GetHighlightedIndex()) : GetCurrentWeaponTypeForHUD();
    if (selector)
        selector->SetActive(false);
    const char* tag = chosen >= 0 && chosen < kNumWeapons ? kUfoWeaponTags[chosen] : "";
    const CLocalPlayer* chooser = GetLocalPlayer();
    Qorv::Log::Debug("UfoWeaponSelector", "player %d chose %s", chooser ? chooser->GetLocalPlayerIndex() : -1, tag);
    // Choosing the weapon already in hand ends at the first test of _changeWeapon. In either case
    // the state is reset and the player is told that the selection is over.
    _changeWeapon(chosen, false);
    miMenuState = 0;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
}
