// Throws, psychokinetic hover and put-down, and the Thrown, PKHover and
// Carried states.
#include <cmath>

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/VectorMath.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CShadowBlob.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CParamBlockWorld.h"

namespace {

constexpr float kHoverAcceleration = 200.0f;
constexpr float kDistanceForMaxAcceleration = 5.0f;
constexpr float kReverseAccelerationFactor = 3.0f;
constexpr float kDampingFactor = 0.8f;
constexpr float kPutDownMinSpeed = 0.4f;
constexpr float kPutDownMaxSpeed = 5.0f;
constexpr float kThrownSettleMeasure = 5.0f;
constexpr float kShadowFadeInSeconds = 1.0f;
constexpr float kShadowFadeOutSeconds = 0.8f;
// These three bits are forced on in the visual while the prop is thrown; the same mask picks out
// which original values need saving.
constexpr uint8_t kRenderFlags = 0x02 | 0x04 | 0x08;

// How a prop hurled by an explosion moves, by the explosion's damage type.
const int32_t eExplosionTypeByDamageType[kDamageTypeCount] = {
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 8, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 9, 10, 11, 5, 5,
};

} // namespace

// A type outside the table, negative ones included, falls back to 5, so the result is usable for
// any input.
int32_t CGameOidProp::GetExplosionCollisionType(EDamageType type)
{
    const int32_t index = static_cast<int32_t>(type);
    return index >= 0 && index < kDamageTypeCount ? eExplosionTypeByDamageType[index] : 5;
}

// Takes the larger of the full velocity's length and the negated fall speed. With a velocity of
// length 4 and mfFallSpeed at -6 the result is 6; a positive mfFallSpeed turns negative here and
// never wins, since a length is at least 0.
float CGameOidProp::GetPKHoverSpeed() const
{
    Qorv::Vector3 v;
    GetVelocity(v);
    const float speed = Qorv::VectorLength(v);
    const float vertical = -mGroundState.mfFallSpeed;
    return speed > vertical ? speed : vertical;
}

// ---- throws ----

void CGameOidProp::_Throw(int32_t type, const Qorv::Vector3& velocity)
{
    // Written before the state change on purpose: _onHoverLeaveLogic resets the type only if it is
    // still 1, so a throw out of hover keeps its own type.
    miCollisionDamageType = type;
    mThrowVelocity = velocity;
    Qorv::Vector3 spin(0.0f, 0.0f, 0.0f);
    // The spin axis is horizontal and at right angles to the flight, so the prop tumbles forward
    // along its path. Velocity (3, 0, 4) gives axis (4, 0, -3), length 5, normalised to (0.8, 0,
    // -0.6); at rate 0.5 the spin is (0.4, 0, -0.3). A purely vertical throw skips this and passes
    // zero spin.
    if (velocity.x != 0.0f || velocity.z != 0.0f)
    {
        const float rate = 0.5f + Qorv::frand(0.5f);
        // (0, 1, 0) x velocity
        Qorv::Vector3 axis(velocity.z, 0.0f, -velocity.x);
        // The length can still be 0 here when tiny components underflow on squaring, hence the
        // fixed fallback axis.
        const float length = Qorv::VectorLength(axis);
        axis = length != 0.0f ? Qorv::Vector3(axis.x / length, axis.y / length, axis.z / length)
                              : Qorv::Vector3(0.0f, 0.0f, 1.0f);
        spin = Qorv::Vector3(axis.x * rate, axis.y * rate, axis.z * rate);
    }
    _setupThrowMotion(velocity, &spin);
}

// Common end of throws and put-downs. A null angularVelocity leaves the body's present spin alone,
// whereas a pointer to a zero vector stops it.
void CGameOidProp::_setupThrowMotion(const Qorv::Vector3& velocity, const Qorv::Vector3* angularVelocity)
{
    if (!_dynamicsAllowed())
        return;
    // A prop that is already Thrown takes the new velocity without re-entering the state, so its
    // enter logic does not run again.
    if (IsEnabled() && miState != kStateThrown)
        ChangeState(kStateThrown);
    if (mpPhysicsBody && IsBodyDynamicInWorld())
    {
        mpPhysicsBody->SetVelocity(velocity);
        if (angularVelocity)
            mpPhysicsBody->SetAngularVelocity(*angularVelocity);
    }
    _setupThrowNet(velocity, angularVelocity);
}

void CGameOidProp::PKThrow(const Qorv::Vector3& velocity, int thrower)
{
    // A disabled prop is not thrown now: the velocity and a pending bit are recorded, and no state
    // change or sound happens here.
    if (!IsEnabled())
    {
        muStatusC |= kStatusCPendingThrow;
        mVelocity = velocity;
        return;
    }
    meThrower = static_cast<EInflictorType>(thrower);
    _Throw(2, velocity);
    if (mpParamBlock)
    {
        if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(mpParamBlock->mapPKSounds[0]))
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    }
}

// The speed is positive for downwards. With no horizontal part in the velocity, _Throw gives the
// prop zero spin, so it drops without tumbling.
void CGameOidProp::PKSlam(float speed, int thrower)
{
    meThrower = static_cast<EInflictorType>(thrower);
    _Throw(3, Qorv::Vector3(0.0f, -speed, 0.0f));
    if (mpParamBlock)
    {
        if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(mpParamBlock->mapPKSounds[0]))
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    }
}

void CGameOidProp::ThrowByExplosion(const Qorv::Vector3& velocity, int thrower, EDamageType type)
{
    // A prop without a parameter block cannot opt out and is thrown.
    if (mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kNotThrownByExplosion))
        return;
    meThrower = static_cast<EInflictorType>(thrower);
    _Throw(GetExplosionCollisionType(type), velocity);
}

// The hold point is where the prop's middle should be, while the hover steers the body position,
// so half the height along the prop's own up axis is subtracted. For an upright prop 2 high and a
// hold point at y = 10, the target is y = 9. Call again whenever the hold point or rotation
// changes, as OnPKHover uses the last stored target.
void CGameOidProp::PKHover(const Qorv::Vector3& holdPoint, int controller)
{
    if (miState != kStatePKHover)
        ChangeState(kStatePKHover);
    Qorv::Quat rot;
    GetProvidedRot(rot);
    Qorv::Vector3 half;
    Qorv::QuatRotateVector(half, rot, Qorv::Vector3(0.0f, 0.5f * GetCollisionHeight(), 0.0f));
    mHoverTarget = Qorv::Vector3(holdPoint.x - half.x, holdPoint.y - half.y, holdPoint.z - half.z);
    // Set after the state change, because leaving hover resets this to -1.
    miPKController = controller;
}

// Releases a held prop with its current motion, limited in speed. At 0.4 or slower it goes
// straight down at 0.4; at 3 it is unchanged; at 12 it keeps its direction but slows to 5. In
// other states the call does nothing.
void CGameOidProp::PutDown()
{
    if (miState != kStatePKHover && miState != kStateCarried)
        return;
    Qorv::Vector3 v;
    GetVelocity(v);
    float s = Qorv::VectorLength(v);
    Qorv::Vector3 dir = s > 1e-6f ? Qorv::Vector3(v.x / s, v.y / s, v.z / s) : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    if (s <= kPutDownMinSpeed)
    {
        s = kPutDownMinSpeed;
        dir = Qorv::Vector3(0.0f, -1.0f, 0.0f);
    }
    else if (s > kPutDownMaxSpeed)
    {
        s = kPutDownMaxSpeed;
    }
    // The null spin lets the prop keep whatever rotation it had while held.
    _setupThrowMotion(Qorv::Vector3(dir.x * s, dir.y * s, dir.z * s), nullptr);
}

void CGameOidProp::_restoreFromThrownState()
{
    const int target = IsDead() ? kStateDead : kStateIdle;
    if (miState != target)
        ChangeState(target);
}

// Only stores the request and raises its bit; nothing moves in this call.
void CGameOidProp::_forceMovement(const Qorv::Vector3& v)
{
    mForcedMovement = v;
    muStatusA |= kStatusAForcedMovement;
}

void CGameOidProp::SetThrownEffect(CEffect* effect)
{
    // Passing the current effect again must return here, or the cleanup below would destroy the
    // very object about to be stored. Otherwise the prop takes over the new effect and destroys
    // the old one.
    if (effect == mpThrownEffect)
        return;
    _cleanUpThrownEffect();
    mpThrownEffect = effect;
}

void CGameOidProp::_cleanUpThrownEffect()
{
    CVisual::DestroyObject(mpThrownEffect);
    mpThrownEffect = nullptr;
}

// ---- shared halves ----

void CGameOidProp::_saveAndSetRenderFlags()
{
    if (!mpVisual)
        return;
    // Records which of the three bits were off. Flags 0x03 give saved 0x0C and become 0x0F. Saving
    // twice without a restore would record 0, and the original values would be lost.
    const uint8_t saved = static_cast<uint8_t>(~mpVisual->muRenderFlags & kRenderFlags);
    muStatusA = static_cast<uint8_t>((muStatusA & ~kStatusASavedRenderFlags) | saved);
    mpVisual->muRenderFlags = static_cast<uint8_t>(mpVisual->muRenderFlags | kRenderFlags);
}

// The saved bits stay in muStatusA afterwards, so restoring again gives the same three flags.
void CGameOidProp::_restoreRenderFlags()
{
    if (!mpVisual)
        return;
    // Each saved bit set means the flag was clear.
    uint8_t flags = static_cast<uint8_t>(mpVisual->muRenderFlags & ~kRenderFlags);
    flags = static_cast<uint8_t>(flags | (~muStatusA & kStatusASavedRenderFlags));
    mpVisual->muRenderFlags = flags;
}

void CGameOidProp::_shadowBlobFade(bool in)
{
    // Fades only the blobs of props whose shadow is meant for airborne use; other props keep their
    // shadow as it is.
    const CParamBlockProp* pb = mpParamBlock;
    if (!mpMesh || !pb || pb->HasFlagB(CParamBlockProp::kShadowOffAlways) ||
        !pb->HasFlagB(CParamBlockProp::kShadowOnForAirborneOnly))
        return;
    if (in)
        mpMesh->ShadowBlobFade(CShadowBlob::kFadeIn, kShadowFadeInSeconds);
    else
        mpMesh->ShadowBlobFade(CShadowBlob::kFadeOut, kShadowFadeOutSeconds);
}

void CGameOidProp::_onThrownEnterLogic()
{
    muStatusC = static_cast<uint8_t>(muStatusC & ~kStatusCThrowEnded);
    _saveAndSetRenderFlags();
}

void CGameOidProp::_onThrownLeaveLogic()
{
    muStatusC =
        static_cast<uint8_t>((muStatusC | kStatusCThrowEnded) & ~(kStatusCRisingAfterMechThrow | kStatusCHitScenery));
    _restoreRenderFlags();
}

void CGameOidProp::_onHoverEnterLogic()
{
    SetGameOidFlags(GetGameOidFlags() & ~kOidFlagProp);
    muFlags |= kFlagHeld;
    // The effect must exist before it is enabled, since enabling does nothing without one.
    _setupPKCarryEffect();
    _enablePKCarryEffect();
    _shadowBlobFade(true);
    miCollisionDamageType = 1;
}

void CGameOidProp::_onHoverLeaveLogic()
{
    SetGameOidFlags(GetGameOidFlags() | kOidFlagProp);
    muFlags &= ~kFlagHeld;
    mfHoverSpeed = 0.0f;
    mfSpeed = 0.0f;
    // Disable comes before cleanup, which destroys the effect and clears the pointer.
    _disablePKCarryEffect();
    _cleanupPKCarryEffect();
    _shadowBlobFade(false);
    // Only the hover's own type is cleared. A put-down therefore ends with 0, while a throw that
    // already wrote 2 or 3 keeps it.
    if (miCollisionDamageType == 1)
        miCollisionDamageType = 0;
    miPKController = -1;
}

// ---- states ----

void CGameOidProp::OnThrownEnter()
{
    mfSettleMeasure = kThrownSettleMeasure;
    _onThrownEnterLogic();
    if (mpPhysicsBody && IsBodyDynamicInWorld())
    {
        Qorv::Vector3 v;
        mpPhysicsBody->GetVelocity(v);
        mpPhysicsBody->SetVelocity(v); // wakes the body
    }
    _shadowBlobFade(true);
}

void CGameOidProp::OnThrownLeave()
{
    _onThrownLeaveLogic();
    _cleanupBuoyancy();
    _shadowBlobFade(false);
    _cleanUpThrownEffect();
}

void CGameOidProp::OnThrown(float dt)
{
    _doBuoyancy(dt);
    if (mpThrownEffect && mpPhysicsBody)
    {
        Qorv::Vector3 at;
        mpPhysicsBody->GetPos(at);
        mpThrownEffect->SetControlPos(at);
    }
    // Once settled, the state has been changed, so the remaining Thrown checks are skipped for
    // this update.
    if (UpdateAndCheckSettled(dt))
    {
        _restoreFromThrownState();
        return;
    }
    if (muStatusC & kStatusCRisingAfterMechThrow)
    {
        Qorv::Vector3 v(0.0f, 0.0f, 0.0f);
        if (mpPhysicsBody)
            mpPhysicsBody->GetVelocity(v);
        // The rising bit lasts until the body actually moves down; a vertical speed of exactly 0,
        // or no body at all, keeps it.
        if (v.y < 0.0f)
            muStatusC = static_cast<uint8_t>(muStatusC & ~kStatusCRisingAfterMechThrow);
    }
    // A dead prop that never settles still fades once its time in this state exceeds the limit.
    if (IsDead() && mpParamBlock && mfTimeInState > mpParamBlock->mfDeathTimeUntilFade && miState != kStateFadeOut)
        ChangeState(kStateFadeOut);
}

void CGameOidProp::OnPKHoverEnter()
{
    if (mpPhysicsBody)
    {
        const CParamBlockWorld* world = CParamBlockWorld::spInstance;
        mpPhysicsBody->SetAngularDamping(world ? world->mfPropHoverAngularDamping : 0.0f);
        mpPhysicsBody->SetFriction(world ? world->mfPropHoverFriction : 0.0f);
    }
    _onHoverEnterLogic();
}

void CGameOidProp::OnPKHoverLeave()
{
    if (mpPhysicsBody)
    {
        // The normal values come from the physics parameters, not from what the body held before
        // hover, so any other override made earlier is not brought back.
        mpPhysicsBody->SetAngularDamping(mpPhysicsParams ? mpPhysicsParams->mfAngularDamping : 0.0f);
        mpPhysicsBody->SetFriction(mpPhysicsParams ? mpPhysicsParams->mfFriction : 0.0f);
    }
    _onHoverLeaveLogic();
}

void CGameOidProp::OnPKHover(float dt)
{
    _updatePKCarryEffect();
    if (!mpPhysicsBody)
        return;
    float a = kHoverAcceleration;
    Qorv::Vector3 v;
    mpPhysicsBody->GetVelocity(v);
    Qorv::Vector3 at;
    mpPhysicsBody->GetPos(at);
    const Qorv::Vector3 d(mHoverTarget.x - at.x, mHoverTarget.y - at.y, mHoverTarget.z - at.z);
    const float dist = Qorv::VectorLength(d);
    const Qorv::Vector3 dir =
        dist > 1e-6f ? Qorv::Vector3(d.x / dist, d.y / dist, d.z / dist) : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    // Motion away from the target gets triple acceleration, up to 600, so overshoot is turned
    // round quickly.
    if (v.x * dir.x + v.y * dir.y + v.z * dir.z < 0.0f)
        a *= kReverseAccelerationFactor;
    const float share = dist / kDistanceForMaxAcceleration;
    a *= share < 1.0f ? share : 1.0f;
    // The 0.8 damping applies once per call and is not scaled by dt. At full pull and dt 0.02 the
    // speed levels off at 20, where the 4 lost equals the 4 gained.
    const Qorv::Vector3 next(v.x * kDampingFactor + dir.x * a * dt, v.y * kDampingFactor + dir.y * a * dt,
                             v.z * kDampingFactor + dir.z * a * dt);
    mfHoverSpeed = Qorv::VectorLength(next);
    mpPhysicsBody->SetVelocity(next);
}

// Shares the held flags and shadow with hover, but has no carry effect and leaves the collision
// damage type alone.
void CGameOidProp::OnCarriedEnter()
{
    mfHoverSpeed = 0.0f;
    mfSpeed = 0.0f;
    SetGameOidFlags(GetGameOidFlags() & ~kOidFlagProp);
    muFlags |= kFlagHeld;
    _restoreRenderFlags();
    _shadowBlobFade(true);
}

void CGameOidProp::OnCarriedLeave()
{
    SetGameOidFlags(GetGameOidFlags() | kOidFlagProp);
    muFlags &= ~kFlagHeld;
    mfHoverSpeed = 0.0f;
    mfSpeed = 0.0f;
    _shadowBlobFade(false);
}

// ---- the psychokinesis carry effect ----

void CGameOidProp::_setupPKCarryEffect()
{
    // An existing effect is kept, so repeated setup does not create a second one.
    if (mpPKCarryEffect || !mpParamBlock)
        return;
    if (const auto* archetype = ObjectReferenceAs<CVisualArchetype>(mpParamBlock->mpPKCarryEffectArchetype))
        mpPKCarryEffect = archetype->MakeVisual();
}

void CGameOidProp::_cleanupPKCarryEffect()
{
    CVisual::DestroyObject(mpPKCarryEffect);
    mpPKCarryEffect = nullptr;
}

void CGameOidProp::_enablePKCarryEffect()
{
    if (!mpPKCarryEffect)
        return;
    // Placed first, so the effect does not show up at an old position.
    _updatePKCarryEffect();
    mpPKCarryEffect->Enable();
}

void CGameOidProp::_disablePKCarryEffect()
{
    if (mpPKCarryEffect)
        mpPKCarryEffect->Disable();
}

void CGameOidProp::_updatePKCarryEffect()
{
    if (!mpPKCarryEffect)
        return;
    Qorv::Quat rot;
    GetProvidedRot(rot);
    Qorv::Vector3 offset;
    // The offset is in the prop's own space and turns with it; without a parameter block the
    // effect sits at the prop's position.
    Qorv::QuatRotateVector(offset, rot,
                           mpParamBlock ? mpParamBlock->mPKCarryEffectOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mpPKCarryEffect->SetControlPos(
        Qorv::Vector3(mPosition.x + offset.x, mPosition.y + offset.y, mPosition.z + offset.z));
}
