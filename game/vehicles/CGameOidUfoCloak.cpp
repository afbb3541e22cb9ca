// The saucer's cloak: a timed budget that drains while cloaked and recharges
// after a delay, and the four-phase swell, shrink, grow and wobble that every
// cloak and uncloak plays, with the model swapped in the middle and the
// cloaked state changed only when the third phase ends.
#include <cmath>

#include "engine/core/math/Quat.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/vehicles/CUFOHatchConeMesh.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CVibration.h"
#include "game/vehicles/CAnimObjectUfo.h"
#include "game/vehicles/CEngineSound.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"

namespace {

// The set picks which track of the cloak upgrade is read: 0 for how long the cloak lasts, 1 for
// the recharge rate and the delay before recharging.
unsigned int ufoCloakLevel(unsigned int set)
{
    return CInventoryManager::Instance()->GetUpgradeLevel(CInventoryManager::kUpgradeableUfoCloak, set);
}

void ufoScriptCall(const char* name, CGameOidUfo* saucer)
{
    const CScriptCallSeam::SArg arg = CScriptCallSeam::SArg::Object(saucer);
    CScriptCallSeam::Call(name, &arg, 1);
}

} // namespace

// With no local player the answer is false, so such a saucer never reacts to a button here.
bool CGameOidUfo::_checkUfoAction(ProtoControls::EActions action) const
{
    const CLocalPlayer* player = GetLocalPlayer();
    return player && ProtoControls::CheckAction(player->GetLocalPlayerIndex(), action);
}

void CGameOidUfo::_showVisual(CVisual* visual, bool on)
{
    if (!visual)
        return;
    if (on)
        visual->Enable();
    else
        visual->Disable();
}

float CGameOidUfo::_cloakDuration() const
{
    return mpParams ? mpParams->GetCloakDuration(ufoCloakLevel(0)) : 0.0f;
}

// The result is the share of the full budget left, from 0 to 1: 3 seconds left of 12 gives 0.25. A
// zero duration, as when there are no parameters, gives 0 instead of a division by zero.
float CGameOidUfo::GetCloakTimerAsPercent() const
{
    const float full = _cloakDuration();
    return full > 0.0f ? mfCloakTimeLeft / full : 0.0f;
}

// ---- control ----

bool CGameOidUfo::_canCloak() const
{
    return !IsAvatarDead() && !(muSequenceFlags & kSequenceExit) && !IsEMPActive() && mfCloakTimeLeft > 0.0f;
}

void CGameOidUfo::_regenerateCloakTimer(float dt)
{
    if (!mpParams)
        return;
    // The rate is budget seconds regained per second, so a rate of 0.5 over a tick of 0.1 adds
    // 0.05. The sum is then capped at the current upgrade's full duration.
    mfCloakTimeLeft += dt * mpParams->GetCloakRechargeRate(ufoCloakLevel(1));
    const float full = _cloakDuration();
    if (mfCloakTimeLeft > full)
        mfCloakTimeLeft = full;
}

// The cloaked flag changes only when the third phase ends, so the budget goes on draining through
// an uncloak until then, and goes on recharging while a cloak is still being put up.
void CGameOidUfo::_manageCloaking(float dt)
{
    if (!mpParams)
        return;
    const float regenDelay = mpParams->GetCloakRegenDelay(ufoCloakLevel(1));
    if (IsCloaked())
    {
        mfCloakTimeLeft -= dt;
        if (mfCloakTimeLeft < 0.0f)
        {
            mfCloakTimeLeft = 0.0f;
            // While the uncloak plays out the saucer still counts as cloaked, so this branch can
            // run again on later ticks. The delay is set afresh each time and the repeated toggle
            // is ignored, so the countdown really starts once the flag is cleared.
            mfCloakRegenDelay = regenDelay;
            _toggleCloaking();
        }
        else if (!(muSequenceFlags & kSequenceExit) && _checkUfoAction(ProtoControls::ACTION_SAUCER_CLOAK))
        {
            mfCloakRegenDelay = regenDelay;
            _toggleCloaking();
        }
        return;
    }
    if (_checkUfoAction(ProtoControls::ACTION_SAUCER_CLOAK) && _canCloak())
    {
        _toggleCloaking();
        return;
    }
    // The tick that brings the delay to zero also recharges: a delay of 2 with ticks of 0.5 gives
    // its first recharge on the fourth tick.
    mfCloakRegenDelay = std::fmax(mfCloakRegenDelay - dt, 0.0f);
    if (mfCloakRegenDelay == 0.0f)
        _regenerateCloakTimer(dt);
}

void CGameOidUfo::_manageParkedCloak()
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    const CGameOidLocalAvatar* avatar = player ? player->GetLocalAvatar() : nullptr;
    // When the avatar is this saucer itself it is being flown, and the distance rule for a parked
    // one does not apply.
    if (!mpParams || !avatar || avatar == this)
        return;
    Qorv::Vector3 at;
    avatar->GetProvidedPos(at);
    const Qorv::Vector3 d = at - mPosition;
    const float d2 = Qorv::Dot(d, d);
    if (d2 > mpParams->mfInactiveCloakRange)
    {
        if (IsCloaked())
            return;
        // The legs go first: while their hiding is pending the toggle is put off, and a later call
        // makes it. Calls during the transition reach this point again, and _toggleCloaking drops
        // them.
        _retractLegs(false);
        if (!mbPendingLegsHide)
            _toggleCloaking();
        _showVisual(mpEntryExitEffect, false);
        if (mpHatchCone)
            mpHatchCone->Close();
    }
    else if (d2 < mpParams->mfInactiveUncloakRange)
    {
        if (IsCloaked())
            _toggleCloaking();
        // Asked again only when something is not out yet: the saucer stands shown most ticks.
        const bool shown =
            mbLegsDeployed && (!mpEntryExitEffect || mpEntryExitEffect->IsEnabled()) &&
            (!mpHatchCone || (mpHatchCone->IsEnabled() && mpHatchCone->GetState() != CUFOHatchConeMesh::kClosing &&
                              mpHatchCone->GetState() != CUFOHatchConeMesh::kClosed));
        // The legs, the entry effect and the hatch cone come out only after the uncloak has
        // finished its third phase and the saucer is on the ground. The toggle above sets
        // mbCloakTransition, so they cannot appear in the same call.
        if (!mbCloakTransition && _isLanded() && !shown)
        {
            _deployLegs(false);
            _showVisual(mpEntryExitEffect, true);
            if (mpHatchCone)
                mpHatchCone->Open(true);
        }
    }
}

// ---- the transition ----

void CGameOidUfo::_startCloakPhase(int phase, float seconds)
{
    miCloakPhase = phase;
    muCloakPhaseStart = CGameTimer::GetMilliseconds();
    // A phase of no length ends at the next look.
    muCloakPhaseDuration = seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0u;
}

float CGameOidUfo::_cloakPhaseSeconds() const
{
    return static_cast<float>(CGameTimer::GetMilliseconds() - muCloakPhaseStart) * 0.001f;
}

bool CGameOidUfo::_cloakPhaseOver() const
{
    // The comparison includes equality so that a phase of zero length is over in the same
    // millisecond it starts.
    return CGameTimer::GetMilliseconds() - muCloakPhaseStart >= muCloakPhaseDuration;
}

void CGameOidUfo::_toggleCloaking()
{
    // A request made during phases 1 to 3 is dropped, not queued, which lets callers ask every
    // tick. The wobble of phase 4 no longer blocks, so a new toggle then restarts from phase 1.
    if (mbCloakTransition)
        return;
    _startCloakPhase(1, mpParams ? mpParams->mfPhase1Duration : 0.0f);
    mbCloakTransition = true;
    _fireCloakingEffect();
    _showDamageBundle(false);
    if (IsActive() && mpParams)
        _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams->mpCloakUncloakVib));
}

void CGameOidUfo::_fireCloakingEffect()
{
    auto* archetype = mpParams ? ObjectReferenceAs<CEffectArchetype>(mpParams->mpCloakingEffect) : nullptr;
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    CEffect* effect = CEffect::FromVisual(visual);
    if (!effect)
    {
        // A visual that is not an effect has no other owner yet, so it is destroyed here.
        if (visual)
            CVisual::DestroyObject(visual);
        return;
    }
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfYaw);
    // The offset is added along the world axes; the yaw turns the effect itself but not its
    // offset.
    effect->SetPos(mPosition + mpParams->mCloakingEffectOffset);
    effect->SetRot(rot);
    effect->DoFireAndForget();
}

void CGameOidUfo::_setPartsScale(float scale)
{
    const Qorv::Vector3 s(scale, scale, scale);
    if (mpAnimOb)
        mpAnimOb->SetVisualScale(s);
    if (mpPilot)
        mpPilot->SetVisualScale(s);
    if (mpTopLights)
        mpTopLights->SetVisualScale(s);
}

void CGameOidUfo::_showTopLights(bool on)
{
    _showVisual(mpTopLights, on);
}

// The model's state is kept apart from the cloaked flag because the two disagree during phase 3,
// when the model is already swapped and the flag is not.
void CGameOidUfo::_setCloakingModel(bool cloaked)
{
    mbCloakedModel = cloaked;
    if (auto* mesh = mpAnimOb ? static_cast<CAnimObjectUfo*>(mpAnimOb->GetAs(&CAnimObjectUfo::s_ClassInfo)) : nullptr)
        mesh->SetCloaking(cloaked);
    // A cloaked saucer is only a ripple in what lies behind it: its glow goes with the hull.
    _showFlyingEffect(mbFlyingEffectWanted);
}

void CGameOidUfo::_showFlyingEffect(bool on)
{
    // The wish is stored even when the cloaked model hides the glow, so that swapping back to the
    // normal model can restore it without the caller asking again.
    mbFlyingEffectWanted = on;
    _showVisual(mpFlyingEffect, on && !mbCloakedModel);
}

void CGameOidUfo::_manageCloakingRender(float)
{
    if (miCloakPhase == 0)
        return;
    const float d1 = mpParams ? mpParams->mfPhase1Duration : 0.0f;
    const float half = (mpParams ? mpParams->mfPhase2Duration : 0.0f) * 0.5f;
    const float d3 = mpParams ? mpParams->mfPhase3Duration : 0.0f;
    const float m = mpParams ? mpParams->mfMinimumScale : 1.0f;
    // Phases that have ended hand over at once: one of no length ends in the same tick.
    for (int steps = 0; steps < 4 && miCloakPhase != 0 && _cloakPhaseOver(); ++steps)
    {
        switch (miCloakPhase)
        {
            case 1:
                _startCloakPhase(2, half);
                break;
            case 2:
                // The swap happens at the smallest scale, where it shows least. A forced uncloak
                // always picks the normal model, whichever one is on.
                _setCloakingModel((muUfoFlags & kUfoFlagForcedUncloak) ? false : !mbCloakedModel);
                // The flag still holds the old state here: not cloaked means the cloak is going
                // up, so the lights go out. On the way back they return unless an EMP is active.
                if (!IsCloaked())
                    _showTopLights(false);
                else if (!IsEMPActive())
                    _showTopLights(true);
                _startCloakPhase(3, half);
                break;
            case 3:
                // This is where the state really flips. A forced uncloak that interrupted a cloak
                // finds the flag still clear and skips the change, so no cloak script, sound or
                // weapon change takes place.
                if (IsCloaked())
                    _onUFOUncloak();
                else if (!(muUfoFlags & kUfoFlagForcedUncloak))
                    _onUFOCloak();
                _startCloakPhase(4, d3);
                mbCloakTransition = false;
                break;
            case 4:
                _setPartsScale(1.0f);
                miCloakPhase = 0;
                muUfoFlags &= ~kUfoFlagForcedUncloak;
                break;
            default:
                _setPartsScale(1.0f);
                miCloakPhase = 0;
                break;
        }
    }
    // The time is read after the loop so that it belongs to the phase now current, not to one that
    // has just ended.
    const float t = _cloakPhaseSeconds();
    switch (miCloakPhase)
    {
        case 0:
            break;
        case 1:
            // A parabola peaking halfway through. With an amplitude of 0.1 and a duration of 0.6
            // the scale runs from 1.01 up to 1.1 at 0.3 seconds and back to 1.01. The ends meet 1
            // exactly only when the amplitude equals the square of half the duration.
            _setPartsScale(1.0f + (mpParams ? mpParams->mfPhase1Amplitude : 0.0f) - (t - d1 * 0.5f) * (t - d1 * 0.5f));
            break;
        case 2:
            // Falls in a straight line from 1 to the minimum: with a minimum of 0.2 and a half of
            // 0.5, the scale at 0.25 seconds is 0.6. Phase 3 climbs back along the same line.
            _setPartsScale(half > 0.0f ? m + (1.0f - m) * (half - t) / half : m);
            break;
        case 3:
            _setPartsScale(half > 0.0f ? m + (1.0f - m) * t / half : 1.0f);
            break;
        case 4:
        {
            const float a3 = mpParams ? mpParams->mfPhase3Amplitude : 0.0f;
            const float f = mpParams ? static_cast<float>(mpParams->miPhase3Frequency) : 0.0f;
            // A sine whose swing fades to nothing at the end, so the scale settles on 1. The
            // frequency counts half waves over the phase: with 4, an amplitude of 0.1 and a
            // duration of 1, the scale at 0.125 seconds is 1.0875.
            _setPartsScale(d3 > 0.0f ? 1.0f + a3 * (d3 - t) / d3 * std::sin(Qorv::kPi * f * t / d3) : 1.0f);
            break;
        }
        default:
            _setPartsScale(1.0f);
            break;
    }
}

// ---- the change itself ----

void CGameOidUfo::_onUFOCloak()
{
    ufoScriptCall("GBL_OnUFOCloak", this);
    muUfoFlags |= kUfoFlagCloaked;
    // The weapon must be saved before the change to none below, or there would be nothing to give
    // back on uncloak. A saucer that was unarmed is not rearmed.
    meCloakSavedWeapon = meCurrentWeapon;
    _changeWeapon(kWeaponNone, true);
    mbRearmAfterUncloak = meCloakSavedWeapon != kWeaponNone;
    if (mpParams)
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpCloakSound))
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    // This has to follow the flag change, since _playEngineSound chooses between the two engine
    // sounds by the cloaked state.
    _playEngineSound(IsActive());
    _switchCurrentDamageBundle(true);
}

void CGameOidUfo::_onUFOUncloak()
{
    ufoScriptCall("GBL_OnUFOUncloak", this);
    muUfoFlags &= ~kUfoFlagCloaked;
    // The saved weapon is given back only if none is held now, so one taken up in the meantime is
    // kept.
    if (!mpCurrentWeapon && mbRearmAfterUncloak)
    {
        _changeWeapon(meCloakSavedWeapon, false);
        mbRearmAfterUncloak = false;
    }
    if (mpParams)
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpUncloakSound))
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    _playEngineSound(IsActive());
    _switchCurrentDamageBundle(false);
}

// In phases 1 and 2 the flag alone is enough, as the swap is still to come. In phase 3 of a cloak
// the cloaked model is already on, so phase 2 is run again to swap it back. An uncloak under way
// just carries on.
void CGameOidUfo::_forceUncloak()
{
    if (mbCloakTransition)
    {
        // A cloak not yet complete goes back through the shrink to the normal model.
        if (miCloakPhase == 3 && !IsCloaked())
            _startCloakPhase(2, (mpParams ? mpParams->mfPhase2Duration : 0.0f) * 0.5f);
        muUfoFlags |= kUfoFlagForcedUncloak;
    }
    else if (IsCloaked())
    {
        _toggleCloaking();
    }
}

// Sets the state at once, with no phases, but still with the script call, sound and weapon change
// of a played transition. The phase is cleared first so that no running transition can flip the
// state later.
void CGameOidUfo::_setCloakState(bool cloaked)
{
    miCloakPhase = 0;
    mbCloakTransition = false;
    _setPartsScale(1.0f);
    if (cloaked == IsCloaked())
        return;
    _setCloakingModel(cloaked);
    if (cloaked)
    {
        _showTopLights(false);
        _onUFOCloak();
    }
    else
    {
        _showTopLights(true);
        _onUFOUncloak();
    }
}

// Takes the cloaked flag as already right and brings the model, lights, weapon and damage bundle
// into line with it, without script calls or sounds. The saved weapon is left alone, so a later
// uncloak uses whatever was stored before.
void CGameOidUfo::_applyCloakStateQuietly()
{
    miCloakPhase = 0;
    mbCloakTransition = false;
    _setPartsScale(1.0f);
    const bool cloaked = IsCloaked();
    _setCloakingModel(cloaked);
    if (cloaked)
    {
        _showTopLights(false);
        _changeWeapon(kWeaponNone, true);
    }
    else
    {
        _showTopLights(!IsEMPActive());
    }
    _switchCurrentDamageBundle(cloaked);
}

void CGameOidUfo::_playEngineSound(bool on)
{
    CEngineSound* playing = IsCloaked() ? mpCloakedEngineSound : mpEngineSound;
    CEngineSound* other = IsCloaked() ? mpEngineSound : mpCloakedEngineSound;
    // The sound of the other state is stopped whatever is asked for, so the two never run together
    // after a cloak or uncloak.
    if (other)
        other->Stop();
    if (!playing)
        return;
    if (on)
        playing->Play();
    else
        playing->Stop();
}
