/*
 * Lets a bolt come to rest on the world and then pulse at a changing rate until it detonates.
 * Contact callbacks only set flags, times and speed, and Update acts on them later: it stops
 * sideways motion after a touch, holds a landed bolt still, waits out the start delay, then plays
 * pulses until the duration ends. _onInit must run first, as it decides whether pulsing is
 * possible and how fast the rate changes.
 */
#include "game/weapons/projectiles/CProjectileIonBolt.h"

#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionFilter.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/actors/CGameOid.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/CWeapon.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileIonBolt)
QORV_DEFINE_GETAS(CProjectileIonBolt, CProjectile)

CProjectileIonBolt::~CProjectileIonBolt()
{
    if (CGameRigidBody* body = mBody.GetRigidBody())
        body->RemoveContactListener(this);
}

uint32_t CProjectileIonBolt::_onInit()
{
    const uint32_t result = CProjectile::_onInit();
    if (result != 0)
        return result;
    mpBoltArchetype = mpArchetype ? static_cast<const CProjectileIonBoltArchetype*>(
                                        mpArchetype->GetAs(&CProjectileIonBoltArchetype::s_ClassInfo))
                                  : nullptr;
    // A duration or start frequency of 0 or less cannot time pulses: such a
    // bolt explodes when its delay ends, without pulsing.
    const float duration = mpBoltArchetype ? mpBoltArchetype->mfPulsingDuration : 0.0f;
    const float start = mpBoltArchetype ? mpBoltArchetype->mfPulseFrequencyStart : 0.0f;
    mbPulsesValid = duration > 0.0f && start > 0.0f && std::isfinite(duration) && std::isfinite(start);
    // The change in frequency per second: going from 2 to 10 over 4 s is a slope of 2, so the rate
    // is 4 after 1 s.
    mfPulseSlope = mbPulsesValid ? (mpBoltArchetype->mfPulseFrequencyEnd - start) / duration : 0.0f;
    // The end frequency was not checked above; if it is infinite or NaN, the rate stays at the
    // start value.
    if (!std::isfinite(mfPulseSlope))
        mfPulseSlope = 0.0f;
    return 0;
}

void CProjectileIonBolt::_setupPhysicsBody()
{
    const CPhysicsParams* params = mpProjectileFX ? mpProjectileFX->GetPhysicsParams() : nullptr;
    if (!params)
    {
        // Level data without a shape: the base's falling sphere, without landing.
        Qorv::Log::Error("Weapons", "%s: an ion bolt's effects block names no \"Physics Param Block\"", GetDebugName());
        CProjectile::_setupPhysicsBody();
        return;
    }
    if (CGameRigidBody* old = mBody.GetRigidBody())
        old->RemoveContactListener(this);
    // Read before the old body is destroyed, so that the new one is added only if the old one was.
    const bool wasAdded = mBody.IsAdded();
    mBody.DestroyPhysicsBody();
    muSystemGroup =
        PhysicsManager::gpFilter ? static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup() & 0xFFFFu) : 0;
    if (!mBody.SetupPhysicsBody(params, kCollisionLayer, muSystemGroup, this, 0))
    {
        Qorv::Log::Error("Weapons", "%s: the ion bolt's body could not be made", GetDebugName());
        return;
    }
    mBody.SetPos(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    if (CGameRigidBody* body = mBody.GetRigidBody())
        body->AddContactListener(this);
    if (wasAdded)
        mBody.Add();
}

// Inside the physics step: only the bolt's own state changes.
bool CProjectileIonBolt::OnContactAdded(const CollisionContactPoint& point)
{
    const CGameRigidBody* bodyA = CGameRigidBody::FromKitBody(point.bodyA);
    const CGameRigidBody* bodyB = CGameRigidBody::FromKitBody(point.bodyB);
    CRigidBodyOwner* ownerA = bodyA ? bodyA->GetOwner() : nullptr;
    CRigidBodyOwner* ownerB = bodyB ? bodyB->GetOwner() : nullptr;
    const bool thisIsB = ownerB == this;
    // The normal from the other party towards the bolt.
    const float normalY = thisIsB ? -point.normalOnB.y : point.normalOnB.y;
    HandleCollision(thisIsB ? ownerA : ownerB, normalY > kLandingNormalY);
    return true;
}

void CProjectileIonBolt::HandleCollision(CRigidBodyOwner* owner, bool landing)
{
    if (IsProjectileDead())
        return;
    if (owner)
    {
        // The mpFirer test matters: with no firer, an owner that is no CGameOid would give null on
        // both sides and be ignored.
        if (mpFirer && owner->GetAs(&CGameOid::s_ClassInfo) == static_cast<const void*>(mpFirer))
            return;
        if (owner->GetRigidBodyOwnerType() == kRigidBodyOwnerTriggerZone)
            return;
    }
    _setProjectileFlags(kFlagTouched);
    // Actors only deflect the bolt.
    if (owner && owner->GetRigidBodyOwnerType() != kRigidBodyOwnerCollisionWorld)
        return;
    if (landing)
    {
        // A landing has set kFlagTouched too, so the next Update stops the sideways motion and,
        // without a new touch, the one after it calls NetChangeState(true).
        _setProjectileFlags(kFlagLanded | kFlagStateChangePending | kFlagPulseDelay);
        muPhaseStart = CGameTimer::GetMilliseconds();
        muPhaseLength = CWeapon::SecondsToMs(mpBoltArchetype ? mpBoltArchetype->mfPulsingStartDelay : 0.0f);
    }
    // Resting, it must not run out of range.
    mfSpeed = 0.0f;
}

void CProjectileIonBolt::_pulse()
{
    ++muPulses;
    // The pulse is counted even when the archetype gives no sound.
    if (const CSoundArchetype* sound = mpBoltArchetype ? mpBoltArchetype->GetPulseSound() : nullptr)
        SoundManager::PlayFireAndForget(const_cast<CSoundArchetype*>(sound), mPosition, 1.0f);
}

bool CProjectileIonBolt::Update(float dt)
{
    if (!CProjectile::Update(dt))
        return false;
    const uint32_t now = CGameTimer::GetMilliseconds();
    if (muProjectileFlags & kFlagTouched)
    {
        Qorv::Vector3 v(0.0f, 0.0f, 0.0f);
        mBody.GetVelocity(v);
        // The sum of both parts, read before they are cleared: 0.04 and 0.05 give 0.09, which
        // counts as stopped. Vertical speed is kept so that a deflected bolt can still fall.
        const float horizontal = std::fabs(v.x) + std::fabs(v.z);
        mBody.SetVelocity(Qorv::Vector3(0.0f, v.y, 0.0f));
        muProjectileFlags &= ~kFlagTouched;
        if (horizontal < 0.1f && !(muProjectileFlags & kFlagStateChangePending))
            NetChangeState(false);
    }
    else if (muProjectileFlags & kFlagLanded)
    {
        mBody.SetVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
        if (muProjectileFlags & kFlagStateChangePending)
        {
            muProjectileFlags &= ~kFlagStateChangePending;
            NetChangeState(true);
        }
    }

    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
    if ((muProjectileFlags & kFlagPulseDelay) && now - muPhaseStart >= muPhaseLength)
    {
        muProjectileFlags &= ~kFlagPulseDelay;
        if (!mbPulsesValid)
        {
            Detonate();
            return true;
        }
        // mbPulsesValid also proves that mpBoltArchetype is not null and that the start frequency
        // is above 0, so neither the reads nor the division below need a test.
        muPhaseStart = now;
        muPhaseLength = CWeapon::SecondsToMs(mpBoltArchetype->mfPulsingDuration);
        _setProjectileFlags(kFlagPulsing);
        mfPulsePeriod = 1.0f / mpBoltArchetype->mfPulseFrequencyStart;
        muLastPulse = now;
        muPulseInterval = CWeapon::SecondsToMs(mfPulsePeriod);
    }
    else if (muProjectileFlags & kFlagPulsing)
    {
        // The end is tested before the pulse, so no pulse sounds on the detonating update.
        if (now - muPhaseStart >= muPhaseLength)
            Detonate();
        else if (now - muLastPulse >= muPulseInterval)
        {
            const float elapsed = static_cast<float>(now - muPhaseStart) / 1000.0f;
            // The rate changes only at pulses: starting at 2 with a slope of 2, the pulse at 0.5 s
            // gives 3, and the next follows about 0.333 s later.
            const float frequency = mpBoltArchetype->mfPulseFrequencyStart + mfPulseSlope * elapsed;
            // A ramp that falls to 0 or below keeps the last period.
            if (frequency > 0.0f)
                mfPulsePeriod = 1.0f / frequency;
            muLastPulse = now;
            muPulseInterval = CWeapon::SecondsToMs(mfPulsePeriod);
            _pulse();
        }
    }
    return true;
}
