/*
 * Joins a car's AI agent to its movement, senses, riders and sounds. A driving block or a push
 * gives the agent a behaviour, whose AIDesire calls store the wanted yaw and speed.
 * PreCollideUpdate then swaps in a waiting behaviour, looks ahead, runs the physics and updates
 * the surface sounds. Swaps wait for that update behind mbDrivingDone, and mbDriven, set by
 * _useAgent and not cleared here, marks a car whose agent has been put to work.
 */
#include "game/bosses/CGameOidAICar.h"

#include "engine/ai/BehaviorEmpty.h"
#include "engine/ai/PerceiveEmpty.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/VectorMath.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/AIAiming.h"
#include "game/ai/AIManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/bosses/behaviors/B_CarDebug.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/bosses/CCarArchetype.h"
#include "game/bosses/CParamBlockAICar.h"
#include "game/bosses/CParamBlockAICarDropoff.h"
#include "game/bosses/CParamBlockCarSounds.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAICar)

void* CGameOidAICar::GetAs(const void* classInfo)
{
    // The cast has to come before the pointer becomes void*: with several base classes the
    // CRidableVehicle part need not lie at the address of the car itself, and the caller casts the
    // result straight back.
    if (classInfo == &CRidableVehicle::s_ClassInfo)
        return static_cast<CRidableVehicle*>(this);
    return classInfo == &s_ClassInfo ? this : CGameOidAI::GetAs(classInfo);
}

CGameOidAICar::CGameOidAICar()
{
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
    // A push that no update has taken yet is still held only by this reference.
    if (mpPushedBehavior)
        mpPushedBehavior->Release();
    mpPushedBehavior = nullptr;
    SoundManager::DestroySound(mBrakeSound.mpSound);
    SoundManager::DestroySound(mSkidSound.mpSound);
    _destroyWake();
}

void CGameOidAICar::SetPropParameterBlock(const CParamBlockProp* block)
{
    _takePropParameterBlock(block);
}

void CGameOidAICar::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidAI::SetAIParameterBlock(block);
    // A null block or one of another class clears mpCarBlock but leaves the ridable, bump and
    // priority settings as they were.
    mpCarBlock = block ? static_cast<const CParamBlockAICar*>(
                             const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAICar::s_ClassInfo))
                       : nullptr;
    if (mpCarBlock)
    {
        mbRideable = mpCarBlock->mbRidable;
        mbCanBumpZeth = mpCarBlock->mbCanBumpZeth;
        muDestroyPriority = static_cast<uint32_t>(mpCarBlock->miDestroyPriority);
    }
}

void CGameOidAICar::SetDrivingBlock(const CParamBlockBehavior* block)
{
    // mbDriven makes this a one-time call: after a first driving block, a push or debug control,
    // later blocks are ignored.
    if (!block || mbDriven)
        return;
    B_Base* behavior = block->MakeBehavior();
    if (!behavior)
    {
        Qorv::Log::Warning("AI", "car %s: its driving block %s makes no behaviour", GetName(), block->GetName());
        return;
    }
    // Asked only once the behaviour exists, so a block that makes none does not mark the car as
    // driven. Unlike a push, this does not schedule the agent; _onEnable does that for a driven
    // car.
    if (!_useAgent("the car will not drive"))
    {
        behavior->Release();
        return;
    }
    GetAgent()->SetBehavior(*behavior);
    _storeSlot(kBehaviorDefault, behavior); // the creator's reference, for after debug control
}

bool CGameOidAICar::_useAgent(const char* what)
{
    if (!GetAgent())
    {
        Qorv::Log::Error("AI", "car %s has no agent: %s", GetName(), what);
        return false;
    }
    // From here on GetAgent() is known to be non-null, which is why code that has tested mbDriven
    // uses the agent without another check.
    mbDriven = true;
    return true;
}

void CGameOidAICar::_scheduleAgent()
{
    if (!IsEnabled())
        return; // enabling does it
    // The agent is used unchecked, so callers must have had true from _useAgent first.
    if (!GetAgent()->IsEnabled())
        _enableAgent();
    // Undoes the deactivation that _onEnable gave a car with nothing to drive; without it
    // PreCollideUpdate would not run to take a push.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CGameOidAICar::SetDebugBehavior()
{
    if (!_useAgent("no debug control"))
        return;
    // The default slot is left alone, so the driving behaviour is still there for EndDebugControl
    // to restore.
    GetAgent()->SetBehavior(GameAIProcess::Behavior::CarDebug());
    _scheduleAgent();
    LogDebugControl(*this, true);
}

void CGameOidAICar::EndDebugControl()
{
    LogDebugControl(*this, false);
    // Drops the pad's last speed request, which would otherwise go on driving the car until a
    // behaviour asked for something else.
    AIDesireIdle();
    if (!mbDriven)
        return;
    if (B_Base* driving = GetBehaviorSlot(kBehaviorDefault))
        GetAgent()->SetBehavior(*driving);
    else
        GetAgent()->SetBehavior(Qorv::AIAgent::Behavior::Empty);
}

void CGameOidAICar::DrivingBehaviorDone(const CParamBlockBehavior* next)
{
    AIDesireIdle();
    // Only notes the request. A second call before the next update replaces the block noted by the
    // first.
    mbDrivingDone = true;
    mpNextDrivingBlock = next;
}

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
    // A second push before the car's next update replaces the first, which never reached the slot
    // and so is released here.
    if (mpPushedBehavior)
        mpPushedBehavior->Release();
    mpPushedBehavior = behavior;
    // Nothing has finished, but the same flag makes the next update run _takeNextDrivingBehavior,
    // which finds the push.
    mbDrivingDone = true;
    _scheduleAgent();
    return true;
}

void CGameOidAICar::_takeNextDrivingBehavior()
{
    // The flag and the next block are cleared before any behaviour is made or set, so a request
    // raised during the swap is kept for the following update instead of being wiped.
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
    // The debug behaviour is recognised by its address, so CarDebug() must keep returning the same
    // object.
    const bool debugged = agent->GetBehavior() == &GameAIProcess::Behavior::CarDebug();
    if (!debugged && behavior)
        agent->SetBehavior(*behavior);
    else if (!debugged)
        agent->SetBehavior(Qorv::AIAgent::Behavior::Empty);
    // Stored under debug control too, and also when null, so that EndDebugControl gives the car to
    // the newest choice and not to the behaviour that finished.
    _storeSlot(kBehaviorDefault, behavior); // the creator's reference
}

void CGameOidAICar::_onEnable()
{
    // The prop's enabling, not the actor's: the agent picks no slot, and only
    // a car with something to drive goes on the AI schedule.
    CGameOidProp::_onEnable();
    // Catches up for a behaviour given while the car was disabled, when _scheduleAgent returns
    // early.
    if (mbDriven)
        _enableAgent();
    // A car that drives nothing is not updated until it does.
    if (!_needsUpdate() && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CGameOidAICar::PreCollideUpdate(float dt)
{
    CGameOidAI::PreCollideUpdate(dt);
    // Taken before sensing and physics, and outside the finished behaviour's own run.
    if (mbDrivingDone)
        _takeNextDrivingBehavior();
    // A car can be updated without being driven, as CExplodingChicken is through _needsUpdate; it
    // stops here, with no sensing or physics.
    if (!mbDriven)
        return;
    _sense();
    // Must come before OnMoving, whose driving model pushes the body with forces. The sounds come
    // last because they use up the drive command and side force left by that model.
    _useDynamicBody();
    OnMoving(dt);
    _updateSurfaceSounds(dt);
}

void CGameOidAICar::OnMoving(float dt)
{
    _doBuoyancy(dt);
    if (_isWaterPowered())
        _doBoatPhysics(dt);
    else
        _doCarPhysics(dt);
}

void CGameOidAICar::_sense()
{
    bool obstruction = false;
    bool pedestrian = false;
    CGameOid* zeth = nullptr;
    // Yaw 0 faces +z and a quarter turn faces +x.
    const float forwardX = std::sin(mfYaw);
    const float forwardZ = std::cos(mfYaw);
    for (uint32_t i = 0; i < GetGameOidCount(); ++i)
    {
        CGameOid* oid = GetGameOid(i);
        // Other cars are not sensed: until cars have bodies that meet, one
        // never stops for another.
        if (!oid || oid == this || !oid->IsEnabled() || oid->GetAs(&s_ClassInfo))
            continue;
        Qorv::Vector3 at;
        oid->GetProvidedPos(at);
        const Qorv::Vector3 d = at - mPosition;
        // Splits the offset into distance along the heading and distance across it. At yaw 0 an
        // actor offset by (1, 0, 5) is 5 ahead and 1 to the side, inside the box; one at (2, 0, 5)
        // is too far to the side. Only the actor's position counts, not its size.
        const float ahead = d.x * forwardX + d.z * forwardZ;
        const float side = d.x * forwardZ - d.z * forwardX;
        if (ahead <= 0.0f || ahead > kSensorLength || std::fabs(side) > kSensorHalfWidth ||
            std::fabs(d.y) > kSensorHalfHeight)
            continue;
        const uint32_t tag = oid->GetGameOidType();
        if (tag == kTagZeth)
        {
            zeth = oid;
            continue;
        }
        obstruction = true;
        pedestrian = pedestrian || tag == kTagAIHuman;
    }
    // Also called when nothing was found, which clears what the previous tick sensed.
    SetSensed(obstruction, pedestrian, zeth);
}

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
    // The old pose must be saved before it is overwritten. A second Drive in the same tick would
    // replace it, and riders would miss the first move.
    mMoveFrom = mPosition;
    mfMoveFromYaw = mfYaw;
    mPosition = position;
    mfYaw = yaw;
    muMoveTime = CGameTimer::GetMilliseconds();
    mbMoved = true;
}

void CGameOidAICar::UpdateRider(Qorv::Vector3& pos, Qorv::Quat& desired, Qorv::Quat& current) const
{
    // A move of an earlier tick has been carried already.
    if (!mbMoved || muMoveTime != CGameTimer::GetMilliseconds())
        return;
    const float turn = mfYaw - mfMoveFromYaw;
    Qorv::Vector3 offset;
    // The rider's offset from the old pose is turned and then added to the new one. If the car
    // goes from (0, 0, 0) to (0, 0, 2) without turning, a rider at (1, 1, 0) ends at (1, 1, 2).
    // Nothing marks the move as used, so call this once per rider in a tick.
    Qorv::VectorRotateY(offset, pos - mMoveFrom, turn);
    pos = mPosition + offset;
    Qorv::Quat spin;
    Qorv::muBuildQuatFromYaw(spin, turn);
    desired = spin * desired;
    current = spin * current;
}

// ---- a human the car runs into ----

// The human's side of the hit lives with the car: only cars hit humans.
void CGameOidAIHuman::HitByCar(CGameOidAICar* car, float speed)
{
    // Someone already down is not hurt again while the car keeps touching him, and a car at speed
    // 1 or slower does no harm.
    if (IsKnockedDown() || IsBodyDynamicInWorld() || speed <= 1.0f)
        return;
    const Qorv::Vector3 at = car ? car->GetPosition() : mPosition;
    const CParamBlockAIHuman* h = mpHumanParams;
    // Without a human block the hit does no damage, but the knockdown below still follows, with a
    // duration of zero.
    TakeDamage(h ? h->mfHitByCarDamage : 0.0f, kDamageActionPlain, kDamageStandard, at, kInflictorNone);
    if (IsDead())
        return;
    _setFlag(0, kFlag1KnockedDown, true);
    Stun(h ? h->mfHitByCarKnockdownDuration : 0.0f);
}

void CGameOidAICar::AIDesireDrive(float throttle, float yaw)
{
    meDriveDesire = kDesireDrive;
    mfDesiredThrottle = throttle;
    mfDesiredYaw = yaw;
    // The throttle scales the block's speed: a slow speed of 6 at throttle 0.5 asks for 3. Without
    // a car block the yaw is still kept but the speed is 0.
    mfDesiredSpeed = mpCarBlock ? mpCarBlock->mfDriveSlowSpeed * throttle : 0.0f;
    Qorv::Log::Debug("AI", "car %s asked to drive at %.2f along %.3f", GetName(), throttle, yaw);
}

void CGameOidAICar::AIDesireDriveFast(float throttle, float yaw)
{
    meDriveDesire = kDesireDriveFast;
    mfDesiredThrottle = throttle;
    mfDesiredYaw = yaw;
    mfDesiredSpeed = mpCarBlock ? mpCarBlock->mfDriveFastSpeed * throttle : 0.0f;
    Qorv::Log::Debug("AI", "car %s asked to drive fast at %.2f along %.3f", GetName(), throttle, yaw);
}

void CGameOidAICar::AIDesireIdle()
{
    // The desired yaw stays as last asked; only the speed and throttle are cleared.
    meDriveDesire = kDesireIdle;
    mfDesiredThrottle = 0.0f;
    mfDesiredSpeed = 0.0f;
    Qorv::Log::Debug("AI", "car %s asked to stand", GetName());
}

void CGameOidAICar::AllowAutopilot(bool allow)
{
    mbAllowAutopilot = allow;
    Qorv::Log::Debug("AI", "car %s autopilot %s", GetName(), allow ? "allowed" : "off");
}

namespace {
constexpr uint32_t kHonkIntervalMs = 4000;
}

void CGameOidAICar::AIDesireHonk()
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    // mbHonked lets the first honk through however early it comes: with the clock at 1000 and
    // muLastHonk still 0, the interval test alone would refuse it.
    if (mbHonked && now - muLastHonk < kHonkIntervalMs)
        return;
    mbHonked = true;
    muLastHonk = now;
    // Counted, and the interval used up, even when the car has no horn sound.
    ++muHonks;
    Qorv::Log::Debug("AI", "car %s honks", GetName());
    if (mpHonkSound)
        SoundManager::PlayFireAndForget(mpHonkSound, mPosition, 1.0f);
}

float CGameOidAICar::_carSoundCurve(float value, const CCarSoundParams& params)
{
    const float span = params.mfHighThreshold - params.mfLowThreshold;
    // Keeps equal or reversed thresholds out of the division below.
    if (!(span > 0.0f))
        return value > params.mfLowThreshold ? 1.0f : 0.0f;
    // With thresholds 2 and 6 a value of 4 gives 0.5, and 7 gives 1.25, which is cut to 1.
    const float t = (value - params.mfLowThreshold) / span;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

void CGameOidAICar::_updateCarSounds(float dt, float value, CSoundArchetype* archetype, CCarSound& sound,
                                     const CCarSoundParams& params)
{
    const float speedSq = mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z;
    // Blends the two volume scales: from 0.2 to 1.0, a t of 0.5 gives 0.6. The high scale may be
    // the smaller one, and then the sound grows quieter as the value rises.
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
            // Set even without an archetype, so the one-shot counts as spent until the value falls
            // back to the low threshold.
            sound.mbOneShotPlayed = true;
        }
        return;
    }
    // Starting needs a value above the low threshold and stopping needs one below it, so a value
    // exactly on it changes nothing. The speed is tested only for the start.
    if (!sound.mbPlaying && value > params.mfLowThreshold && speedSq > params.mfRequiredSpeed)
    {
        if (!sound.mpSound && archetype)
            sound.mpSound = SoundManager::CreatePersistent(archetype);
        if (!sound.mpSound)
            return; // the surface has no such sound
        sound.mpSound->Start();
        sound.mbPlaying = true;
        // Starting from silence lets the damping below fade the sound in.
        sound.mfVolume = 0.0f;
        sound.mfTargetVolume = 0.0f;
    }
    else if (sound.mbPlaying && value < params.mfLowThreshold)
    {
        SoundManager::DestroySound(sound.mpSound);
        // The pointer must be cleared: the next start creates a sound only when it is null, and
        // the destructor passes it to DestroySound again.
        sound.mpSound = nullptr;
        sound.mbPlaying = false;
        return;
    }
    if (!sound.mbPlaying || !sound.mpSound)
        return;
    sound.mfTargetVolume = volumeAt(_carSoundCurve(value, params));
    // Moves part of the way to the target on each call: with a damping of 0.9 and a target of 1,
    // the volume goes 0, 0.1, 0.19. A damping of 0 would jump straight to the target.
    sound.mfVolume = params.mfVolumeDamping * sound.mfVolume + (1.0f - params.mfVolumeDamping) * sound.mfTargetVolume;
    sound.mpSound->SetVolumeScale(sound.mfVolume);
    sound.mpSound->MoveToPos(mPosition, dt);
}

void CGameOidAICar::SetAISoundsParamBlock(const CParamBlockAISounds* block)
{
    auto* sounds = block ? static_cast<const CParamBlockCarSounds*>(
                               const_cast<CParamBlockAISounds*>(block)->GetAs(&CParamBlockCarSounds::s_ClassInfo))
                         : nullptr;
    mpHonkSound = sounds ? sounds->GetHonkSound() : nullptr;
    if (sounds)
        SetHonkTuning(sounds->mfHonkChance, sounds->mfHonkMinPause, sounds->mfHonkMaxPause);
}

void CGameOidAICar::AIDesireRev()
{
    ++muRevs;
    Qorv::Log::Debug("AI", "car %s revs", GetName());
}

void CGameOidAICar::AIDesireSpawnPassengers()
{
    if (mbPassengersDropped)
        return;
    // Set before DropOff, so a call that came back here during the drop-off would do nothing. It
    // is also set when there is no drop-off block.
    mbPassengersDropped = true;
    Qorv::Log::Info("AICar", "%s lets out its passengers", GetName());
    if (mpDropoffParams)
        mpDropoffParams->DropOff(this, -1);
    // An override outranks the drop-off: passengers forced to show stay visible after they have
    // got out.
    if (mePassengerOverride == kPassengersDefault)
        mbPassengersShown = false;
}

void CGameOidAICar::SetPassengersOverride(EPassengerOverride value)
{
    mePassengerOverride = value;
    // The default is worked out at the moment of this call, so going back to it after the drop-off
    // hides the passengers, while kPassengersShown shows them even in a disabled car.
    mbPassengersShown =
        value == kPassengersShown || (value == kPassengersDefault && IsEnabled() && !mbPassengersDropped);
    Qorv::Log::Debug("AI", "car %s passengers %s", GetName(), mbPassengersShown ? "shown" : "hidden");
}
