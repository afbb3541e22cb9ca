/*
 * Runs an AI-driven car from parameter blocks: one for the car, others for sounds, drop-off and
 * driving. The agent's behaviour states what it wants through the AIDesire methods, which record
 * the wish and, if the state allows, set speed, heading and sub-state and enter Moving. State
 * handlers picked from tables by miState then do the physics each tick, while PreCollideUpdate
 * swaps finished behaviours and moves the zones, ride pose and sounds. A behaviour change waits in
 * mbDrivingDone until that update. The two zones ahead of the car report through static callbacks
 * that carry the car's pointer, so they have to go before the car does.
 */
#include "game/bosses/cars/CGameOidAICar.h"

#include <initializer_list>

#include "engine/ai/BehaviorEmpty.h"
#include "engine/ai/PerceiveEmpty.h"
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/VectorMath.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/CForceAttachOffsetController.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CVisual.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/AIAiming.h"
#include "game/ai/AIManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CParamBlockAICarDropoff.h"
#include "game/bosses/cars/CParamBlockCarSounds.h"
#include "game/bosses/behaviors/B_CarDebug.h"
#include "game/bosses/behaviors/B_VehicleWander.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockTransmog.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CParamBlockWorld.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/QexPhysics.h"
#include "game/vehicles/CEngineSound.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAICar)

EventDefinition CGameOidAICar::sDropoffEvent("Dropoff", CGameOidAICar::s_ClassInfo);
EventDefinition CGameOidAICar::sDropoffFinishEvent("DropoffFinish", CGameOidAICar::s_ClassInfo);

void* CGameOidAICar::GetAs(const void* classInfo)
{
    // The result travels as a void pointer, which the receiver cannot adjust, so the step to the
    // CRidableVehicle part of the object has to be made here. Returning plain this would hand out
    // the wrong address.
    if (classInfo == &CRidableVehicle::s_ClassInfo)
        return static_cast<CRidableVehicle*>(this);
    return classInfo == &s_ClassInfo ? this : CGameOidAI::GetAs(classInfo);
}

namespace {

// Divides by the length, except for a zero quaternion, which gives a default-constructed one
// instead of a division by zero.
Qorv::Quat carNormalised(const Qorv::Quat& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return length > 0.0f ? Qorv::Quat(q.x / length, q.y / length, q.z / length, q.w / length) : Qorv::Quat();
}

} // namespace

CGameOidAICar::CGameOidAICar()
{
    // Every timer starts as run out: the first honk and drop-off go at once.
    const uint32_t runOut = CGameTimer::GetMilliseconds() + 0x80000000u;
    // Elapsed time is taken as an unsigned now minus start. With now at 1000 and the start
    // 0x80000000 ahead, the subtraction wraps to 2147483648 ms, far longer than the pauses it is
    // compared with.
    muHonkStart = runOut;
    muDropoffSuppressStart = runOut;
    SetGameOidType(kTagCar);
    _addKind(kKindCar);
    // The car's plumbing, not perception, hands the agent its behaviours.
    if (GameAIAgent* agent = GetAgent())
    {
        agent->SetPerceive(Qorv::AIAgent::Perceive::Empty);
        agent->SetBehavior(Qorv::AIAgent::Behavior::Empty);
    }
}

CGameOidAICar::~CGameOidAICar()
{
    // A pushed behaviour that no update has taken yet still holds its creator's reference, which
    // is given up here.
    if (mpPushedBehavior)
        mpPushedBehavior->Release();
    mpPushedBehavior = nullptr;
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sDropoffEvent));
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sDropoffFinishEvent));
    // The zone callbacks were registered with this car's raw pointer, so they are unregistered
    // before the car's memory goes.
    _destroyZones();
    if (mpEngineSound)
        CGameObject::DestroyObject(mpEngineSound);
    mpEngineSound = nullptr;
    SoundManager::DestroySound(mBrakeSound.mpSound);
    SoundManager::DestroySound(mSkidSound.mpSound);
    for (CVisual*& light : mapSirenLights)
    {
        if (light)
            CVisual::DestroyObject(light);
        light = nullptr;
    }
    SoundManager::DestroySound(mpSirenSound);
    mpSirenSound = nullptr;
    _destroyWake();
}

void CGameOidAICar::SetPropParameterBlock(const CParamBlockProp* block)
{
    _takePropParameterBlock(block);
}

void CGameOidAICar::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidAI::SetAIParameterBlock(block);
    // The class check leaves mpCarBlock null for a block of another kind, and such a car is
    // treated as having none. The const_cast is there because GetAs is called on a non-const
    // object.
    mpCarBlock = block ? static_cast<const CParamBlockAICar*>(
                             const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAICar::s_ClassInfo))
                       : nullptr;
    if (mpCarBlock)
    {
        mbRideable = mpCarBlock->mbRidable;
        mbCanBumpZeth = mpCarBlock->mbCanBumpZeth;
        muDestroyPriority = static_cast<uint32_t>(mpCarBlock->miDestroyPriority);
        // Both makers read mpCarBlock without a check, so they belong to this branch, after the
        // pointer is set. Each removes what an earlier block made, so a new block can be set on
        // the same car.
        _makeZones();
        _makeSirenLights();
    }
    else
    {
        // Without a car block nothing rides, bumps or outranks anything.
        mbRideable = false;
        mbCanBumpZeth = false;
        muDestroyPriority = 0;
    }
}

// Gives the car its first driving behaviour. Once mbDriven is set, further calls do nothing; later
// changes go through PushDrivingBlock or DrivingBehaviorDone.
void CGameOidAICar::SetDrivingBlock(const CParamBlockBehavior* block)
{
    if (!block || mbDriven)
        return;
    B_Base* behavior = block->MakeBehavior();
    if (!behavior)
    {
        Qorv::Log::Warning("AI", "car %s: its driving block %s makes no behaviour", GetName(), block->GetName());
        return;
    }
    // Asked for after the behaviour is made, because success marks the car as driven. A block that
    // makes nothing thus leaves the car free to take another block later.
    if (!_useAgent("the car will not drive"))
    {
        behavior->Release();
        return;
    }
    GetAgent()->SetBehavior(*behavior);
    _storeSlot(kBehaviorDefault, behavior); // the creator's reference, for after debug control
}

// Checks that there is an agent and marks the car as driven, which is what _onEnable looks at
// before enabling the agent. After a true result the callers use GetAgent() without checking it
// again.
bool CGameOidAICar::_useAgent(const char* what)
{
    if (!GetAgent())
    {
        Qorv::Log::Error("AI", "car %s has no agent: %s", GetName(), what);
        return false;
    }
    mbDriven = true;
    return true;
}

// Wakes the agent and puts the car back on the update list, which _onEnable may have taken it off
// for want of anything to drive. Call it after _useAgent has succeeded, as the agent is used
// unchecked.
void CGameOidAICar::_scheduleAgent()
{
    if (!IsEnabled())
        return; // enabling does it
    if (!GetAgent()->IsEnabled())
        _enableAgent();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CGameOidAICar::SetDebugBehavior()
{
    if (!_useAgent("no debug control"))
        return;
    // Goes to the agent alone. The default slot keeps the driving behaviour, so EndDebugControl
    // can find it again.
    GetAgent()->SetBehavior(GameAIProcess::Behavior::CarDebug());
    _scheduleAgent();
    LogDebugControl(*this, true);
}

void CGameOidAICar::EndDebugControl()
{
    LogDebugControl(*this, false);
    AIDesireIdle();
    if (!mbDriven)
        return;
    // The slot may hold a different behaviour from the one debug control interrupted, since
    // _takeNextDrivingBehavior goes on filling it in the meantime. An empty slot leaves the car
    // with the empty behaviour.
    if (B_Base* driving = GetBehaviorSlot(kBehaviorDefault))
        GetAgent()->SetBehavior(*driving);
    else
        GetAgent()->SetBehavior(Qorv::AIAgent::Behavior::Empty);
}

// Records the end and what follows; the agent keeps its present behaviour until PreCollideUpdate
// makes the change. With a null next and nothing pushed, the car ends up with the empty behaviour.
void CGameOidAICar::DrivingBehaviorDone(const CParamBlockBehavior* next)
{
    AIDesireIdle();
    mbDrivingDone = true;
    mpNextDrivingBlock = next;
}

// Makes the behaviour at once but hands it over at the next PreCollideUpdate, using the same flag
// as a finished one. False means nothing was queued and an earlier push still stands.
bool CGameOidAICar::PushDrivingBlock(const CParamBlockBehavior* block)
{
    if (!block)
        return false;
    B_Base* behavior = block->MakeBehavior();
    if (!behavior)
    {
        Qorv::Log::Warning("AI", "car %s: the pushed block %s makes no behaviour", GetName(), block->GetName());
        return false;
    }
    if (!_useAgent("the pushed behaviour will not run"))
    {
        behavior->Release();
        return false;
    }
    // There is room for one waiting behaviour: a second push before the update replaces the first,
    // whose reference is released here.
    if (mpPushedBehavior)
        mpPushedBehavior->Release();
    mpPushedBehavior = behavior;
    mbDrivingDone = true;
    _scheduleAgent();
    return true;
}

void CGameOidAICar::_takeNextDrivingBehavior()
{
    // The flag and the next block are cleared before any return, so one request is handled once. A
    // next block that loses to a push is dropped, not kept for later.
    mbDrivingDone = false;
    const CParamBlockBehavior* next = mpNextDrivingBlock;
    mpNextDrivingBlock = nullptr;
    if (!mbDriven)
        return;
    B_Base* behavior = mpPushedBehavior; // a push wins over the finished behaviour's next block
    mpPushedBehavior = nullptr;
    if (!behavior)
    {
        behavior = next ? next->MakeBehavior() : nullptr;
        if (next && !behavior)
            Qorv::Log::Warning("AI", "car %s: its next block %s makes no behaviour", GetName(), next->GetName());
    }
    // Under debug control the pad keeps the car: the behaviour drives it when it is given back.
    GameAIAgent* agent = GetAgent();
    const bool debugged = agent->GetBehavior() == &GameAIProcess::Behavior::CarDebug();
    if (!debugged && behavior)
        agent->SetBehavior(*behavior);
    else if (!debugged)
        agent->SetBehavior(Qorv::AIAgent::Behavior::Empty);
    // Stored under debug control too, so that EndDebugControl picks up the new behaviour. A null
    // empties the slot, in step with the empty behaviour set above.
    _storeSlot(kBehaviorDefault, behavior); // the creator's reference
}

void CGameOidAICar::_onEnable()
{
    // The prop's enabling, not the actor's: the agent picks no slot, and only
    // a car with something to drive goes on the AI schedule.
    CGameOidProp::_onEnable();
    if (mpEngineSound)
        mpEngineSound->Play();
    if (IsRidable())
    {
        // Twice: a rider carries no jump from where the car was before.
        _updateRideState();
        // If the car stood at x = 10 when last updated and is enabled at x = 50, the first call
        // leaves 10 as previous and 50 as current. This one makes both 50, so UpdateRider adds no
        // movement.
        _updateRideState();
    }
    _setPassengersShown(true);
    // The zones are put at the car's present pose before they are enabled, or they would begin to
    // sense at the place where they were last left.
    _placeZones();
    for (CTriggerZone* zone : {mpDetectionZone, mpWarningZone})
        if (zone)
            zone->Enable();
    if (mbDriven)
        _enableAgent();
    // A car that drives nothing is not updated until it does.
    if (!_needsUpdate() && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CGameOidAICar::PreCollideUpdate(float dt)
{
    CGameOidAI::PreCollideUpdate(dt);
    // Behaviour changes asked for by DrivingBehaviorDone or PushDrivingBlock take effect here,
    // after the base class's update.
    if (mbDrivingDone)
        _takeNextDrivingBehavior();
    _moveZones(dt);
    if (mpEngineSound)
        mpEngineSound->Update(dt);
    if (IsRidable())
        _updateRideState();
    _updateSurfaceSounds(dt);
}

void CGameOidAICar::OnMoving(float dt)
{
    _doBuoyancy(dt);
    if (_isWaterPowered())
        _doBoatPhysics(dt);
    else
        _doCarPhysics(dt);
    // _desireDrive sets kMovingRun for a fast drive, so slow driving does not bring on the lights
    // or the siren. The lights are enabled on each such tick, while the sound is started once.
    if (GetMovingSubState() == kMovingRun && !IsShrunk())
    {
        for (CVisual* light : mapSirenLights)
            CVisual::SetEnabled(light, true);
        // Once per life: a siren stopped by a drop-off, death or shrink stays off.
        if (mpSirenSound && !mbSirenStarted)
        {
            // A siren made while its level loaded lost its event to the
            // sound reset that ends the load: it is made afresh.
            if (!mpSirenSound->Start())
            {
                _makeSirenSound();
                if (mpSirenSound)
                    mpSirenSound->Start();
            }
            mbSirenStarted = true;
        }
    }
}

// The ride state and both zones take their rotation from here, so they tilt with a simulated car
// and stay level with one that has only a yaw.
void CGameOidAICar::GetProvidedRot(Qorv::Quat& rot) const
{
    // A car on its springs leans and pitches: the body's rotation is the car's.
    if (IsBodyDynamicInWorld())
        mpPhysicsBody->GetRot(rot);
    else
        Qorv::muBuildQuatFromYaw(rot, mfYaw);
}

void CGameOidAICar::Drive(const Qorv::Vector3& position, float yaw)
{
    // The old pose has to be copied before the new one overwrites it.
    mMoveFrom = mPosition;
    mfMoveFromYaw = mfYaw;
    mPosition = position;
    mfYaw = yaw;
    muMoveTime = CGameTimer::GetMilliseconds();
    mbMoved = true;
    // A car placed by hand carries its riders with it this tick.
    if (IsRidable())
        _updateRideState();
}

// Carries a rider along in two steps: first by the distance the car moved, then round the car's
// new position by the turn it made. With the car going from (0,0,0) to (0,0,2) and turning half
// round about the vertical, a rider at (1,0,0) goes to (1,0,2) and ends at (-1,0,2).
void CGameOidAICar::UpdateRider(Qorv::Vector3& pos, Qorv::Quat& desired, Qorv::Quat& current) const
{
    pos = pos + (mRidePos - mPrevRidePos);
    const Qorv::Quat& now = mRideRot;
    const Qorv::Quat& before = mPrevRideRot;
    // An unturned car needs just the shift above. The exact comparison also spares the rider's
    // rotations a needless renormalising.
    if (now.x == before.x && now.y == before.y && now.z == before.z && now.w == before.w)
        return;
    // The turn from the old rotation to the new, in world space, which is why it multiplies from
    // the left below. The conjugate stands in for the inverse, which holds for unit quaternions;
    // normalising the results keeps rounding errors from building up over many ticks.
    const Qorv::Quat q = carNormalised(now * before.Conjugate());
    desired = carNormalised(q * desired);
    current = carNormalised(q * current);
    Qorv::Vector3 offset;
    Qorv::QuatRotateVector(offset, q, pos - mRidePos);
    pos = mRidePos + offset;
}

// ---- a human the car runs into ----

// The human's side of the hit lives with the car: only cars hit humans.
void CGameOidAIHuman::HitByCar(CGameOidAICar* car, float speed)
{
    // Contact at a speed of 1 or less does no harm. A human already knocked down or moving as a
    // dynamic body is not hit again, so one collision does not deal its damage on each further
    // contact.
    if (IsKnockedDown() || IsBodyDynamicInWorld() || speed <= 1.0f)
        return;
    // Without a car the human's own position serves as the point of the hit.
    const Qorv::Vector3 at = car ? car->GetPosition() : mPosition;
    const CParamBlockAIHuman* h = mpHumanParams;
    TakeDamage(h ? h->mfHitByCarDamage : 0.0f, kDamageActionPlain, kDamageStandard, at, kInflictorNone);
    // The damage may have killed the human; the knockdown and stun are for survivors.
    if (IsDead())
        return;
    _setFlag(0, kFlag1KnockedDown, true);
    Stun(h ? h->mfHitByCarKnockdownDuration : 0.0f);
}

// The desire, throttle and yaw are stored before _desireDrive decides whether the car may act on
// them. They tell what was asked for, not what the car is doing.
void CGameOidAICar::AIDesireDrive(float throttle, float yaw)
{
    meDriveDesire = kDesireDrive;
    mfDesiredThrottle = throttle;
    mfRequestedYaw = yaw;
    Qorv::Log::Debug("AI", "car %s asked to drive at %.2f along %.3f", GetName(), throttle, yaw);
    _desireDrive(throttle, yaw, false);
}

void CGameOidAICar::AIDesireDriveFast(float throttle, float yaw)
{
    meDriveDesire = kDesireDriveFast;
    mfDesiredThrottle = throttle;
    mfRequestedYaw = yaw;
    Qorv::Log::Debug("AI", "car %s asked to drive fast at %.2f along %.3f", GetName(), throttle, yaw);
    _desireDrive(throttle, yaw, true);
}

// Turns a request into speed, heading and sub-state, then makes sure the car is in Moving. Does
// nothing without a car block or in a state that takes no desires.
void CGameOidAICar::_desireDrive(float throttle, float yaw, bool fast)
{
    if (!CanDesireChangeState() || !mpCarBlock)
        return;
    // Moving uses a dynamic body, so a car whose dynamics are switched off goes to Idle instead of
    // driving.
    if (!_noDynamicsFlag())
    {
        mfDesiredYaw = yaw;
        SetTargetYaw(yaw);
        // The throttle scales the block's speed for the chosen pace: a fast speed of 20 at
        // throttle 0.5 asks for 10.
        mfDesiredSpeed = (fast ? mpCarBlock->mfDriveFastSpeed : mpCarBlock->mfDriveSlowSpeed) * throttle;
        SetMovingSubState(fast ? kMovingRun : kMovingWalk0);
        // Comes last so that a car entering Moving finds its speed, yaw and sub-state set. For a
        // car already there it returns at once, and the new values alone change the driving.
        _enterMoving();
    }
    else
    {
        ChangeState(kStateIdle);
    }
}

void CGameOidAICar::AIDesireIdle()
{
    meDriveDesire = kDesireIdle;
    mfDesiredThrottle = 0.0f;
    Qorv::Log::Debug("AI", "car %s asked to stand", GetName());
    if (!CanDesireChangeState())
        return;
    // Standing is normally Moving with a desired speed of zero, not Idle. The sub-state also
    // leaves kMovingRun, so OnMoving stops switching the siren lights on.
    SetMovingSubState(kMovingWalk0);
    mfDesiredSpeed = 0.0f;
    // A car that stays in Moving brakes to a stop under its own physics.
    if (_noDynamicsFlag() && _isMovingStateDynamic())
        ChangeState(kStateIdle);
    else
        _enterMoving();
}

void CGameOidAICar::AllowAutopilot(bool allow)
{
    mbAllowAutopilot = allow;
    Qorv::Log::Debug("AI", "car %s autopilot %s", GetName(), allow ? "allowed" : "off");
}

void CGameOidAICar::AIDesireHonk()
{
    // Counts the requests, including refused ones; muHonksPlayed counts those that pass the state
    // and pause checks, even if the car has no honk sound.
    ++muHonks;
    if (miState != kStateIdle && miState != kStateMoving)
        return;
    const uint32_t now = CGameTimer::GetMilliseconds();
    if (now - muHonkStart < kHonkRepeatMs)
        return;
    muHonkStart = now;
    ++muHonksPlayed;
    Qorv::Log::Debug("AI", "car %s honks", GetName());
    if (mpHonkSound)
        SoundManager::PlayFireAndForget(mpHonkSound, mPosition, 1.0f);
}

// Maps a value to 0..1 between the two thresholds. With 2 and 10, a value of 4 gives 2 / 8 = 0.25,
// and anything from 10 up gives 1.
float CGameOidAICar::_carSoundCurve(float value, const CCarSoundParams& params)
{
    const float span = params.mfHighThreshold - params.mfLowThreshold;
    // With no room between the thresholds the ramp would divide by zero, so it becomes a step at
    // the low one.
    if (!(span > 0.0f))
        return value > params.mfLowThreshold ? 1.0f : 0.0f;
    const float t = (value - params.mfLowThreshold) / span;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Drives one surface sound by value. The one-shot kind plays once per rise above the low
// threshold; the persistent kind is created on the rise, faded and moved while it lasts, and
// destroyed when the value falls below.
void CGameOidAICar::_updateCarSounds(float dt, float value, CSoundArchetype* archetype, CCarSound& sound,
                                     const CCarSoundParams& params)
{
    const float speedSq = mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z;
    // Spreads 0..1 over the two volume scales: from 0.2 to 1.0, a t of 0.25 gives 0.4.
    const auto volumeAt = [&params](float t) {
        return params.mfLowVolumeScale + t * (params.mfHighVolumeScale - params.mfLowVolumeScale);
    };
    if (params.mbOneShot)
    {
        if (value <= params.mfLowThreshold)
        {
            sound.mbOneShotPlayed = false; // re-armed for the next time the value rises
            return;
        }
        if (speedSq > params.mfRequiredSpeed && !sound.mbOneShotPlayed)
        {
            if (archetype)
                SoundManager::PlayFireAndForget(archetype, mPosition, volumeAt(_carSoundCurve(value, params)));
            // Set even when there is no archetype, so the rise counts as used up until the value
            // falls back to the threshold.
            sound.mbOneShotPlayed = true;
        }
        return;
    }
    // The speed is needed to start the sound but not to keep it going; once playing, it ends when
    // the value drops below the low threshold. A value exactly on the threshold neither starts nor
    // stops it.
    if (!sound.mbPlaying && value > params.mfLowThreshold && speedSq > params.mfRequiredSpeed)
    {
        if (!sound.mpSound && archetype)
            sound.mpSound = SoundManager::CreatePersistent(archetype);
        if (!sound.mpSound)
            return; // the surface has no such sound
        sound.mpSound->Start();
        sound.mbPlaying = true;
        // Starting from zero lets the smoothing below fade the sound in.
        sound.mfVolume = 0.0f;
        sound.mfTargetVolume = 0.0f;
    }
    else if (sound.mbPlaying && value < params.mfLowThreshold)
    {
        SoundManager::DestroySound(sound.mpSound);
        sound.mpSound = nullptr;
        sound.mbPlaying = false;
        return;
    }
    if (!sound.mbPlaying || !sound.mpSound)
        return;
    sound.mfTargetVolume = volumeAt(_carSoundCurve(value, params));
    // Each call keeps the damping's share of the old volume and takes the rest from the target.
    // With a damping of 0.9 and a target of 1, the volume goes 0, 0.1, 0.19 and so on.
    sound.mfVolume = params.mfVolumeDamping * sound.mfVolume + (1.0f - params.mfVolumeDamping) * sound.mfTargetVolume;
    sound.mpSound->SetVolumeScale(sound.mfVolume);
    sound.mpSound->MoveToPos(mPosition, dt);
}

void CGameOidAICar::SetAISoundsParamBlock(const CParamBlockAISounds* block)
{
    auto* sounds = block ? static_cast<const CParamBlockCarSounds*>(
                               const_cast<CParamBlockAISounds*>(block)->GetAs(&CParamBlockCarSounds::s_ClassInfo))
                         : nullptr;
    mpSoundsBlock = sounds;
    mpHonkSound = sounds ? sounds->GetHonkSound() : nullptr;
    if (sounds)
        SetHonkTuning(sounds->mfHonkChance, sounds->mfHonkMinPause, sounds->mfHonkMaxPause);
    else
        SetHonkTuning(0.0f, 1.0f, 100.0f);
    // The new block brings a new siren, which may be started once in its turn.
    mbSirenStarted = false;
    _makeSirenSound();
}

void CGameOidAICar::_makeSirenSound()
{
    // Also called from OnMoving to replace a siren that would not start, so the old sound goes
    // first. Without a siren archetype the pointer stays null and the car is silent.
    SoundManager::DestroySound(mpSirenSound);
    mpSirenSound = nullptr;
    auto* siren = mpSoundsBlock ? ObjectReferenceAs<CSoundArchetype>(mpSoundsBlock->mpSirenSound) : nullptr;
    if (!siren)
        return;
    mpSirenSound = SoundManager::CreatePersistent(siren);
    if (mpSirenSound)
    {
        // The sound hangs at the first siren light's offset, or at the car's origin when there is
        // no car block.
        const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
        const Qorv::Vector3 offset = mpCarBlock ? mpCarBlock->mSirenOffset[0] : zero;
        (new CForceAttachOffsetController(mpSirenSound, this, zero, offset, false, zero))->HandleAttachment();
    }
}

void CGameOidAICar::AIDesireRev()
{
    // Counted before the state check, like the honks. Unlike them, revs have no pause between them
    // here.
    ++muRevs;
    if (miState != kStateIdle && miState != kStateMoving)
        return;
    Qorv::Log::Debug("AI", "car %s revs", GetName());
    if (auto* rev = mpSoundsBlock ? ObjectReferenceAs<CSoundArchetype>(mpSoundsBlock->mpRevSound) : nullptr)
        SoundManager::PlayFireAndForget(rev, mPosition, 1.0f);
}

void CGameOidAICar::AIDesireSpawnPassengers()
{
    // Noted even if the state or the suppression below refuses the request.
    mbSpawnAsked = true;
    if (!CanDesireChangeState())
        return;
    // The wait is measured as unsigned elapsed time, so a suppression of 0 ms blocks nothing.
    if (CGameTimer::GetMilliseconds() - muDropoffSuppressStart < muDropoffSuppressMs)
        return;
    _spawnPassengers();
}

void CGameOidAICar::SetPassengersOverride(EPassengerOverride value)
{
    // Going back to the default works out afresh what the car would show by itself: passengers, if
    // it is enabled and has not let them out.
    const bool shown =
        value == kPassengersShown || (value == kPassengersDefault && IsEnabled() && !mbPassengersDropped);
    // Applied directly: the override about to be stored must not block it.
    CGameOidProp::_setPassengersShown(shown);
    mbPassengersShown = shown;
    mePassengerOverride = value;
    Qorv::Log::Debug("AI", "car %s passengers %s", GetName(), mbPassengersShown ? "shown" : "hidden");
}

// ---- states ----

using Car = CGameOidAICar;

// Entry i handles state i, so this table and the two below must keep the order of the state
// numbers. A new state needs an entry in all three: one left out would be a null member pointer,
// which the callers do not catch, as they check just the range.
const Car::CarTick Car::sCarStateHandlers[kCarStateCount] = {
    &Car::OnIdle,    &Car::OnThrown, &Car::OnThrownRemote, &Car::OnPKHover, &Car::OnPKHoverRemote,
    &Car::OnCarried, &Car::OnDead,   &Car::OnFadeOut,      &Car::OnMoving,  &Car::OnTransmogrified,
};
const Car::CarTransition Car::sCarEnteringStateHandlers[kCarStateCount] = {
    &Car::OnIdleEnter,          &Car::OnThrownEnter,         &Car::OnThrownRemoteEnter, &Car::OnPKHoverEnter,
    &Car::OnPKHoverRemoteEnter, &Car::OnCarriedEnter,        &Car::OnDeadEnter,         &Car::OnFadeOutEnter,
    &Car::OnMovingEnter,        &Car::OnTransmogrifiedEnter,
};
const Car::CarTransition Car::sCarLeavingStateHandlers[kCarStateCount] = {
    &Car::OnIdleLeave,          &Car::OnThrownLeave,         &Car::OnThrownRemoteLeave, &Car::OnPKHoverLeave,
    &Car::OnPKHoverRemoteLeave, &Car::OnCarriedLeave,        &Car::OnDeadLeave,         &Car::OnFadeOutLeave,
    &Car::OnMovingLeave,        &Car::OnTransmogrifiedLeave,
};

void CGameOidAICar::_onLeaveState()
{
    // A state outside the table runs no handler, which covers negative values too.
    if (miState >= 0 && miState < kCarStateCount)
        (this->*sCarLeavingStateHandlers[miState])();
}

void CGameOidAICar::_onEnterState()
{
    if (miState >= 0 && miState < kCarStateCount)
        (this->*sCarEnteringStateHandlers[miState])();
}

void CGameOidAICar::_manageState(float dt)
{
    if (miState >= 0 && miState < kCarStateCount)
        (this->*sCarStateHandlers[miState])(dt);
}

// Moving is simulated whatever else holds. A dead car that is thrown, dead or fading out gets the
// world-only scheme; the remaining cases are left to the base class.
CGameOidProp::EMotionScheme CGameOidAICar::_getMotionSchemeForState(int state) const
{
    if (state == kStateMoving)
        return kMotionSimulated;
    if (IsDead() && (state == kStateThrown || state == kStateDead || state == kStateFadeOut))
        return kMotionSimulatedWorldOnly;
    return CGameOidAI::_getMotionSchemeForState(state);
}

// The common gate for drive, idle and drop-off requests: a car that is thrown, carried, dead or
// shrunk keeps its state.
bool CGameOidAICar::CanDesireChangeState() const
{
    return (miState == kStateIdle || miState == kStateMoving) && !IsShrunk();
}

// Either flag counts, whether or not the car is dead. A car without a prop block counts as having
// its dynamics on.
bool CGameOidAICar::_noDynamicsFlag() const
{
    const CParamBlockProp* pb = mpParamBlock;
    return pb && (pb->HasFlagA(CParamBlockProp::kDisableDynamics) ||
                  pb->HasFlagA(CParamBlockProp::kDisableDynamicsUntilDead));
}

void CGameOidAICar::OnThrown(float dt)
{
    CGameOidProp::OnThrown(dt);
    // Clears the speed left from the last drive request before the physics below runs.
    mfDesiredSpeed = 0.0f;
    // A thrown car still rights itself on its tyres (a boat on its hull) when it lands.
    if (_isWaterPowered())
        _doBoatPhysics(dt);
    else
        _doCarPhysics(dt);
}

void CGameOidAICar::OnDeadEnter()
{
    CGameOidProp::OnDeadEnter();
    _stopSiren();
}

void CGameOidAICar::OnMovingLeave()
{
    // OnMoving applies the buoyancy on each of its ticks; leaving the state ends it and removes
    // the wake with it.
    _cleanupBuoyancy();
    _destroyWake();
}

void CGameOidAICar::OnTransmogrifiedEnter()
{
    mfSpeed = 0.0f;
    _setMotionScheme(kMotionAtRest);
    _stopSiren();
}

void CGameOidAICar::_stopSiren()
{
    for (CVisual* light : mapSirenLights)
        CVisual::SetEnabled(light, false);
    // mbSirenStarted is left set, which keeps OnMoving from starting the sound again.
    if (mpSirenSound)
        mpSirenSound->Stop();
}

void CGameOidAICar::_restoreFromThrownState()
{
    // Death is tested first, because a dead car may carry the no-dynamics flag as well and must
    // not go back to Idle.
    if (IsDead())
        ChangeState(kStateDead);
    else if (_noDynamicsFlag())
        ChangeState(kStateIdle);
    else
        _enterMoving();
}

void CGameOidAICar::_enterMoving()
{
    // A car already moving must not run its leave and enter handlers again, which would drop its
    // buoyancy and wake.
    if (miState == kStateMoving)
        return;
    // The body goes dynamic first, keeping the car's heading; the state change then finds it so.
    const float targetYaw = mfTargetFacingYaw;
    _useDynamicBody();
    // Puts back the yaw copied before the body changed, so the heading _desireDrive has just set
    // is not lost.
    SetTargetYaw(targetYaw);
    ChangeState(kStateMoving);
}

// ---- sensors ----

namespace {

// The body that set off a trigger event, or null for an event of another type. The zone handlers
// accept the null and ignore it.
CRigidBodyOwner* carZoneOwner(const Qorv::Event& event)
{
    if (event.muType != CTriggerEvent::TriggerEventType())
        return nullptr;
    return static_cast<const CTriggerEvent&>(event).mpBodyOwner;
}

// Half the car's length along its heading, from its body's shape.
float carHalfLength(const CPhysicsParams* params)
{
    if (!params)
        return 0.0f;
    switch (params->muShapeKind)
    {
        case CPhysicsParams::kShapeBox:
        case CPhysicsParams::kShapeMultipleBoxes:
            return 0.5f * params->mDimensions.z;
        // A sphere's x is taken as its full width, so it is halved like a box's length.
        case CPhysicsParams::kShapeSphere:
            return 0.5f * params->mDimensions.x;
        default:
            // Other shapes count as having no length, and the zones are then measured from the
            // car's centre.
            return 0.0f;
    }
}

} // namespace

// The void pointer is the this given when _makeZones registered the callback; it turns the plain
// event into a call on that car.
void CGameOidAICar::DetectionEnterCallback(Qorv::Event& event, void* car)
{
    if (car)
        static_cast<CGameOidAICar*>(car)->DetectionZoneEnter(carZoneOwner(event));
}

void CGameOidAICar::DetectionLeaveCallback(Qorv::Event& event, void* car)
{
    if (car)
        static_cast<CGameOidAICar*>(car)->DetectionZoneLeave(carZoneOwner(event));
}

void CGameOidAICar::WarningEnterCallback(Qorv::Event& event, void* car)
{
    if (car)
        static_cast<CGameOidAICar*>(car)->WarningZoneEnter(carZoneOwner(event));
}

void CGameOidAICar::WarningLeaveCallback(Qorv::Event& event, void* car)
{
    if (car)
        static_cast<CGameOidAICar*>(car)->WarningZoneLeave(carZoneOwner(event));
}

// Sorts what comes in three ways: humans and other bodies are counted, while a Zeth is kept by
// pointer and not counted.
void CGameOidAICar::DetectionZoneEnter(CRigidBodyOwner* owner)
{
    if (!_countsInDetectionZone(owner))
        return;
    auto* oid = static_cast<CGameOid*>(owner->GetAs(&CGameOid::s_ClassInfo));
    if (oid && oid->GetGameOidType() == kTagAIHuman)
        ++miPedestrianCount;
    else if (oid && oid->GetGameOidType() == kTagZeth)
    {
        // The first Zeth holds the place until it leaves, is destroyed or the zones are torn down.
        // Another one entering meanwhile is ignored.
        if (!mpZethObstruction)
        {
            mpZethObstruction = oid;
            oid->AddListener(this); // a destroyed alien must not stay behind
        }
    }
    else
        ++miObstructionCount;
}

void CGameOidAICar::DetectionZoneLeave(CRigidBodyOwner* owner)
{
    if (!_countsInDetectionZone(owner))
        return;
    auto* oid = static_cast<CGameOid*>(owner->GetAs(&CGameOid::s_ClassInfo));
    if (oid && oid->GetGameOidType() == kTagAIHuman)
    {
        // The counts go back to zero when the zones are destroyed, so a leave without its enter
        // must not take them below it.
        if (miPedestrianCount > 0)
            --miPedestrianCount;
    }
    else if (oid && oid->GetGameOidType() == kTagZeth)
    {
        // A Zeth that was ignored on entering must not clear the one being held.
        if (mpZethObstruction == oid)
        {
            oid->RemoveListener(this);
            mpZethObstruction = nullptr;
        }
    }
    else if (miObstructionCount > 0)
        --miObstructionCount;
}

// Used on entering and on leaving alike. Both must judge a body the same way, or the counts would
// drift.
bool CGameOidAICar::_countsInDetectionZone(CRigidBodyOwner* owner) const
{
    // The car is compared both as a body owner and as a game object, since another owner may lead
    // back to this same car through GetAs.
    if (!owner || owner == static_cast<const CRigidBodyOwner*>(this) ||
        owner->GetAs(&CGameOid::s_ClassInfo) == static_cast<const CGameOid*>(this))
        return false;
    // Other sensors (trigger and sound zones) are volumes, not bodies in the way.
    const int type = owner->GetRigidBodyOwnerType();
    return type != kRigidBodyOwnerTriggerZone && type != kRigidBodyOwnerDSPTriggerZone;
}

void CGameOidAICar::WarningZoneEnter(CRigidBodyOwner* owner)
{
    if (!owner || owner == static_cast<CRigidBodyOwner*>(this))
        return;
    // Each human keeps its own tally of warnings, raised here and lowered in WarningZoneLeave, so
    // several cars can threaten it at once.
    if (auto* human = static_cast<CGameOidAIHuman*>(owner->GetAs(&CGameOidAIHuman::s_ClassInfo)))
        human->AddIncomingCarWarning();
}

void CGameOidAICar::WarningZoneLeave(CRigidBodyOwner* owner)
{
    if (!owner || owner == static_cast<CRigidBodyOwner*>(this))
        return;
    if (auto* human = static_cast<CGameOidAIHuman*>(owner->GetAs(&CGameOidAIHuman::s_ClassInfo)))
        human->RemoveIncomingCarWarning();
}

void CGameOidAICar::OnGameObjectDestroyed(CGameObject* object)
{
    // Drops the pointer before it dangles. The listener is not removed, as the object itself is
    // going.
    if (mpZethObstruction && object == static_cast<CGameObject*>(mpZethObstruction))
        mpZethObstruction = nullptr;
    CGameOidAI::OnGameObjectDestroyed(object);
}

// Needs a car block. Both zones are created at the car's own position; _placeZones and _moveZones
// put them ahead of it.
void CGameOidAICar::_makeZones()
{
    _destroyZones();
    Qorv::Quat rot;
    GetProvidedRot(rot);
    const auto keyframed = static_cast<ETriggerZoneMotionType>(1);
    // A width of zero or less in the data means no detection zone. The warning zone has fixed
    // sizes and is made regardless.
    if (mpCarBlock->mDetectionZoneSize.x > 0.0f)
    {
        mpDetectionZone = new CTriggerZone(mPosition, rot, mpCarBlock->mDetectionZoneSize, kTriggerZoneBox,
                                           kDetectionZoneLayer, keyframed);
        Qorv::RegisterForEvent(mpDetectionZone->GetEnterEventID(), DetectionEnterCallback, this);
        Qorv::RegisterForEvent(mpDetectionZone->GetLeaveEventID(), DetectionLeaveCallback, this);
    }
    mpWarningZone =
        new CTriggerZone(mPosition, rot, Qorv::Vector3(kWarningZoneWidth, kWarningZoneHeight, kWarningZoneLength),
                         kTriggerZoneBox, kWarningZoneLayer, keyframed);
    Qorv::RegisterForEvent(mpWarningZone->GetEnterEventID(), WarningEnterCallback, this);
    Qorv::RegisterForEvent(mpWarningZone->GetLeaveEventID(), WarningLeaveCallback, this);
    // A car already enabled when it gets its block has gone past the enabling in _onEnable, so its
    // new zones are switched on here.
    if (IsEnabled())
    {
        if (mpDetectionZone)
            mpDetectionZone->Enable();
        mpWarningZone->Enable();
    }
}

void CGameOidAICar::_destroyZones()
{
    if (mpDetectionZone)
    {
        // The event IDs come from the zone, so unregistering has to happen while it still exists.
        Qorv::UnregisterForEvent(mpDetectionZone->GetEnterEventID(), DetectionEnterCallback, this);
        Qorv::UnregisterForEvent(mpDetectionZone->GetLeaveEventID(), DetectionLeaveCallback, this);
        CGameObject::DestroyObject(mpDetectionZone);
        mpDetectionZone = nullptr;
    }
    if (mpWarningZone)
    {
        Qorv::UnregisterForEvent(mpWarningZone->GetEnterEventID(), WarningEnterCallback, this);
        Qorv::UnregisterForEvent(mpWarningZone->GetLeaveEventID(), WarningLeaveCallback, this);
        CGameObject::DestroyObject(mpWarningZone);
        mpWarningZone = nullptr;
    }
    // With the callbacks gone no leave event will arrive, so the held Zeth is let go and the
    // counts are cleared by hand.
    if (mpZethObstruction)
        mpZethObstruction->RemoveListener(this);
    mpZethObstruction = nullptr;
    miObstructionCount = 0;
    miPedestrianCount = 0;
}

// Stands a zone 1 above the car's position and the given distance beyond its front, turned with
// the car. For a box 4 long and ahead = 3, the local offset is (0, 1, 5).
void CGameOidAICar::_zonePose(float ahead, Qorv::Vector3& pos, Qorv::Quat& rot) const
{
    GetProvidedRot(rot);
    Qorv::Vector3 offset;
    Qorv::QuatRotateVector(offset, rot, Qorv::Vector3(0.0f, 1.0f, ahead + carHalfLength(mpPhysicsParams)));
    pos = mPosition + offset;
}

float CGameOidAICar::_detectionZoneAhead() const
{
    return mpCarBlock ? mpCarBlock->mfDetectionZoneOffset : 0.0f;
}

void CGameOidAICar::_moveZones(float dt)
{
    // The zones are moved over dt, so a tick that takes no time leaves them where they are.
    if (!(dt > 0.0f))
        return;
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    if (mpDetectionZone)
    {
        _zonePose(_detectionZoneAhead(), pos, rot);
        mpDetectionZone->UpdatePosRot(pos, rot, dt);
    }
    if (mpWarningZone)
    {
        _zonePose(kWarningZoneAhead, pos, rot);
        mpWarningZone->UpdatePosRot(pos, rot, dt);
    }
}

// Sets the zones' poses outright instead of moving them over a time step; _onEnable uses it
// because the car may be far from where they last stood.
void CGameOidAICar::_placeZones()
{
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    if (mpDetectionZone)
    {
        _zonePose(_detectionZoneAhead(), pos, rot);
        mpDetectionZone->SetControlPosRot(pos, rot);
    }
    if (mpWarningZone)
    {
        _zonePose(kWarningZoneAhead, pos, rot);
        mpWarningZone->SetControlPosRot(pos, rot);
    }
}

// ---- sirens, engine and riding ----

void CGameOidAICar::_makeSirenLights()
{
    const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 2; ++i)
    {
        // A second block replaces the lights of the first, so the old one is destroyed before its
        // slot is reused.
        if (mapSirenLights[i])
            CVisual::DestroyObject(mapSirenLights[i]);
        mapSirenLights[i] = nullptr;
        const CAnimObjectArchetype* archetype = mpCarBlock->GetSirenArchetype(i);
        CVisual* light = archetype ? archetype->MakeVisual() : nullptr;
        // A side without an archetype, or whose visual could not be made, keeps a null slot.
        if (!light)
            continue;
        mapSirenLights[i] = light;
        (new CForceAttachOffsetController(light, this, zero, mpCarBlock->mSirenOffset[i], true, Qorv::Quat()))
            ->HandleAttachment();
    }
}

uint32_t CGameOidAICar::_onInit()
{
    const uint32_t result = CGameOidAI::_onInit();
    // Anything but 0 is a failure of the base class, passed on before an engine sound is made.
    if (result != 0)
        return result;
    auto* archetype = mpSoundsBlock ? ObjectReferenceAs<CEngineSoundArchetype>(mpSoundsBlock->mpEngineSound) : nullptr;
    CGameObject* made = archetype && !mpEngineSound ? archetype->MakeObject() : nullptr;
    // When nothing was made the present sound stays. An object that is not an engine sound gives
    // null here and is destroyed just below, so it does not leak.
    mpEngineSound = made ? static_cast<CEngineSound*>(made->GetAs(&CEngineSound::s_ClassInfo)) : mpEngineSound;
    if (made && !mpEngineSound)
        CGameObject::DestroyObject(made);
    if (mpEngineSound)
        mpEngineSound->SetParent(this);
    return 0;
}

void CGameOidAICar::_onDisable()
{
    // The car's own sound and zones are switched off before the base class disables the rest.
    if (mpEngineSound)
        mpEngineSound->Stop();
    for (CTriggerZone* zone : {mpDetectionZone, mpWarningZone})
        if (zone)
            zone->Disable();
    CGameOidAI::_onDisable();
}

// Shifts the current pose to previous and reads the new one; UpdateRider works on the difference.
// Two calls with no movement between them make both poses equal, so a rider is then not moved.
void CGameOidAICar::_updateRideState()
{
    mPrevRidePos = mRidePos;
    mPrevRideRot = mRideRot;
    mRidePos = mPosition;
    GetProvidedRot(mRideRot);
}

// ---- passengers ----

void CGameOidAICar::_setPassengersShown(bool shown)
{
    // A set override wins over enabling and drop-offs, which call this method.
    if (mePassengerOverride != kPassengersDefault)
        return;
    mbPassengersShown = shown;
    CGameOidProp::_setPassengersShown(shown);
}

void CGameOidAICar::SetCarDropoffParameterBlock(CParamBlockAICarDropoff* block)
{
    mpDropoffParams = block;
    auto* interval =
        block ? static_cast<CParamBloAICarDropoffInterval*>(block->GetAs(&CParamBloAICarDropoffInterval::s_ClassInfo))
              : nullptr;
    // Each seat starts with the interval block's count. Other kinds of block, a null one and
    // counts of zero or less leave the seat at 0.
    for (int seat = 0; seat < CParamBlockAICarDropoff::kSeats; ++seat)
        mauRemainingDropoffs[seat] = interval && interval->maSeats[seat].miCount > 0
                                         ? static_cast<uint32_t>(interval->maSeats[seat].miCount)
                                         : 0;
}

void CGameOidAICar::SuppressDropOff(float seconds)
{
    muDropoffSuppressStart = CGameTimer::GetMilliseconds();
    // Seconds become whole milliseconds, 2.5 giving 2500; zero or less ends the suppression. A new
    // call replaces the running wait and does not add to it.
    muDropoffSuppressMs = seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0;
}

// Lets passengers out through the drop-off block. Until the block reports that it is done, each
// accepted request calls it again; after that the method returns at once.
void CGameOidAICar::_spawnPassengers()
{
    if (!mpDropoffParams || mbPassengersDropped)
        return;
    Qorv::Log::Debug("AICar", "%s lets out its passengers", GetName());
    int player = -1;
    const CGameOid* focus = GetMostInterestingObject();
    // Looks for the player whose avatar is the car's object of most interest. The number stays -1
    // when there is no such object or it is no player's avatar.
    for (int i = 0; focus && i < CPlayerManager::smiNumPlayers && i < CPlayerManager::kMaxPlayers; ++i)
        if (CPlayer* p = CPlayerManager::smapPlayerList[i]; p && p->GetCurrentAvatar() == focus)
        {
            player = i;
            break;
        }
    _setPassengersShown(false);
    mbPassengersDropped = mpDropoffParams->DropOff(this, player);
    // A true result from DropOff marks the end, so the heat type change and the finish event wait
    // for it. The siren stops in either case.
    if (CanDesireChangeState() && mbPassengersDropped)
    {
        if (CHeatManager* heat = CHeatManager::Instance())
            heat->ChangeHeatType(this, CHeatManager::kHeatCivilianVehicle);
        CGameEvent event(this, MakeEventID(sDropoffFinishEvent));
        SendEventToScript(sDropoffFinishEvent, event);
    }
    _stopSiren();
}

void CGameOidAICar::SendDropoffEvent(CGameObject* person)
{
    CGameEvent event(this, MakeEventID(sDropoffEvent));
    const char* callback = nullptr;
    // Receivers may fill in the name of a script callback. If none does, there is no script to
    // call with the car and the person.
    Qorv::SendEvent(MakeEventID(sDropoffEvent), event, &callback);
    if (!callback)
        return;
    const CScriptCallSeam::SArg args[2] = {CScriptCallSeam::SArg::Object(this), CScriptCallSeam::SArg::Object(person)};
    CScriptCallSeam::Call(callback, args, 2);
}

// ---- collisions, damage and death ----

bool CGameOidAICar::OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3& point, float impactSpeed, bool& handled)
{
    CGameOidAI::OnCollidedDynamicProp(other, point, impactSpeed, handled);
    // A car hits others only under its own driving: one that is thrown or standing idle does not
    // set off HitByCar.
    if (other && miState == kStateMoving)
        other->HitByCar(this, impactSpeed);
    return true;
}

// The car of lower priority is destroyed by the other, whatever the speed. Priority 1 hit by 2
// takes its whole health as damage; 2 hit by 1, or two equal cars, take none from this.
void CGameOidAICar::HitByCar(CGameOidAICar* car, float)
{
    if (!car || GetDestroyPriority() >= car->GetDestroyPriority())
        return;
    TakeDamage(GetHealth(), kDamageActionPlain, kDamageStandard, car->GetPosition(), kInflictorNone);
}

bool CGameOidAICar::OnContactAdded(const CollisionContactPoint& point)
{
    const int boundary = QexPhysics::GetInvisibleBoundaryMaterialID();
    // A negative ID means there is no such material to look for, and the contact goes to the base
    // class.
    if (boundary >= 0)
    {
        for (int side = 0; side < 2; ++side)
        {
            const CGameRigidBody* body = CGameRigidBody::FromKitBody(side == 0 ? point.bodyA : point.bodyB);
            // Either side of the contact may be this car, so both are looked at and its own body
            // is skipped.
            if (!body || body->GetOwner() == static_cast<CRigidBodyOwner*>(this))
                continue;
            // A part names its own material; a body of one part its default.
            const uint32_t key = side == 0 ? point.shapeKeyA : point.shapeKeyB;
            const CCollisionMaterial* material =
                key == Qorv::PhysicsKit::kInvalidShapeKey
                    ? body->GetDefaultMaterial()
                    : CollisionMaterialManager::GetMaterialFromShape(body->GetShape(), key);
            // Returning false turns the contact down, so the invisible boundary does not stop the
            // car.
            if (material && material->GetId() == boundary)
                return false;
        }
    }
    return CGameOidAI::OnContactAdded(point);
}

void CGameOidAICar::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                                EInflictorType inflictor)
{
    // A dead car takes no more damage, and zombie explosions do not hurt cars at all.
    if (IsDead() || type == kDamageZombieExplosion)
        return;
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    constexpr int kActionZombieHealth = 12;
    constexpr int kActionProbeHealth = 4;
    // The two health actions are refused if the AI block makes the car immune. Otherwise they go
    // on as plain damage with the matching type; without a block there is no immunity.
    if (action == kActionZombieHealth)
    {
        if (ai && ai->mbImmuneToZombieHealthDamage)
            return;
        action = kDamageActionPlain;
        type = kDamageZombieGun;
    }
    else if (action == kActionProbeHealth)
    {
        if (ai && ai->mbImmuneToProbeHealthDamage)
            return;
        action = kDamageActionPlain;
        type = kDamageProbe;
    }
    CGameOidAI::_takeDamage(amount, action, type, hitPos, inflictor);
}

void CGameOidAICar::_handleDyingLogic()
{
    using Inventory = CInventoryManager;
    constexpr int32_t kTypeCivilian = 2;
    constexpr unsigned int kItemCiviliansCarsDestroyed = 3;
    constexpr unsigned int kItemOtherCarsDestroyed = 2;
    // Designer type 2 is counted as a civilian car, and the others share the second counter.
    const unsigned int item =
        GetDesignerType() == kTypeCivilian ? kItemCiviliansCarsDestroyed : kItemOtherCarsDestroyed;
    Inventory::Instance()->IncrementItemCount(
        Inventory::InventoryItemSpec(static_cast<Inventory::EInventoryItemGeneral>(item)));
    if (CHeatManager* heat = CHeatManager::Instance())
        heat->AddHeat(mpCarBlock ? mpCarBlock->mfHeatDestroyed : 0.0f);
    // Entering Dead runs OnDeadEnter, which stops the siren.
    ChangeState(kStateDead);
}

void CGameOidAICar::Shrink(int shrinker)
{
    // Asked for before shrinking, because CanDesireChangeState refuses a shrunk car and it would
    // keep its last desired speed.
    AIDesireIdle();
    CGameOidAI::Shrink(shrinker);
    _stopSiren();
}

void CGameOidAICar::_updatePKTransmogrifyCrush(float ratio)
{
    CGameOidProp::_updatePKTransmogrifyCrush(ratio);
    // A negative index means no stage has been reached. A stage marked mbSetPropInoperable takes
    // the car out of use by moving it to Transmogrified.
    const CParamBlockTransmog* stage = miTransmogrifyIndex >= 0 ? _getTransmogStage(miTransmogrifyIndex) : nullptr;
    if (stage && stage->mbSetPropInoperable)
        ChangeState(kStateTransmogrified);
}

B_Base* CGameOidAICar::_createFleeBehavior()
{
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    if (!world)
        return nullptr;
    // A fresh draw is made on each call: with a chance of 0.3, a draw of 0.2 makes the car flee
    // and 0.7 does not. Null means no fleeing; a behaviour made here passes to the caller.
    return Qorv::frand1() < world->mfCivilianCarFleeChance ? new B_CarFear() : nullptr;
}
