// What happens to the saucer from outside its pilot's controls: summoned to
// another pad while parked, hit (jolt, rumble, projectiles, EMP), showing its
// damage through effect bundles and loops, dying in an uncontrolled fall that
// ends in a crash, water or a timer, and warning of missiles; and the parts
// these show with, made at initialisation.
#include <algorithm>
#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionFilter.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Random.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CEMPEffect.h"
#include "framework/camera/CCameraShake.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/effect/CPersistEffectBundle.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/motion/CForceAttachController.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CAmbientSound.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/hud/CQEXHud.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CVibration.h"
#include "game/vehicles/CAnimObjectUfo.h"
#include "game/vehicles/CEngineSound.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/CUFOHatchConeMesh.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectilePhaseSplitter.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

namespace {

constexpr uint32_t kUfoMissileZoneFilter = 19;
// Die adds one to each of these item counts, once per call.
constexpr CInventoryManager::EInventoryItemGeneral kUfoDeathCounters[] = {
    static_cast<CInventoryManager::EInventoryItemGeneral>(42), static_cast<CInventoryManager::EInventoryItemGeneral>(34)};

// Turns seconds into whole milliseconds and drops any fraction of a millisecond, so 1.5 gives
// 1500. Zero and negative times give 0, which also keeps a negative float out of the cast to an
// unsigned type, where the result would be undefined.
uint32_t ufoMs(float seconds)
{
    return seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0u;
}

// A duration of 0 has elapsed as soon as it is set. Die relies on this to get its first small
// explosion without a wait.
bool ufoTimerElapsed(uint32_t start, uint32_t duration)
{
    return CGameTimer::GetMilliseconds() - start >= duration;
}

// A visual from an archetype reference, or null.
CVisual* ufoMakeVisual(void* reference)
{
    auto* archetype = ObjectReferenceAs<CVisualArchetype>(reference);
    return archetype ? archetype->MakeVisual() : nullptr;
}

// Makes a bundle that the saucer owns and can start and stop part by part. An archetype that fires
// its effects as fire-and-forget is refused, since the damage code needs an object to hold on to.
// The result can be null, so callers test it.
CPersistEffectBundle* ufoMakeBundle(void* reference)
{
    auto* archetype = ObjectReferenceAs<CPersistEffectBundleArchetype>(reference);
    if (!archetype || archetype->FiresEffectsAsFireAndForget())
        return nullptr;
    CGameObject* made = archetype->MakeObject();
    // The archetype hands back a plain game object. If it turns out not to be a persistent bundle
    // it is destroyed here, because nobody else holds a pointer to it.
    auto* bundle = made ? static_cast<CPersistEffectBundle*>(made->GetAs(&CPersistEffectBundle::s_ClassInfo)) : nullptr;
    if (made && !bundle)
        CGameObject::DestroyObject(made);
    return bundle;
}

// The sound is persistent, so whoever stores the pointer must give it back through
// ufoDestroySound.
CSound* ufoMakeSound(void* reference)
{
    auto* archetype = ObjectReferenceAs<CSoundArchetype>(reference);
    return archetype ? SoundManager::CreatePersistent(archetype) : nullptr;
}

// Takes the pointer by reference and clears it, so the member can't be left pointing at a
// destroyed visual.
void ufoDestroyVisual(CVisual*& visual)
{
    if (visual)
        CVisual::DestroyObject(visual);
    visual = nullptr;
}

// The same for game objects. It is a template because a reference to a pointer must match the
// member's exact type: a CTriggerZone* member would not bind to a CGameObject*&.
template <class T>
void ufoDestroyObject(T*& object)
{
    if (object)
        CGameObject::DestroyObject(object);
    object = nullptr;
}

void ufoDestroySound(CSound*& sound)
{
    SoundManager::DestroySound(sound);
    sound = nullptr;
}

} // namespace

// ---- the parts ----

void CGameOidUfo::_initWholeParts()
{
    // Without the parameter block no part is made and the members keep the values they had. That
    // is why the rest of the code tests each part before using it.
    if (!mpParams)
        return;
    const CParamBlockUfo& pb = *mpParams;
    if (CVisual* cone = ufoMakeVisual(pb.mpHatchConeMesh))
    {
        // The cone is kept under its own class because Summon calls Close on it. A visual of
        // another class is destroyed at once, as no member would own it.
        mpHatchCone = static_cast<CUFOHatchConeMesh*>(cone->GetAs(&CUFOHatchConeMesh::s_ClassInfo));
        if (!mpHatchCone)
            CVisual::DestroyObject(cone);
    }
    mpEntryExitEffect = ufoMakeVisual(pb.mpEntryExitEffect);
    mpDowndraftEffect = ufoMakeVisual(pb.mpDowndraftEffect);
    mpFlyingEffect = ufoMakeVisual(pb.mpFlyingEffect);
    // They ride the turret bone: the cone and the entry/exit effect by a world offset, the
    // downdraft and flying effects by one turned with the hull.
    const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
    // One row for each visual, with its world offset and its hull-turned offset; a row uses one of
    // the two and leaves the other zero. The rows are copied from the members, so this table must
    // come after the visuals are made.
    const struct
    {
        CVisual* visual;
        Qorv::Vector3 world, local;
    } attached[] = {{mpEntryExitEffect, pb.mEntryExitEffectOffset, zero},
                    {mpHatchCone, pb.mHatchConeOffset, zero},
                    {mpDowndraftEffect, zero, pb.mDowndraftEffectOffset},
                    {mpFlyingEffect, zero, pb.mFlyingEffectOffset}};
    for (const auto& part : attached)
    {
        if (part.visual && mpMesh)
            (new CForceAttachBoneController(part.visual, mpMesh, kBoneTurret, part.world, part.local, zero))
                ->HandleAttachment();
        _showVisual(part.visual, false);
    }
    mpVisibleDamageBundle = ufoMakeBundle(pb.mpDamageEffectBundle);
    mpCloakedDamageBundle = ufoMakeBundle(pb.mpCloakedDamageEffectBundle);
    // mpDamageBundle is a second pointer to one of the two bundles and owns nothing. It must be
    // set before the next call, which counts the parts of the current bundle.
    mpDamageBundle = mpVisibleDamageBundle;
    _calcEffectDamageLevels();
    mpDamageLoop = ufoMakeSound(pb.mpDamageLoopSound);
    mpCritWarnLoop = ufoMakeSound(pb.mpCritWarnDamageLoopSound);
    mpMissileWarningSound = ufoMakeSound(pb.mpMissileWarningSound);
    if (auto* ambient = ObjectReferenceAs<CAmbientSoundArchetype>(pb.mpDamageAmbientSound))
    {
        CGameObject* made = ambient->MakeObject();
        mpDamageAmbient = made ? static_cast<CAmbientSound*>(made->GetAs(&CAmbientSound::s_ClassInfo)) : nullptr;
        if (made && !mpDamageAmbient)
            CGameObject::DestroyObject(made);
        // It sounds where the saucer is, not where it was made.
        if (mpDamageAmbient)
        {
            mpDamageAmbient->Teleport(mPosition);
            (new CForceAttachController(mpDamageAmbient, this, false))->HandleAttachment();
        }
    }
    // Teleports the three loops made above to the saucer with zero velocity, so that they don't
    // start from wherever they were created. The klaxon is not among them: Summon makes it and
    // places it at the landing pad.
    _placeSaucerSounds(true, 0.0f);
    if (auto* emp = ObjectReferenceAs<CEMPEffectArchetype>(pb.mpEMPEffect))
    {
        CGameObject* made = emp->MakeObject();
        mpEMPEffect = made ? static_cast<CEMPEffect*>(made->GetAs(&CEMPEffect::s_ClassInfo)) : nullptr;
        if (made && !mpEMPEffect)
            CGameObject::DestroyObject(made);
        if (mpEMPEffect)
            mpEMPEffect->SetAnimOb(mpAnimOb);
    }
    if (PhysicsManager::gpWorld)
    {
        // The warning radius goes into the first component of the size vector. The zone is
        // disabled again at the end of this block, so setup alone starts no missile warning.
        mpMissileZone = new CTriggerZone(mPosition, Qorv::Quat(), Qorv::Vector3(pb.mfMissileWarningRadius, 1.0f, 1.0f),
                                         kTriggerZoneSphere, kUfoMissileZoneFilter,
                                         static_cast<ETriggerZoneMotionType>(1));
        // It flies with the saucer through the level's zones, which meet every layer: it only listens for missiles.
        mpMissileZone->SetListenOnly(true);
        // The saucer itself is passed as the user pointer, and the static callbacks cast it back.
        // _destroyWholeParts must unregister with the same function and pointer.
        Qorv::RegisterForEvent(mpMissileZone->GetEnterEventID(), MissileEnterWarningZoneCallback, this);
        Qorv::RegisterForEvent(mpMissileZone->GetLeaveEventID(), MissileExitWarningZoneCallback, this);
        mpMissileZone->Disable();
    }
    // Its own system group: nothing of the saucer's is kept from meeting it.
    if (const CPhysicsParams* parked = pb.GetParkedCollisionParams())
    {
        const uint16_t group =
            PhysicsManager::gpFilter ? static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup()) : 0;
        mpParkedBody = new CPhysicsBody();
        // The saucer is handed over as the body's owner. If setup fails the body is deleted and
        // the pointer cleared, and the add, remove and update code then skips it.
        if (!mpParkedBody->SetupPhysicsBody(parked, kParkedBodyLayer, group, this, 0))
        {
            Qorv::Log::Warning("UFO", "\"Parked Collision Params\" make no body: the parked saucer is not solid");
            delete mpParkedBody;
            mpParkedBody = nullptr;
        }
    }
}

// Puts the parked body where the saucer is now. Pose and zero velocity are set before Add, so the
// body does not enter the world at an old place or with speed left over from an earlier descent.
void CGameOidUfo::_addParkedBody()
{
    if (!mpParkedBody)
        return;
    Qorv::Quat rot;
    GetProvidedRot(rot);
    mpParkedBody->SetPosRot(mPosition, rot);
    mpParkedBody->SetVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mpParkedBody->Add();
}

void CGameOidUfo::_removeParkedBody()
{
    if (mpParkedBody)
        mpParkedBody->Remove();
}

// Keeps the three loops at the saucer. A teleport places them with zero velocity, for a jump in
// position; otherwise MoveToPos gets the time step as well, for ordinary movement. Sounds that
// could not be made are skipped.
void CGameOidUfo::_placeSaucerSounds(bool teleport, float dt)
{
    for (CSound* sound : {mpDamageLoop, mpCritWarnLoop, mpMissileWarningSound})
    {
        if (!sound)
            continue;
        if (teleport)
            sound->Teleport(mPosition, Qorv::Vector3(0.0f, 0.0f, 0.0f));
        else
            sound->MoveToPos(mPosition, dt);
    }
}

// Undoes _initWholeParts and also removes the klaxon that Summon may have left. The contact
// listener goes first, so the rigid body keeps no pointer to the saucer. Each pointer is cleared
// after its object is destroyed.
void CGameOidUfo::_destroyWholeParts()
{
    _remCollisionListener();
    delete mpParkedBody; // takes it out of the world
    mpParkedBody = nullptr;
    if (mpVisibleDamageBundle)
        CGameObject::DestroyObject(mpVisibleDamageBundle);
    if (mpCloakedDamageBundle)
        CGameObject::DestroyObject(mpCloakedDamageBundle);
    // The current bundle was one of the two just destroyed, so it is cleared with them and not
    // destroyed a second time.
    mpVisibleDamageBundle = mpCloakedDamageBundle = mpDamageBundle = nullptr;
    ufoDestroyVisual(mpDowndraftEffect);
    ufoDestroyVisual(mpFlyingEffect);
    ufoDestroyVisual(mpEntryExitEffect);
    if (mpHatchCone)
        CVisual::DestroyObject(mpHatchCone);
    mpHatchCone = nullptr;
    ufoDestroySound(mpDamageLoop);
    ufoDestroySound(mpCritWarnLoop);
    ufoDestroySound(mpKlaxon);
    ufoDestroySound(mpMissileWarningSound);
    ufoDestroyObject(mpDamageAmbient);
    // The event ids are read from the zone, so the callbacks must be unregistered while it still
    // exists. Its destruction comes after this block.
    if (mpMissileZone)
    {
        Qorv::UnregisterForEvent(mpMissileZone->GetEnterEventID(), MissileEnterWarningZoneCallback, this);
        Qorv::UnregisterForEvent(mpMissileZone->GetLeaveEventID(), MissileExitWarningZoneCallback, this);
    }
    ufoDestroyObject(mpMissileZone);
    ufoDestroyObject(mpEMPEffect);
}

// ---- summon ----

void CGameOidUfo::Summon(const Qorv::Vector3& pos)
{
    Qorv::CallTrace::Record("CGameOidUfo::Summon");
    // A summon works on a saucer without an active player; otherwise it returns before anything
    // changes. The same happens when no pad is found.
    if (IsActive())
        return;
    CLandingPad* pad = CLandingPad::FindClosestUFOLandingPad(pos);
    if (!pad)
        return;
    mpTargetPad = pad;
    pad->GetProvidedPos(mLandingPoint);
    pad->Activate(true);
    // State 1 starts the fade-out from full opacity. From here _doSummoning carries the sequence
    // on, one step per update.
    miSummonState = 1;
    mfSummonAlpha = 255.0f;
    // A cloaked saucer is uncloaked first, but not while a cloak change is already under way,
    // where another toggle would cut across it.
    if (IsCloaked() && !mbCloakTransition)
        _toggleCloaking();
    if (_isLanded())
    {
        _retractLegs(true);
        _showVisual(mpEntryExitEffect, false);
        if (mpHatchCone)
            mpHatchCone->Close();
    }
    _showTopLights(false);
    ufoDestroySound(mpKlaxon);
    // The klaxon of an earlier summon was destroyed just above, so a repeated summon does not lose
    // the old pointer. The new one sounds at the pad, not at the saucer.
    mpKlaxon = mpParams ? ufoMakeSound(mpParams->mpSummonKlaxonSound) : nullptr;
    if (mpKlaxon)
    {
        mpKlaxon->SetControlPos(mLandingPoint);
        mpKlaxon->Play();
    }
    Qorv::Log::Info("UFO", "summoned to %s", pad->GetName());
}

// Runs the summon as a small state machine: 1 fades the saucer out where it stands, 2 waits unseen
// and then moves it above the pad, 3 fades it in while it lands. State 0 means no summon is
// running, and the default case does nothing.
void CGameOidUfo::_doSummoning(float dt)
{
    switch (miSummonState)
    {
        case 1:
            mfSummonAlpha -= kSummonFadeSpeed * dt;
            // Alpha is held at 0 before the cast below, since a negative float has no defined
            // value as an unsigned char. The fade takes 255 / kSummonFadeSpeed seconds, whatever
            // the frame rate, give or take one step.
            if (mfSummonAlpha < 0.0f)
            {
                mfSummonAlpha = 0.0f;
                muSummonWaitStart = CGameTimer::GetMilliseconds();
                muSummonWaitDuration = ufoMs(mpParams ? mpParams->mfSummonedWaitTime : 0.0f);
                // The landing state is cleared before state 3 starts. A 1 left over from the
                // earlier parking could otherwise end the new landing before it began.
                miLandedState = 0;
                miSummonState = 2;
            }
            if (mpAnimOb)
                mpAnimOb->SetAlpha(static_cast<unsigned char>(mfSummonAlpha));
            break;
        case 2:
            if (!ufoTimerElapsed(muSummonWaitStart, muSummonWaitDuration))
                break;
            if (mpTargetPad)
            {
                Qorv::Vector3 at;
                mpTargetPad->GetProvidedPos(at);
                Qorv::Quat rot;
                mpTargetPad->GetProvidedRot(rot);
                const float yaw = Qorv::muGetYawFromQuat(rot);
                // The saucer appears above the pad by the fade-in height, which leaves _doLanding
                // a descent to fly. With a pad at height 10 and a fade-in height of 30 it appears
                // at 40.
                at.y += mpParams ? mpParams->mfSummonedHeightFadeIn : 0.0f;
                Qorv::Quat facing;
                Qorv::muBuildQuatFromYaw(facing, yaw);
                _doTeleport(at, facing, Qorv::Vector3(0.0f, 0.0f, 0.0f));
                mPosition = at;
                mfYaw = yaw;
                // The landing's target yaw equals the yaw just set, so the saucer already faces
                // the way the pad does.
                mfLandingTargetYaw = yaw;
            }
            _showTopLights(true);
            // This follows the teleport because the body takes its pose from the saucer's current
            // position and rotation.
            _addParkedBody();
            if (mpEngineSound)
                mpEngineSound->Play();
            miSummonState = 3;
            break;
        case 3:
            // The upper limit matters for the same cast: 255 is the largest value an unsigned char
            // holds.
            mfSummonAlpha = std::min(mfSummonAlpha + kSummonFadeSpeed * dt, 255.0f);
            if (mpAnimOb)
                mpAnimOb->SetAlpha(static_cast<unsigned char>(mfSummonAlpha));
            SetEngineSoundState(mPosition, mVelocity);
            if (mpEngineSound)
                mpEngineSound->Update(dt);
            _doLanding(dt);
            // _doLanding reports touchdown through this state. The summon then ends: engine and
            // klaxon stop, saucer and parked body lose their velocity, and the entry zone moves to
            // the new place.
            if (miLandedState == 1)
            {
                miSummonState = 0;
                if (mpEngineSound)
                    mpEngineSound->Stop();
                mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
                if (mpParkedBody)
                    mpParkedBody->SetVelocity(mVelocity);
                _moveEntryZone();
                ufoDestroySound(mpKlaxon);
            }
            else if (mpParkedBody)
            {
                // Until touchdown the parked body is moved along with the saucer in each update,
                // so that what is solid stays with what is seen.
                Qorv::Quat rot;
                GetProvidedRot(rot);
                mpParkedBody->UpdateBody(mPosition, rot, dt);
            }
            break;
        default:
            break;
    }
}

// ---- damage ----

float CGameOidUfo::GetHealthWarningRatio() const
{
    return mpParams ? mpParams->mfHealthWarningRatio : 0.0f;
}

float CGameOidUfo::GetHealthHiddenRatio() const
{
    return mpParams ? mpParams->mfHealthHiddenRatio : 0.0f;
}

void CGameOidUfo::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& from,
                              EInflictorType inflictor)
{
    // Damage is dropped without any effect while no player is active, after death, during the
    // landing sequence and while an exit or a rearm is pending. The base class is not called in
    // these cases, so health does not change either.
    if (!IsActive() || IsAvatarDead() || (muSequenceFlags & kSequenceLanding) || mbPendingExit || mbPendingRearm)
        return;
    CGameOidLocalAvatar::_takeDamage(amount, action, type, from, inflictor);
    if (!mpParams)
        return;
    if (action == static_cast<EDamageAction>(9))
    {
        if (auto* shake = ObjectReferenceAs<CCameraShake>(mpParams->mpHitCameraShake))
            shake->Start(1.0f);
        // The direction of the push, from the hit's source to the saucer, flattened to the ground
        // plane. A source straight above or below has no such direction, and +Z is used to avoid
        // dividing by zero.
        Qorv::Vector3 d(mPosition.x - from.x, 0.0f, mPosition.z - from.z);
        const float length = std::sqrt(Qorv::Dot(d, d));
        d = length > 0.0f ? d * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
        // h is the saucer's heading and s the horizontal axis at right angles to it. At yaw 0 they
        // are (0, 0, 1) and (1, 0, 0).
        const Qorv::Vector3 h(std::sin(mfYaw), 0.0f, std::cos(mfYaw));
        const Qorv::Vector3 s(h.z, 0.0f, -h.x);
        // The jolt grows with the share of full health the hit is worth. If scale times multiplier
        // is 4, a hit of 50 on 1000 health gives k = 0.2.
        const float k = mfMaxHealth > 0.0f
                            ? amount * mpParams->mfPitchRollDamageScale * kHitJoltMultiplier / mfMaxHealth
                            : 0.0f;
        const float maxPitch = mpParams->mfMaxPitchOnHit;
        const float maxRoll = mpParams->mfMaxRollOnHit;
        // A hit from straight ahead at yaw 0 has d = (0, 0, -1), so with k = 0.2 the pitch becomes
        // 0.2 of its maximum and the roll 0. The values are set, not added, so a new hit replaces
        // the last tilt. std::clamp needs its lower bound not above the upper one, so neither
        // maximum may be negative.
        mfPitch = std::clamp(-k * maxPitch * Qorv::Dot(h, d), -maxPitch, maxPitch);
        mfRoll = std::clamp(k * maxRoll * Qorv::Dot(s, d), -maxRoll, maxRoll);
    }
    // The rumble depends on the damage type alone and also plays for hits that cause no jolt.
    // Types not named here give none.
    switch (type)
    {
        case kDamageSmallArms:
            _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams->mpSmallArmsDamageVib));
            break;
        case kDamageSmallArmsEnergy:
            _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams->mpEnergyWeaponsDamageVib));
            break;
        case kDamageHeavyWeapons:
            _vibrationPlaySequence(ObjectReferenceAs<CVibrationSequence>(mpParams->mpHeavyWeaponsDamageVibSeq));
            break;
        default:
            break;
    }
}

// The owner type is checked before the cast, since static_cast does no check of its own. Phase
// splitters are passed over and deal no damage through this path.
void CGameOidUfo::BodyEnter(CRigidBodyOwner* other)
{
    if (!other || other->GetRigidBodyOwnerType() != kRigidBodyOwnerProjectile)
        return;
    auto* projectile = static_cast<CProjectile*>(other);
    if (!projectile->GetAs(&CProjectilePhaseSplitter::s_ClassInfo))
        OnCollidedProjectile(projectile);
}

// Passes the projectile's own position as the source of the damage, so the direction is taken from
// where the projectile is, not from who fired it. Without an archetype, action and type fall back
// to 0.
void CGameOidUfo::OnCollidedProjectile(CProjectile* projectile)
{
    if (!projectile)
        return;
    const CProjectileArchetype* archetype = projectile->GetArchetypeAsProjectile();
    TakeDamage(projectile->GetDamage(), archetype ? archetype->meDamageAction : static_cast<EDamageAction>(0),
               archetype ? archetype->meDamageType : static_cast<EDamageType>(0), projectile->GetPosition(),
               projectile->GetFirerInflictorId());
}

// Fills out with falling health limits, one per part, evenly spaced from the starting level
// towards zero. For 4 parts, ratio 0.2 and 1000 health they are 800, 600, 400 and 200. The array
// must have room for all parts; with 0 parts it is left untouched.
void CGameOidUfo::CalcDamageThresholds(unsigned int parts, float ratio, float maxHealth, float* out)
{
    if (parts == 0)
        return;
    out[0] = (1.0f - ratio) * maxHealth;
    for (unsigned int i = 1; i < parts; ++i)
        out[i] = out[0] * (1.0f - static_cast<float>(i) / static_cast<float>(parts));
}

void CGameOidUfo::_calcEffectDamageLevels()
{
    unsigned int parts = mpDamageBundle ? mpDamageBundle->GetNumberOfBundleParts() : 0;
    // The cap keeps the writes within the threshold array. muDamageParts stores the capped number,
    // and _updateDamageEffects loops up to that.
    if (parts > kMaxDamageParts)
    {
        Qorv::Log::Warning("UFO", "a damage bundle of %u parts: only its first %u are used", parts, kMaxDamageParts);
        parts = kMaxDamageParts;
    }
    muDamageParts = parts;
    CalcDamageThresholds(parts, mpParams ? mpParams->mfEffectStartDamageRatio : 0.0f, mfMaxHealth,
                         mafDamageThresholds);
}

void CGameOidUfo::_showDamageBundle(bool on)
{
    if (!mpDamageBundle)
        return;
    if (on)
        mpDamageBundle->Enable();
    else
        mpDamageBundle->Disable();
}

// The old bundle is disabled before the pointer moves, as nothing would switch it off afterwards.
// The thresholds are worked out again because the two bundles may have different numbers of parts;
// a missing bundle counts as 0 parts.
void CGameOidUfo::_switchCurrentDamageBundle(bool cloaked)
{
    _showDamageBundle(false);
    mpDamageBundle = cloaked ? mpCloakedDamageBundle : mpVisibleDamageBundle;
    _showDamageBundle(true);
    _calcEffectDamageLevels();
}

// Matches the damage effects and loops to the present health. It works both ways: parts start as
// health falls below their limits and stop again when it rises. muDamagePartsRunning carries the
// last count over to the next update.
void CGameOidUfo::_updateDamageEffects(float)
{
    if (mfHealth <= 0.0f)
    {
        if (muDamagePartsRunning == 0)
            return;
        // Running parts are the first ones in the bundle, because the thresholds fall with the
        // index, so stopping from 0 up to the count reaches them all.
        for (unsigned int i = 0; i < muDamagePartsRunning && mpDamageBundle && i < muDamageParts; ++i)
            mpDamageBundle->StopBundlePart(i);
        if (mpDamageAmbient)
            mpDamageAmbient->Disable();
        if (mpDamageLoop)
            mpDamageLoop->Stop();
        if (mpCritWarnLoop)
            mpCritWarnLoop->Stop();
        mbDamageLoopOn = mbCritWarnLoopOn = false;
        muDamagePartsRunning = 0;
        return;
    }
    if (mpDamageBundle)
    {
        Qorv::Quat rot;
        GetProvidedRot(rot);
        unsigned int fired = 0;
        for (unsigned int i = 0; i < muDamageParts; ++i)
        {
            // With limits 800, 600, 400 and 200 and a health of 500, parts 0 and 1 run and the
            // other two are stopped. Health exactly at a limit does not start its part, so a start
            // ratio of 0 still shows nothing at full health.
            if (mafDamageThresholds[i] > mfHealth)
            {
                mpDamageBundle->FireBundlePart(i, mPosition, rot);
                ++fired;
            }
            else
            {
                mpDamageBundle->StopBundlePart(i);
            }
        }
        if (fired > 0)
        {
            if (mpDamageAmbient)
                mpDamageAmbient->Enable();
            if (mpDamageLoop)
            {
                const float w = mpParams ? mpParams->mfDamageLoopInitVolume : 1.0f;
                const float top = mafDamageThresholds[0];
                // The volume rises from the initial value at the first limit towards 1 at zero
                // health. With w = 0.4, top = 800 and health 600 it is 0.4 + 0.6 * 200 / 800 =
                // 0.55.
                mpDamageLoop->SetVolumeScale(top > 0.0f ? w + (1.0f - w) * (top - mfHealth) / top : 1.0f);
                // The flag takes the result of Play, so a loop that failed to start is tried again
                // on the next update, and one that runs is not restarted.
                if (!mbDamageLoopOn)
                    mbDamageLoopOn = mpDamageLoop->Play();
            }
            // Compared with the count from the last update, so the extra ambient sound comes when
            // a further part breaks out and not in each frame. The count must therefore be stored
            // after this test.
            if (fired > muDamagePartsRunning && mpDamageAmbient)
                mpDamageAmbient->ForcePlay();
        }
        else
        {
            if (mpDamageAmbient)
                mpDamageAmbient->Disable();
            if (mpDamageLoop)
                mpDamageLoop->Stop();
            mbDamageLoopOn = false;
        }
        muDamagePartsRunning = fired;
    }
    if (mpCritWarnLoop)
    {
        // The warning level is a share of full health: a ratio of 0.25 with 1000 health gives 250,
        // and at exactly 250 the loop already plays.
        const float warning = mfMaxHealth * (mpParams ? mpParams->mfHealthWarningRatio : 0.0f);
        if (mfHealth <= warning)
        {
            if (!mbCritWarnLoopOn)
                mbCritWarnLoopOn = mpCritWarnLoop->Play();
        }
        else
        {
            mpCritWarnLoop->Stop();
            mbCritWarnLoopOn = false;
        }
    }
}

// ---- EMP ----

void CGameOidUfo::_onEMPVisuals(bool on)
{
    if (on)
    {
        // Forces a cloaking saucer into view; one that isn't cloaking loses its top lights
        // instead.
        if (_isCloaking())
            _forceUncloak();
        else
            _showTopLights(false);
        if (mpEMPEffect)
        {
            mpEMPEffect->BeginEffect();
            if (mpParams)
                _vibrationPlaySequence(ObjectReferenceAs<CVibrationSequence>(mpParams->mpEMPVibSeq));
        }
        return;
    }
    // The lights come back unless the saucer is cloaked, where they would give it away.
    if (!IsCloaked())
        _showTopLights(true);
    if (mpEMPEffect)
        mpEMPEffect->StopEffect();
}

// ---- death ----

void CGameOidUfo::Die(EInflictorType inflictor)
{
    // The base class handles the death first. What follows turns the piloted saucer into a falling
    // body, which _updateDeath and OnContactAdded then watch until the final explosion.
    CGameOidLocalAvatar::Die(inflictor);
    if (_isCloaking())
        _forceUncloak();
    mPhysicsBody.SetCollisionLayer(kDeathBodyLayer, muBodyCollisionGroup);
    Qorv::Quat rot;
    GetProvidedRot(rot);
    // The body takes over the rotation the saucer shows before dynamics are enabled, so the fall
    // starts from the tilt it had at that moment.
    mPhysicsBody.SetRot(rot);
    EnableDynamics(nullptr);
    _addCollisionListener();
    muDeathExplosionStart = CGameTimer::GetMilliseconds();
    muDeathExplosionDuration = ufoMs(mpParams ? mpParams->mfTimeBeforeExplosion : 0.0f);
    muSmallExplosionStart = CGameTimer::GetMilliseconds();
    // Zero makes the first small explosion due at the next _updateDeath; after that each one sets
    // a random wait.
    muSmallExplosionDuration = 0;
    // The transition camera is aimed before it is switched to, and left alone when the player has
    // no camera running.
    if (CLocalPlayer* player = GetLocalPlayer())
        if (player->GetCurrentCameraType() != CLocalPlayer::kCameraNone)
        {
            player->AimTransitionCamera(this);
            player->SwitchCam(CLocalPlayer::kCameraTransition, -1.0f, false);
        }
    // The abduction ray is a member of its own and is switched off directly, also when just its
    // mode is on. Another current weapon stays as it is until the final explosion switches it off.
    if (meCurrentWeapon == kWeaponAbductionRay || mbAbductionMode)
        mAbductionRay.SwitchFrom(true);
    else if (meCurrentWeapon == kWeaponDeathRay && mpCurrentWeapon)
        mpCurrentWeapon->SwitchFrom(true);
    muUfoFlags &= ~kUfoFlagFireHeld;
    // The landing check no longer runs: its prompt would offer a landing all through the fall.
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->SetShowUFOLandingPrompt(false);
    CScriptCallSeam::Call("GBL_OnPlayerDying", nullptr, 0);
    for (CInventoryManager::EInventoryItemGeneral item : kUfoDeathCounters)
        CInventoryManager::Instance()->IncrementItemCount(CInventoryManager::InventoryItemSpec(item));
}

// Follows the fall until the saucer blows up. The timer running out or reaching the water ends it
// here; a hard enough contact ends it in OnContactAdded. Until then small explosions push the hull
// about.
void CGameOidUfo::_updateDeath(float dt)
{
    if (IsFinalExplosionDone())
        return;
    // While the body is dynamic, physics moves the saucer. Its position must be fetched before the
    // water test and before the explosion point is chosen.
    if (IsPhysicsBodyDynamic())
        UpdateFromPhysicsBody();
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    if (ufoTimerElapsed(muDeathExplosionStart, muDeathExplosionDuration) ||
        (water && mPosition.y <= water->GetWaterHeight(mPosition.x, mPosition.z)))
    {
        _doFinalDeathExplosion();
        return;
    }
    if (!ufoTimerElapsed(muSmallExplosionStart, muSmallExplosionDuration) || !mpParams)
        return;
    // A random point around the saucer at its own height, up to the spread away on each axis. With
    // a spread of 2 and a random value of 3 the offset is 2 - 3 = -1.
    const Qorv::Vector3 point = mPosition + Qorv::Vector3(kSmallExplosionSpread - Qorv::frand(2.0f * kSmallExplosionSpread),
                                                          0.0f,
                                                          kSmallExplosionSpread - Qorv::frand(2.0f * kSmallExplosionSpread));
    const float mass = mpPhysicsParams ? mpPhysicsParams->mfMass : 1.0f;
    // The force is scaled by the mass, so light and heavy saucers are pushed with the same
    // acceleration. It points down and acts away from the centre, so it tips the hull as well as
    // driving it downwards.
    mPhysicsBody.ApplyForce(Qorv::Vector3(0.0f, -mpParams->mfSmallExplosionForce * mass, 0.0f), point, dt);
    CSimpleProjectile::DoEffects(ObjectReferenceAs<CEffectArchetype>(mpParams->mpDeathExplosionSmall), nullptr, point);
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpDeathSoundExplosionSmall))
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    muSmallExplosionStart = CGameTimer::GetMilliseconds();
    // The next wait is the minimum plus a random part of the range: with 0.3 and 0.5 seconds it
    // lies between 300 and 800 milliseconds.
    muSmallExplosionDuration =
        ufoMs(mpParams->mfSmallExplosionMinTime + Qorv::frand(mpParams->mfSmallExplosionTimeRange));
}

// Decides for a new contact during the fall whether it counts as the crash. It returns true in
// each case, so the contact itself is not treated differently.
bool CGameOidUfo::OnContactAdded(const CollisionContactPoint& point)
{
    if (!(muUfoFlags & kUfoFlagCollisionListener) || IsFinalExplosionDone())
        return true;
    const CGameRigidBody* body = mPhysicsBody.GetRigidBody();
    const auto* own = body ? body->GetKitBody() : nullptr;
    Qorv::Vector3 n(point.normalOnB.x, point.normalOnB.y, point.normalOnB.z);
    // The normal points from B to A: from the obstacle when the saucer is A.
    if (own && point.bodyB == own)
        n = n * -1.0f;
    // A contact without a usable normal is treated as flat ground below the saucer.
    if (Qorv::Dot(n, n) == 0.0f)
        n = Qorv::Vector3(0.0f, 1.0f, 0.0f);
    Qorv::Vector3 velocity;
    mPhysicsBody.GetVelocity(velocity);
    if (IsCrash(n, velocity))
    {
        _doFinalDeathExplosion();
        _remCollisionListener();
    }
    return true;
}

// The flag records that the saucer is registered, so a second call does not add it twice. Without
// a rigid body the flag stays clear, and a later call can still succeed.
void CGameOidUfo::_addCollisionListener()
{
    CGameRigidBody* body = mPhysicsBody.GetRigidBody();
    if ((muUfoFlags & kUfoFlagCollisionListener) || !body)
        return;
    body->AddContactListener(this);
    muUfoFlags |= kUfoFlagCollisionListener;
}

// The flag is cleared even if the rigid body is already gone, as there is then nothing left to be
// registered with.
void CGameOidUfo::_remCollisionListener()
{
    if (!(muUfoFlags & kUfoFlagCollisionListener))
        return;
    if (CGameRigidBody* body = mPhysicsBody.GetRigidBody())
        body->RemoveContactListener(this);
    muUfoFlags &= ~kUfoFlagCollisionListener;
}

// Timer, water and contact can each ask for this explosion, and the flag lets it happen once per
// death. It sets off the damage zone, then hides the hull and its parts and stops what still runs.
// ResetAvatar clears the flag again.
void CGameOidUfo::_doFinalDeathExplosion()
{
    if (IsFinalExplosionDone())
        return;
    if (auto* block = mpParams ? ObjectReferenceAs<CParamBlockStunAndDamage>(mpParams->mpDeathExplosion) : nullptr)
        StunZoneManager::AddStunZone(mPosition, mPosition + Qorv::Vector3(0.0f, 0.1f, 0.0f), kDeathStunMask, nullptr,
                                     true, block, static_cast<EInflictorType>(0), nullptr);
    muUfoFlags |= kUfoFlagExplosionDone;
    Qorv::Log::Debug("UFO", "exploded");
    // Rendering off: the legs and the hatch cone go with the hull, or they would hang in the air.
    if (mpAnimOb)
        mpAnimOb->Disable();
    _retractLegs(true);
    _showVisual(mpHatchCone, false);
    _showVisual(mpEntryExitEffect, false);
    _showVisual(mpDowndraftEffect, false);
    DisablePhysicsBody();
    if (mpCurrentWeapon)
        mpCurrentWeapon->SwitchFrom(true);
    _showVisual(mpPilot, false);
    _showTopLights(false);
    _showFlyingEffect(false);
    if (mpEngineSound)
        mpEngineSound->Stop();
}

// Brings back what the final explosion switched off. Hull and lights return in either case; flyer
// body, weapon, pilot and engine sound return when a player is active.
void CGameOidUfo::_enableObjectsFromDeath()
{
    if (mpAnimOb)
        mpAnimOb->Enable();
    _showTopLights(true);
    // A parked saucer stands on its parked body: the flyer body comes back with a player.
    if (!IsActive())
        return;
    EnablePhysicsBody();
    if (mpCurrentWeapon)
        mpCurrentWeapon->SwitchTo(IsEMPActive());
    _showVisual(mpPilot, true);
    _playEngineSound(true);
}

void CGameOidUfo::ResetAvatar()
{
    CGameOidLocalAvatar::ResetAvatar();
    // Must be read before the next line clears the flag, or a saucer that had exploded would stay
    // hidden.
    const bool exploded = IsFinalExplosionDone();
    muUfoFlags &= ~(kUfoFlagForcedUncloak | kUfoFlagExplosionDone);
    if (exploded)
        _enableObjectsFromDeath();
    // Listener, collision layer and dynamics are put back whether or not it exploded, because Die
    // changes them at the start of the fall and a reset can come before the explosion.
    _remCollisionListener();
    mPhysicsBody.SetCollisionLayer(kFlyerBodyLayer, muBodyCollisionGroup);
    DisableDynamics();
}

// ---- missiles ----

namespace {

// Each check makes the next cast valid: first the event type, then the owner type, and last the
// projectile's class, which separates missiles from other projectiles.
bool ufoIsMissileEvent(const Qorv::Event& event)
{
    if (event.muType != CTriggerEvent::TriggerEventType())
        return false;
    CRigidBodyOwner* owner = static_cast<const CTriggerEvent&>(event).mpBodyOwner;
    if (!owner || owner->GetRigidBodyOwnerType() != kRigidBodyOwnerProjectile)
        return false;
    return static_cast<CProjectile*>(owner)->GetAs(&CMissile::s_ClassInfo) != nullptr;
}

} // namespace

// A static function, as the event system takes a plain callback; the user pointer is the saucer
// given at registration.
void CGameOidUfo::MissileEnterWarningZoneCallback(Qorv::Event& event, void* saucer)
{
    if (saucer && ufoIsMissileEvent(event))
        static_cast<CGameOidUfo*>(saucer)->_missileEnterWarningZone();
}

void CGameOidUfo::MissileExitWarningZoneCallback(Qorv::Event& event, void* saucer)
{
    if (saucer && ufoIsMissileEvent(event))
        static_cast<CGameOidUfo*>(saucer)->_missileExitWarningZone();
}

// Counts the missiles in the zone and starts the sound on the step from 0 to 1. With two missiles
// it starts at the first, the second changes nothing, and it stops when both have left.
void CGameOidUfo::_missileEnterWarningZone()
{
    if (++miMissilesInside != 1)
        return;
    Qorv::Log::Debug("UFO", "missile warning");
    if (mpMissileWarningSound)
        mpMissileWarningSound->Play();
}

void CGameOidUfo::_missileExitWarningZone()
{
    // A leave without its enter (the zone was moved over a missile) never drives the count below 0.
    if (miMissilesInside <= 0)
        return;
    // The sound goes on while another missile is still inside and stops when the count reaches 0.
    if (--miMissilesInside != 0)
        return;
    Qorv::Log::Debug("UFO", "missile warning over");
    if (mpMissileWarningSound)
        mpMissileWarningSound->Stop();
}
