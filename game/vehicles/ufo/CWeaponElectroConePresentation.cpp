// The electro cone's loops, recharge sound and altitude effects: in range
// (the saucer's height above the ground below "Max Firing Altitude") the
// firing loop and the active effect rise while the trigger holds and the
// active loop and the in-range effect rise regardless; out of range (above
// it) a loop and an effect of their own play while firing. At the ceiling
// exactly neither holds.
#include <cmath>
#include <initializer_list>

#include "engine/core/math/QuatMath.h"
#include "engine/sound/Event.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/sound/CSound.h"
#include "framework/sound/SoundManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/vehicles/ufo/CParamBlockWeaponElectroCone.h"
#include "game/vehicles/ufo/CWeaponElectroCone.h"

namespace {

// Alpha runs from 0 to 255. The effect ramps are set up over this whole span, so a full fade takes
// the tuned time.
constexpr float kConeFullAlpha = 255.0f;

// A span of 0 or less (or not a number) reaches its end at once.
float coneRate(float span, float seconds)
{
    // A span of 0.8 over 2 seconds gives 0.4 per second. The infinite rate is the signal
    // GetRampValue looks for: its step is then not finite and it jumps to the target.
    return seconds > 0.0f ? span / seconds : INFINITY;
}

// clearAlpha is for the effects that _rampEffect fades, so that their next fade-in starts from 0.
// The out-of-range effect is only switched on and off and nothing here ever raises its alpha, so
// it must keep the one it has.
void coneHide(CEffect* effect, bool clearAlpha)
{
    if (!effect)
        return;
    effect->Disable();
    if (clearAlpha)
        effect->SetAlpha(0);
}

// A loop that sounds (audible or muted by distance) keeps playing rather than
// restarting, and draws no chance roll every tick.
void conePlayLoop(CSound* sound)
{
    const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
    if (status != Qorv::Sound::kEventReady && status != Qorv::Sound::kEventPlaying &&
        status != Qorv::Sound::kEventMuted)
        sound->Play();
}

// Takes the pointer by reference and nulls it, since the null checks in the start, stop and update
// methods are what tell them a sound is gone.
void coneDestroySound(CSound*& sound)
{
    SoundManager::DestroySound(sound);
    sound = nullptr;
}

void coneDestroyEffect(CEffect*& effect)
{
    CVisual::DestroyObject(effect);
    effect = nullptr;
}

} // namespace

float CWeaponElectroCone::GetRampValue(float current, bool down, float target, float rate, float dt)
{
    if (down ? current <= target : current >= target)
        return current;
    const float step = rate * dt;
    // The test is on the product, so an infinite rate with a dt of 0 (not a number) also lands on
    // the target.
    if (!std::isfinite(step))
        return target;
    if (down)
        return current - step > target ? current - step : target;
    return current + step < target ? current + step : target;
}

// Needs mpTuning set. Any sound or effect may end up null when it has no archetype or cannot be
// made, and the rest of the presentation code checks each before use.
void CWeaponElectroCone::_createPresentation()
{
    // Drops the previous set first, so a second call does not leave sounds and effects behind that
    // nothing points to.
    _destroyPresentation();
    const CParamBlockWeaponElectroCone* t = mpTuning;
    if (CSoundArchetype* sound = t->GetFiringLoopSound())
    {
        mpFiringLoop = SoundManager::CreatePersistent(sound);
        if (mpFiringLoop)
        {
            mpFiringLoop->SetVolumeScale(t->mfFiringMinVolume);
            mpFiringLoop->SetPitch(t->mfFiringMinPitch);
        }
    }
    // The rates are worked out once here from the span between minimum and maximum, so a full ramp
    // takes the ramp time in either direction. They have to be recomputed if the tuning block
    // changes.
    mfFiringVolumeRate = coneRate(t->mfFiringMaxVolume - t->mfFiringMinVolume, t->mfFiringRampTime);
    mfFiringPitchRate = coneRate(t->mfFiringMaxPitch - t->mfFiringMinPitch, t->mfFiringRampTime);
    if (CSoundArchetype* sound = t->GetActiveLoopSound())
    {
        mpActiveLoop = SoundManager::CreatePersistent(sound);
        if (mpActiveLoop)
        {
            mpActiveLoop->SetVolumeScale(t->mfActiveMinVolume);
            mpActiveLoop->SetPitch(t->mfActiveMinPitch);
        }
    }
    mfActiveVolumeRate = coneRate(t->mfActiveMaxVolume - t->mfActiveMinVolume, t->mfActiveRampTime);
    mfActivePitchRate = coneRate(t->mfActiveMaxPitch - t->mfActiveMinPitch, t->mfActiveRampTime);
    if (CSoundArchetype* sound = t->GetOutOfRangeLoopSound())
        mpOutOfRangeLoop = SoundManager::CreatePersistent(sound);
    _createRechargeSound();
    mpActiveEffect = CBeamVisuals::MakeEffect(t->GetActiveEffect());
    coneHide(mpActiveEffect, true);
    mfActiveAlphaRate = coneRate(kConeFullAlpha, t->mfActiveRampTime);
    mpInRangeEffect = CBeamVisuals::MakeEffect(t->GetInRangeEffect());
    coneHide(mpInRangeEffect, true);
    mfInRangeAlphaRate = coneRate(kConeFullAlpha, t->mfInRangeFadeTime);
    mpOutOfRangeEffect = CBeamVisuals::MakeEffect(t->GetOutOfRangeEffect());
    coneHide(mpOutOfRangeEffect, false);
}

// Kept apart from the other sounds because its archetype depends on the recharge upgrade level, so
// it can be remade alone. It is attached to the owner, which is why no update here moves it.
void CWeaponElectroCone::_createRechargeSound()
{
    coneDestroySound(mpRechargeSound);
    mpRechargeSound = CBeamVisuals::MakeAttachedSound(mpTuning->GetRechargeSound(_level(kSetRecharge)), mpOwner);
}

// Leaves the zap's begin and end effects alone; they are not part of this set.
void CWeaponElectroCone::_destroyPresentation()
{
    coneDestroySound(mpFiringLoop);
    coneDestroySound(mpActiveLoop);
    coneDestroySound(mpOutOfRangeLoop);
    coneDestroySound(mpRechargeSound);
    coneDestroyEffect(mpActiveEffect);
    coneDestroyEffect(mpInRangeEffect);
    coneDestroyEffect(mpOutOfRangeEffect);
}

// Both ramped loops play from here on, at their minimum, even with the trigger up; _rampLoop then
// only changes volume and pitch. The out-of-range loop stays stopped until _updatePresentation
// finds the saucer firing too high.
void CWeaponElectroCone::_startPresentation()
{
    if (!mpTuning)
        return;
    if (mpFiringLoop)
    {
        mpFiringLoop->Play();
        mpFiringLoop->SetVolumeScale(mpTuning->mfFiringMinVolume);
        mpFiringLoop->SetPitch(mpTuning->mfFiringMinPitch);
    }
    if (mpActiveLoop)
    {
        mpActiveLoop->Play();
        mpActiveLoop->SetVolumeScale(mpTuning->mfActiveMinVolume);
        mpActiveLoop->SetPitch(mpTuning->mfActiveMinPitch);
    }
    if (mpOutOfRangeLoop)
        mpOutOfRangeLoop->Stop();
    coneHide(mpActiveEffect, true);
    coneHide(mpInRangeEffect, true);
    coneHide(mpOutOfRangeEffect, false);
}

// Silences and hides everything but destroys nothing, so _startPresentation can use the same
// objects again.
void CWeaponElectroCone::_stopPresentation()
{
    for (CSound* sound : {mpFiringLoop, mpActiveLoop, mpOutOfRangeLoop, mpRechargeSound})
        if (sound)
            sound->Stop();
    coneHide(mpActiveEffect, true);
    coneHide(mpInRangeEffect, true);
    coneHide(mpOutOfRangeEffect, false);
}

void CWeaponElectroCone::_rampLoop(CSound* sound, bool up, float minVolume, float maxVolume, float minPitch,
                                   float maxPitch, float volumeRate, float pitchRate, float dt)
{
    if (!sound)
        return;
    sound->SetControlPos(GetPos());
    // The current value is read back from the sound, so a ramp that turns round midway carries on
    // from where it is instead of jumping.
    const float volume = GetRampValue(sound->GetVolumeScale(), !up, up ? maxVolume : minVolume, volumeRate, dt);
    const float pitch = GetRampValue(sound->GetPitch(), !up, up ? maxPitch : minPitch, pitchRate, dt);
    sound->SetVolumeScale(volume);
    sound->SetPitch(pitch);
}

// Alpha moves by the truncated result each tick: a slow fade-in may never rise
// while a fade-out still loses one a tick.
void CWeaponElectroCone::_rampEffect(CEffect* effect, float yOffset, bool up, float rate, const Qorv::Quat& rot,
                                     float dt)
{
    if (!effect)
        return;
    Qorv::Vector3 offset;
    // The offset is turned with the saucer, so the effect stays on the saucer's own vertical axis
    // when it tilts. Unturned, it would slide off the hull in a bank.
    Qorv::QuatRotateVector(offset, rot, Qorv::Vector3(0.0f, yOffset, 0.0f));
    effect->SetControlPos(_saucerPos() + offset);
    effect->SetRot(rot);
    const float alpha = GetRampValue(static_cast<float>(effect->GetAlpha()), !up, up ? kConeFullAlpha : 0.0f, rate, dt);
    // Enabled on the way down too, or the fade-out would not be seen. At alpha 0 the effect stays
    // enabled.
    effect->Enable();
    // The ramp ends at 0 or 255, so the narrowing cannot wrap. With a ramp time of 0.5 s the rate
    // is 510, and a tick of 1/60 s adds 8.5: alpha goes 0, 8, 16.
    effect->SetAlpha(static_cast<unsigned char>(static_cast<int>(alpha)));
}

// Uses mpTuning unchecked, so call it only once the block is set. Height is the one above the
// ground, not the cone's altitude, which may be measured from water.
void CWeaponElectroCone::_updatePresentation(float dt, float height)
{
    const CParamBlockWeaponElectroCone* t = mpTuning;
    const bool inRange = height < t->mfMaxFiringAltitude;
    const bool outOfRange = height > t->mfMaxFiringAltitude;
    const bool firing = (muFlags & kFlagFiring) != 0;
    _rampLoop(mpFiringLoop, inRange && firing, t->mfFiringMinVolume, t->mfFiringMaxVolume, t->mfFiringMinPitch,
              t->mfFiringMaxPitch, mfFiringVolumeRate, mfFiringPitchRate, dt);
    _rampLoop(mpActiveLoop, inRange, t->mfActiveMinVolume, t->mfActiveMaxVolume, t->mfActiveMinPitch,
              t->mfActiveMaxPitch, mfActiveVolumeRate, mfActivePitchRate, dt);
    if (mpOutOfRangeLoop)
    {
        mpOutOfRangeLoop->SetControlPos(GetPos());
        // This pair is switched, not ramped: the loop and its effect start and stop on the same
        // condition, in the same tick.
        if (outOfRange && firing)
            conePlayLoop(mpOutOfRangeLoop);
        else
            mpOutOfRangeLoop->Stop();
    }
    Qorv::Quat rot;
    if (mpOwner)
        mpOwner->GetProvidedRot(rot);
    _rampEffect(mpActiveEffect, t->mfActiveEffectYOffset, inRange && firing, mfActiveAlphaRate, rot, dt);
    _rampEffect(mpInRangeEffect, t->mfInRangeEffectYOffset, inRange, mfInRangeAlphaRate, rot, dt);
    if (mpOutOfRangeEffect)
    {
        Qorv::Vector3 offset;
        Qorv::QuatRotateVector(offset, rot, Qorv::Vector3(0.0f, t->mfOutOfRangeEffectYOffset, 0.0f));
        mpOutOfRangeEffect->SetPos(_saucerPos() + offset);
        mpOutOfRangeEffect->SetRot(rot);
        if (outOfRange && firing)
            mpOutOfRangeEffect->Enable();
        else
            mpOutOfRangeEffect->Disable();
    }
}

void CWeaponElectroCone::_updateRechargeSound()
{
    if (!mpRechargeSound)
        return;
    // Capacity and pitch bend follow the energy upgrade, whereas the sound itself was chosen by
    // the recharge upgrade.
    const unsigned int level = _level(kSetEnergy);
    const float capacity = mpTuning->GetEnergy(level);
    // A capacity upgrade can start the sound again: 100 units fill a store of 100 but not one of
    // 150. The test for a capacity above 0 protects the division below.
    if (mfEnergy < capacity && IsSelected() && capacity > 0.0f)
    {
        conePlayLoop(mpRechargeSound);
        // With 25 of 100 units and a bend of 0.5 the pitch is 1 + 25 * 0.5 / 100 = 1.125; it nears
        // 1.5 as the store fills.
        mpRechargeSound->SetPitch(1.0f + mfEnergy * mpTuning->GetRechargePitchBend(level) / capacity);
    }
    else
    {
        mpRechargeSound->Stop();
    }
}
