/*
 * Runs the saucer's tether weapon, which picks up an object, carries it on a spring, and can drain
 * its health or pull a human aboard. A mode (none, carrying, abducting, draining) steers it:
 * button handlers change the mode, and _update steps it, then sets beams and loops to match. In
 * mode none the tick keeps the best target in mpHeld, so that object is a mere candidate until the
 * pickup button is pressed. The weapon listens for the held object's destruction, and _dropTarget
 * is the usual way back to none.
 */
#include "game/vehicles/ufo/CWeaponAbductionRay.h"

#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CRenderWorld.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidProp.h"
#include "game/actors/DamageTypes.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/world/CGameTriggerZones.h"
#include "game/state/CParamBlockWorld.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponAbductionRay)
QORV_DEFINE_GETAS(CWeaponAbductionRay, CWeaponUfo)

namespace {

// Used by _switchTo when there is no tuning to take a radius from.
constexpr float kAbductRayInitialRadius = 1.0f;
constexpr float kAbductRayAimLift = 0.1f;
constexpr float kAbductRayMaxRise = 1.0f; // a held object this far above the weapon is let go

// The level's global callbacks; a function the level lacks is skipped.
void abductRayCall(const char* name, CGameObject* object)
{
    // Without an object the callback receives no argument at all, rather than one null argument.
    const SScriptArg arg = SScriptArg::Object(object);
    CScriptCallSeam::Call(name, object ? &arg : nullptr, object ? 1 : 0);
}

// Null counts as not human, so mpHeld can be passed in without a test.
bool abductRayIsHuman(const CGameOidProp* object)
{
    return object && object->GetGameOidType() == CGameOid::kTagAIHuman;
}

} // namespace

// The targeting body is built when the ray is first switched on.
CWeaponAbductionRay::CWeaponAbductionRay() : muPickupTime(CGameTimer::suGameTimerLowerOrderMilliseconds + 0x80000000u)
{}

CWeaponAbductionRay::~CWeaponAbductionRay()
{
    _destroyPresentation();
    CVisual::DestroyObject(mpTetherEndEffect);
    CVisual::DestroyObject(mpDrainEffect);
    mpTetherEndEffect = nullptr;
    mpDrainEffect = nullptr;
    // The object keeps a pointer to this weapon as its listener, so the weapon has to take itself
    // off before it goes; otherwise a later destruction would notify a dead listener.
    if (mpHeld)
        mpHeld->RemoveListener(this);
    mpHeld = nullptr;
    SoundManager::DestroySound(mpTetherLoopSound);
    SoundManager::DestroySound(mpDrainLoopSound);
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The registration holds a raw pointer to this ray. It is removed only while this ray is still
    // the registered user, so that another ray's later registration survives.
    if (inventory && inventory->GetUpgradeCallbackUser(kUpgradeable) == this)
        inventory->UnregisterUpgradeCallback(kUpgradeable);
}

// ---- the saucer ----

CGameOidUfo* CWeaponAbductionRay::_saucer() const
{
    // Null without an owner, so callers test the result before they use it.
    return mpOwner ? static_cast<CGameOidUfo*>(mpOwner->GetAs(&CGameOidUfo::s_ClassInfo)) : nullptr;
}

// Without a saucer the height reads as 0, as if it stood on the ground.
float CWeaponAbductionRay::_heightAboveGround() const
{
    const CGameOidUfo* saucer = _saucer();
    return saucer ? saucer->GetHeightAboveGround() : 0.0f;
}

Qorv::Vector3 CWeaponAbductionRay::_saucerPos() const
{
    Qorv::Vector3 pos(0.0f, 0.0f, 0.0f);
    if (mpOwner)
        mpOwner->GetProvidedPos(pos);
    return pos;
}

// The margin ends targeting short of the full tether: with a length of 50 and a margin of 2,
// heights up to 48 count as in range.
bool CWeaponAbductionRay::_isGroundInRange() const
{
    return mpTuning && _heightAboveGround() <= mpTuning->mfMaxTetherLength - kGroundRangeMargin;
}

// The pointer is the one _setWeaponParams registered, and the cast is unchecked, so nothing but a
// CWeaponAbductionRay may be registered with this callback.
void CWeaponAbductionRay::HandleUpgradeCallback(CInventoryManager::EUpgradeable, unsigned short, void* weapon)
{
    auto* ray = static_cast<CWeaponAbductionRay*>(weapon);
    if (CGameOidUfo* saucer = ray ? ray->_saucer() : nullptr)
        saucer->DoUpgradeNotification();
}

// ---- set-up ----

bool CWeaponAbductionRay::_setWeaponParams(const CParamBlockWeapon* params)
{
    if (!CWeapon::_setWeaponParams(params))
        return false;
    // The set-up below reads mpTuning without a test, so it has to be assigned and checked first.
    // After a failed cast it stays null, which the tick and the buttons allow for.
    mpTuning = _tuningAs<CParamBlockWeaponAbductionRay>(params);
    if (!mpTuning)
        return false;
    _createLoopSounds();
    CInventoryManager::Instance()->RegisterUpgradeCallback(kUpgradeable, &CWeaponAbductionRay::HandleUpgradeCallback,
                                                           this);
    _buildPresentation();
    // Setting parameters again replaces the effects, so the earlier pair is destroyed first. The
    // new ones start hidden until a pickup or a drain shows them.
    CVisual::DestroyObject(mpTetherEndEffect);
    CVisual::DestroyObject(mpDrainEffect);
    mpTetherEndEffect = CBeamVisuals::MakeEffect(mpTuning->GetTetherEndEffect());
    _showEffect(mpTetherEndEffect, false);
    mpDrainEffect = CBeamVisuals::MakeEffect(mpTuning->GetDrainEffect());
    _showEffect(mpDrainEffect, false);
    return true;
}

// Without a tether loop neither loop exists.
void CWeaponAbductionRay::_createLoopSounds()
{
    SoundManager::DestroySound(mpTetherLoopSound);
    SoundManager::DestroySound(mpDrainLoopSound);
    // Cleared before the early return below, so a tuning without a tether loop leaves null
    // pointers, which _playLoops skips, and not pointers to destroyed sounds.
    mpTetherLoopSound = nullptr;
    mpDrainLoopSound = nullptr;
    CSoundArchetype* tether = mpTuning->GetTetherLoopSound();
    if (!tether)
        return;
    mpTetherLoopSound = CBeamVisuals::MakeAttachedSound(tether, mpOwner);
    mpDrainLoopSound = CBeamVisuals::MakeAttachedSound(mpTuning->GetDrainLoopSound(), mpOwner);
}

// ---- switching ----

void CWeaponAbductionRay::_switchTo()
{
    CWeapon::_switchTo();
    const float h = _heightAboveGround();
    // The same product that _updateTargeting applies on each tick, so the collision starts at its
    // working size: a radius of 4 at a scale of 1.5 gives 6.
    const float radius =
        mpTuning ? mpTuning->mfTargetingRadius * mpTuning->GetReticuleScale(h) : kAbductRayInitialRadius;
    mTargeting.ActivateCollision(radius, _saucerPos());
    _playVibration(mpTuning ? mpTuning->mpSwitchToVib : nullptr);
}

// Carrying and draining do not block a switch, because _switchFrom ends them; an abduction has to
// finish first.
bool CWeaponAbductionRay::_canSwitchFrom()
{
    return CWeaponUfo::_canSwitchFrom() && meMode != kModeAbducting;
}

// Leaves the base's trigger, firing, mesh and transition state as they are.
void CWeaponAbductionRay::_switchFrom()
{
    // Has to come before _dropTarget, which clears mpHeld. A human already on the way up is taken
    // aboard rather than dropped.
    if (meMode == kModeAbducting)
        _completeAbduction();
    // Ending the drain first puts a held object back to carrying, so _dropTarget takes its
    // carrying branch and does not play the drain death rumble.
    _drainStop();
    _dropTarget();
    mTargeting.DeactivateCollision();
    // Freed while off: an owner dropped with the level's memory must not keep it.
    mTargeting.ReleaseBody();
}

// Ends the action as _switchFrom does but leaves the targeting active, so the next tick can choose
// a new target.
void CWeaponAbductionRay::_triggerCancel()
{
    if (meMode == kModeAbducting)
        _completeAbduction();
    _drainStop();
    _dropTarget();
}

void CWeaponAbductionRay::_EMPEffectOn()
{
    CWeapon::_EMPEffectOn();
    // No _completeAbduction here: a human being pulled up is let go, not taken aboard.
    _dropTarget();
}

// ---- buttons ----

void CWeaponAbductionRay::PickupButtonPress()
{
    // The flag allows one action between two ticks, since _update clears it. Without it a press
    // that reaches several handlers could pick an object up and start draining it at once.
    if (mbActionTaken)
        return;
    // The last tick's targeting found nothing to hold. The flag stays clear, so another handler,
    // such as a drain in a special zone, can still use the press.
    if (!mpHeld)
    {
        _playVibration(mpTuning ? mpTuning->mpInvalidTargetVib : nullptr);
        return;
    }
    if (meMode != kModeNone)
        return;
    mbActionTaken = true;
    meMode = kModeCarrying;
    mpHeld->AbductionRayPickUp();
    // _dropTarget measures a human's carry time from here.
    muPickupTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
    if (mpTetherEndEffect)
    {
        Qorv::Vector3 carry;
        mpHeld->GetSaucerCarryPos(carry);
        mpTetherEndEffect->SetPos(carry);
        _showEffect(mpTetherEndEffect, true);
    }
    _playVibration(mpTuning ? mpTuning->mpPickupVib : nullptr);
    // Called last, with the mode already set, so that if the script destroys the object,
    // OnGameObjectDestroyed can undo a finished pickup.
    abductRayCall("GBL_OnAbductionRayPickup", mpHeld);
}

void CWeaponAbductionRay::AbductAIButtonPress()
{
    // Being the current target is not enough: the human must have been picked up before.
    if (mbActionTaken || !mpHeld || meMode != kModeCarrying || !abductRayIsHuman(mpHeld))
        return;
    mbActionTaken = true;
    meMode = kModeAbducting;
    if (CSoundArchetype* sound = mpTuning ? mpTuning->GetAbductSound() : nullptr)
        SoundManager::PlayFireAndForget(sound, _saucerPos(), 1.0f);
    _showEffect(mpTetherEndEffect, false);
    _showEffect(mpDrainEffect, false);
    _playVibration(mpTuning ? mpTuning->mpAbductVib : nullptr);
}

void CWeaponAbductionRay::DrainButtonPress()
{
    if (mbActionTaken)
        return;
    const int player = GetOwnerPlayerId();
    const CVibrationSequence* rumble = mpTuning ? mpTuning->GetDrainVibSequence() : nullptr;
    // There are two kinds of drain. A held object is drained by _updateDraining and must be
    // carried and not human; with nothing held, a special zone is drained and the scripts do the
    // work.
    if (mpHeld)
    {
        if (meMode != kModeCarrying || abductRayIsHuman(mpHeld))
            return;
        mbActionTaken = true;
        meMode = kModeDraining;
        _showEffect(mpDrainEffect, true);
        if (rumble && player != -1)
            ProtoControls::BeginContinuousVibration(player, *rumble);
        return;
    }
    if (!mpSpecialZone)
        return;
    mbActionTaken = true;
    // A further press during a running zone drain uses up the action but does not call the begin
    // script again.
    if (meMode == kModeDraining)
        return;
    meMode = kModeDraining;
    if (rumble && player != -1)
        ProtoControls::BeginContinuousVibration(player, *rumble);
    abductRayCall("GBL_SpecialAbductionDrainBegin", nullptr);
}

void CWeaponAbductionRay::DropButtonPress()
{
    // Abducting is not among the modes accepted, so this button cannot drop a human on the way up.
    if (mbActionTaken || !mpHeld || (meMode != kModeCarrying && meMode != kModeDraining))
        return;
    _dropTarget();
    mbActionTaken = true;
}

// The targeting body touches something, yet the tick has taken nothing, as happens when the saucer
// is above the limit in _isGroundInRange.
bool CWeaponAbductionRay::HasAbductionTargetOutOfRange()
{
    return !mpHeld && mTargeting.HasTargets();
}

void CWeaponAbductionRay::SpecialAbductionZoneLeave(const CTriggerZoneSpecialAbduction*)
{
    // Has to run while mpSpecialZone is still set, because _drainStop uses it to leave the mode
    // and call the end script. With an object held, the drain is that object's and goes on.
    if (!mpHeld)
        _drainStop();
    mpSpecialZone = nullptr;
}

// ---- letting go ----

void CWeaponAbductionRay::_finishDrainRumble()
{
    const int player = GetOwnerPlayerId();
    // The same conditions under which DrainButtonPress begins the rumble.
    if (mpTuning && mpTuning->GetDrainVibSequence() && player != -1)
        ProtoControls::FinishContinuousVibration(player);
}

void CWeaponAbductionRay::_drainStop()
{
    _showEffect(mpDrainEffect, false);
    if (meMode != kModeDraining)
        return;
    _finishDrainRumble();
    // A held object stays on the tether and is carried on; a zone drain has nothing to carry and
    // ends in mode none.
    if (mpHeld)
    {
        meMode = kModeCarrying;
    }
    else if (mpSpecialZone)
    {
        meMode = kModeNone;
        abductRayCall("GBL_SpecialAbductionDrainEnd", nullptr);
    }
}

void CWeaponAbductionRay::_dropTarget()
{
    // Works on a local copy, because a script callback can clear mpHeld through
    // OnGameObjectDestroyed.
    if (CGameOidProp* object = mpHeld)
    {
        // In mode none the object is a candidate that was never picked up, so it needs no drop and
        // no script call, just the removal of the listener.
        if (meMode != kModeNone)
        {
            object->AbductionRayDrop();
            // Abducting has no branch here; _completeAbduction reports to the scripts with its own
            // callback.
            if (meMode == kModeDraining)
            {
                abductRayCall("GBL_OnAbductionRayRelease", object);
                _finishDrainRumble();
                _playVibration(mpTuning ? mpTuning->mpDrainDeathVib : nullptr);
            }
            else if (meMode == kModeCarrying)
            {
                abductRayCall("GBL_OnAbductionRayRelease", object);
            }
            if (abductRayIsHuman(object))
            {
                // The unsigned subtraction stays right when the timer wraps: a pickup at
                // 0xFFFFFF00 and a drop at 0x00000F00 give 4096 ms, which is recorded as 4
                // seconds.
                const uint32_t seconds = static_cast<uint32_t>(
                    static_cast<float>(CGameTimer::suGameTimerLowerOrderMilliseconds - muPickupTime) * 0.001f);
                const CInventoryManager::InventoryItemSpec spec(
                    static_cast<CInventoryManager::EDesignerType>(object->GetDesignerType()),
                    static_cast<CInventoryManager::EAIEventType>(kAIEventLongestCarry));
                CInventoryManager::Instance()->SetItemCountIfGreater(spec, seconds);
            }
        }
        // A script callback may have destroyed it, and told us.
        if (mpHeld == object)
            object->RemoveListener(this);
    }
    // Also reached with nothing held, so after each call the mode is none and beams, effects and
    // loops are off.
    mpHeld = nullptr;
    meMode = kModeNone;
    _showBeams(false, false);
    _showEffect(mpTetherEndEffect, false);
    _showEffect(mpDrainEffect, false);
    _playLoops(false, false);
}

void CWeaponAbductionRay::OnGameObjectDestroyed(CGameObject* object)
{
    if (!object || object != static_cast<CGameObject*>(mpHeld))
        return;
    // Nothing else would end the drain's endless rumble or hide its effect.
    if (meMode == kModeDraining)
    {
        _finishDrainRumble();
        _showEffect(mpDrainEffect, false);
    }
    // The object is going away, so it gets neither a drop nor a listener removal. Beams and loops
    // are left to the next _update, which sets them from mode none.
    mpHeld = nullptr;
    meMode = kModeNone;
}

void CWeaponAbductionRay::_setHeld(CGameOidProp* object)
{
    // Runs on each tick in mode none, so an unchanged target must not be unregistered and
    // registered again.
    if (object == mpHeld)
        return;
    if (mpHeld)
        mpHeld->RemoveListener(this);
    mpHeld = object;
    if (mpHeld && !mpHeld->AddListener(this))
        mpHeld = nullptr; // untracked, it could not be held safely
}

// ---- the tick ----

void CWeaponAbductionRay::_update(float dt)
{
    CWeaponUfo::_update(dt);
    mbActionTaken = false;
    if (!mpTuning)
        return;
    // Comes before the mode step, because choosing a target needs the aim point computed here.
    _updateTargeting(dt);
    switch (meMode)
    {
        case kModeNone:
            // Out of range the target is null, which also releases the candidate of the tick
            // before.
            _setHeld(_isGroundInRange() ? mTargeting.GetBestTarget(mAimPoint) : nullptr);
            // A height of 20 on a tether of 50 gives 0.4; a tether length of zero gives 0 instead
            // of a division by zero.
            _setBeamAnimFraction(mpTuning->mfMaxTetherLength > 0.0f ? _heightAboveGround() / mpTuning->mfMaxTetherLength
                                                                    : 0.0f);
            break;
        case kModeAbducting:
            _updateHumanAbduction(dt);
            break;
        case kModeDraining:
            _updateDraining(dt);
            // A drained object still hangs on the tether and needs its forces. If the drain has
            // just dropped it, _updateCarry finds nothing held and applies none.
            _updateCarry(dt);
            break;
        case kModeCarrying:
            _updateCarry(dt);
            break;
    }
    // Shown and heard by the mode the steps left, so a drop this tick leaves no beam or loop behind.
    const bool tether = meMode == kModeAbducting || meMode == kModeCarrying;
    const bool drain = meMode == kModeDraining;
    _showBeams(tether, drain);
    if (tether)
        _updateFireBeamEffect(mTetherBeam, dt);
    if (drain)
        _updateFireBeamEffect(mDrainBeam, dt);
    // The tether loop runs in every mode but none, so a drain plays both loops although it shows
    // just the drain beam.
    _playLoops(meMode != kModeNone, drain);
    _updatePresentation(dt, mfReticuleScale);
}

void CWeaponAbductionRay::_updateTargeting(float dt)
{
    const float h = _heightAboveGround();
    mfReticuleScale = mpTuning->GetReticuleScale(h);
    const Qorv::Vector3 saucer = _saucerPos();
    mAimPoint = saucer;
    if (!mTargeting.IsActivated())
        return;
    float ground = saucer.y - h;
    // The higher of ground and water wins: a saucer at 30 with a height of 18 has its ground at
    // 12, and water at 15 moves the aim point up to the water surface.
    if (const CWaterHeightManager* water = CWaterHeightManager::Instance())
        ground = std::fmax(ground, water->GetWaterHeight(saucer.x, saucer.z));
    mAimPoint = Qorv::Vector3(saucer.x, ground + kAbductRayAimLift, saucer.z);
    mTargeting.Update(mAimPoint, mpTuning->mfTargetingRadius * mfReticuleScale, dt);
}

void CWeaponAbductionRay::_updateCarry(float dt)
{
    // With nothing held, a special zone keeps the mode alive, since its drain needs no object.
    if (!mpHeld)
    {
        if (!mpSpecialZone)
            meMode = kModeNone;
        return;
    }
    const Qorv::Vector3 w = GetPos();
    Qorv::Vector3 c;
    mpHeld->GetSaucerCarryPos(c);
    const Qorv::Vector3 d = w - c;
    // The length is compared squared, which saves a root. With the weapon at 20 and the object at
    // 21.5, d.y is -1.5 and the object is dropped.
    if (mpHeld->IsDead() || d.x * d.x + d.y * d.y + d.z * d.z > mpTuning->mfMaxTetherLengthSquared ||
        d.y < -kAbductRayMaxRise)
    {
        _dropTarget();
        return;
    }
    Qorv::Vector3 v;
    mpHeld->GetVelocity(v);
    const float m = mpHeld->GetMass();
    CGameOidUfo* saucer = _saucer();
    Qorv::Vector3 impulse(0.0f, 0.0f, 0.0f);
    // Close under the weapon, any rise relative to the saucer is cancelled at once: a mass of 2
    // rising at 5 under a saucer rising at 3 gets an impulse of -4. An object sinking relative to
    // the saucer gets none.
    if (d.y <= mpTuning->mfTooCloseBelowDist)
    {
        Qorv::Vector3 u(0.0f, 0.0f, 0.0f);
        if (saucer)
            saucer->GetVelocity(u);
        if (v.y - u.y > 0.0f)
            impulse.y = -(v.y - u.y) * m;
    }
    const float probe = saucer ? saucer->GetProbeHeight() : -1.0f;
    const float ideal = mpTuning->mfIdealTetherLength;
    const float clearance = mpTuning->mfMinGroundClearance;
    float y = w.y - ideal;
    // Aims for the ideal length but keeps the clearance above the probed level. With the weapon at
    // 50, an ideal of 10 and a clearance of 2, a probe of 30 gives 40, while a probe of 11 gives
    // 41, which is 2 above the level at 39.
    if (probe > -1.0f)
        y = w.y - probe + (probe >= ideal + clearance ? probe - ideal : clearance);
    const float g = CParamBlockWorld::spInstance ? CParamBlockWorld::spInstance->mfGravity : 0.0f;
    // A damped spring towards the point under the weapon. Scaling by mass gives light and heavy
    // objects the same acceleration, and the damping acts on the object's own velocity, not on its
    // speed relative to the saucer.
    const Qorv::Vector3 force(m * (mpTuning->mfSpringHorizontal * (w.x - c.x) - mpTuning->mfDampingHorizontal * v.x),
                              m * (mpTuning->mfSpringVertical * (y - c.y) - mpTuning->mfDampingVertical * v.y + g),
                              m * (mpTuning->mfSpringHorizontal * (w.z - c.z) - mpTuning->mfDampingHorizontal * v.z));
    const unsigned int group = saucer ? saucer->GetISectCollisionGroup() : 0u;
    mpHeld->AbductionRayCarry(group, impulse, force, saucer ? saucer->GetYaw() : 0.0f, dt);
}

void CWeaponAbductionRay::_updateHumanAbduction(float dt)
{
    if (!mpHeld)
    {
        meMode = kModeNone;
        return;
    }
    Qorv::Vector3 at;
    mpHeld->GetProvidedPos(at);
    const Qorv::Vector3 d = _saucerPos() - at;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float step = mpTuning->mfHumanAbductionSpeed * dt;
    // The rest of the way fits into this tick, so the abduction completes instead of overshooting:
    // a speed of 20 and a dt of 0.05 give a step of 1.
    if (length <= step)
    {
        _completeAbduction();
        return;
    }
    const Qorv::Vector3 direction = length > 0.0f ? d * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    Qorv::Quat rot;
    mpHeld->GetProvidedRot(rot);
    // Moves the human straight towards the saucer's present position, with its rotation kept, so
    // the path follows a moving saucer.
    mpHeld->ControlMotionUpdate(at + direction * step, rot, dt);
}

void CWeaponAbductionRay::_completeAbduction()
{
    if (!mpHeld)
        return;
    auto* human = static_cast<CGameOidAIHuman*>(mpHeld->GetAs(&CGameOidAIHuman::s_ClassInfo));
    // Taken while the human surely exists; after the hand-over it is looked up by handle, since
    // the pointer may no longer be valid.
    const uint32_t handle = human ? human->GetHandle() : 0u;
    // Comes before the hand-over, so the ray has already let go of the human and stopped listening
    // to it when the saucer takes it.
    _dropTarget();
    if (CGameOidUfo* saucer = _saucer())
        saucer->AbductHumanAI(human);
    // The human may be gone by now; the script hears of it only while it stands.
    if (CGameObject* still = human ? CGameObject::FromHandle(handle) : nullptr)
        abductRayCall("GBL_OnAbductionRayAbduct", still);
}

void CWeaponAbductionRay::_updateDraining(float dt)
{
    if (!mpHeld)
    {
        if (mpSpecialZone)
            return; // the level's scripts run that drain
        meMode = kModeNone;
        _showEffect(mpDrainEffect, false);
        _finishDrainRumble();
        return;
    }
    CInventoryManager* inventory = CInventoryManager::Instance();
    const unsigned int level = inventory->GetUpgradeLevel(kUpgradeable, 0);
    float amount = dt * mpTuning->GetDrainRate(level);
    const float health = mpHeld->GetHealth();
    CGameOidProp* object = mpHeld;
    const uint32_t handle = object->GetHandle();
    // The last portion is cut to the health left, so the saucer gains no more than the object had:
    // 1.5 due against 0.6 left gives 0.6.
    if (amount >= health)
    {
        amount = health;
        inventory->IncrementItemCount(CInventoryManager::InventoryItemSpec(
            static_cast<CInventoryManager::EInventoryItemGeneral>(kItemDrainedToDeath)));
        // Released before the killing damage and while the mode is still draining, so that the
        // release callback and the drain death rumble are given. mpHeld is cleared by this, hence
        // the saved object and handle.
        _dropTarget();
        if (!CGameObject::FromHandle(handle))
            return; // the release callback destroyed it
    }
    const int player = GetOwnerPlayerId();
    object->TakeDamage(amount, kDamageActionPlain, kDamageUfoAbductionDrain, GetPos(),
                       static_cast<EInflictorType>(player));
    // The saucer is credited with the same amount that was dealt to the object.
    if (CGameOidUfo* saucer = _saucer())
        saucer->ModifyHealth(amount, kInflictorNone);
}

// ---- shown and heard ----

void CWeaponAbductionRay::_showEffect(CEffect* effect, bool on)
{
    // An effect may not exist, so callers pass their pointers without a test.
    if (!effect)
        return;
    if (on)
        effect->Enable();
    else
        effect->Disable();
}

void CWeaponAbductionRay::_showBeams(bool tether, bool drain)
{
    tether ? mTetherBeam.Enable() : mTetherBeam.Disable();
    drain ? mDrainBeam.Enable() : mDrainBeam.Disable();
}

// A loop that plays is started again every tick; the sound system ignores a running loop's play.
void CWeaponAbductionRay::_playLoops(bool tether, bool drain)
{
    // Both arrays use the same order, the tether first and the drain second.
    CSound* const sounds[2] = {mpTetherLoopSound, mpDrainLoopSound};
    const bool play[2] = {tether, drain};
    for (int i = 0; i < 2; ++i)
    {
        if (!sounds[i])
            continue;
        if (play[i])
            sounds[i]->Play();
        else
            sounds[i]->Stop();
    }
}
