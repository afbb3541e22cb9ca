// The mech's animated body: the one-shot and partial animations the attacks
// ask for, the walk-run blend with its time scales, the idle with its
// ambient animations and the pilot's idle voice, knock-downs and hit
// reactions, the chest twist applied before the skeleton composes, and the
// footsteps with their shake, dust, rumble, kicks and thinned footprints.
#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CCameraShake.h"
#include "framework/effect/CDecalSpawner.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CVibration.h"
#include "game/vehicles/CParamBlockGorbo.h"

namespace {

constexpr float kAnimsPartialBlend = 0.01f;
constexpr float kAnimsClubBlend = 0.1f;
constexpr float kAnimsEatBlend = 0.2f;
constexpr float kAnimsBodyBlend = 0.2f;
constexpr float kAnimsIdleBlend = 0.5f;
constexpr float kAnimsCarryOffBlend = 0.1f;
// At or below this speed the mech counts as standing. Above it and up to the walk rate the plain
// walk plays.
constexpr float kAnimsStandSpeed = 0.2f;
// The footprint ray starts this far above the foot and runs kAnimsFootprintDrop down from there,
// so with 0.1 and -1.5 it reaches 1.4 below the foot's own height.
constexpr float kAnimsFootprintLift = 0.1f;
constexpr float kAnimsFootprintDrop = -1.5f;
// A footprint's record frees a little before its decal fades.
constexpr float kAnimsFootprintLifeShare = 0.9f;
constexpr float kAnimsPercentRoll = 100.0f;
constexpr uint32_t kAnimsAmbientDraw = 100;
constexpr uint32_t kAnimsAmbientFirst = 50;

uint32_t animsNow()
{
    return CGameTimer::suGameTimerLowerOrderMilliseconds;
}

// Turns a clip length in seconds into timer units, dropping any fraction: 1.25 gives 1250. Zero
// and negative lengths give 0, since converting a negative float to an unsigned type has no
// defined result.
uint32_t animsMilliseconds(float seconds)
{
    return seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0u;
}

// Reads as level 0 until the inventory manager exists, so the plain belch clip is the fallback.
// The level is not capped here, because the caller just tests for 1 or more, which agrees with the
// capped level the belch code uses.
unsigned short animsSpewLevel()
{
    return CInventoryManager::IsInited()
               ? CInventoryManager::Instance()->GetUpgradeLevel(CInventoryManager::kUpgradeableSpew, 0)
               : 0;
}

} // namespace

// ---- the per-tick choice ----

void CGameOidGorbo::UpdateAnims(float dt, CRigidBodyOwner* body)
{
    // A dead mech gets no jump handling and no new animation requests from here.
    if (IsAvatarDead())
        return;
    // Jumps are handled before the check for an animated body, so they run for a mech that has
    // none.
    ManageJump(dt, body);
    if (!mpAnimOb || !mpParams)
        return;
    CAnimObject& anim = *mpAnimOb;
    // An EMP or a playing jump clip holds back the choice of movement and attack clips. The carry,
    // hatch, partial and hit reaction steps further down still run, so a partial whose attack ends
    // meanwhile is still blended out.
    if (!IsEMPActive() && !mFlags.mbJumpAnimPlaying)
    {
        if (!mFlags.mbBelchActive && !mFlags.mbWindBreakerActive && !mFlags.mbKnockedDown)
            _updateMovementAnims(dt);
        else
        {
            // The body clip now belongs to the attack or the knock-down. Dropping the ambient
            // clip's remaining time and the idle flag lets the standing branch start over with a
            // fresh idle clock afterwards.
            mIdleAmbientTimer.muDuration = 0;
            mFlags.mbIdleAnimPlaying = false;
        }
        // A new attack clip is picked when the previous one's time is up. The timer restarted at
        // the end of this block keeps the pick from being repeated each tick, and an attack still
        // busy after that time is picked again.
        if (mFlags.mbAttackBusy && mAttackAnimTimer.HasRunOut())
        {
            const char* partial = nullptr;
            float weight = 1.0f;
            float blend = kAnimsPartialBlend;
            // Points at the flag of the chosen partial, so the shared code below can raise it.
            // Each branch that sets partial must set this too, because it is dereferenced whenever
            // partial is not null. The raised flag is what later gets the partial blended out.
            bool* playing = nullptr;
            // Inside this block the name stands for a whole-body clip and hides the rigid body
            // parameter, which ManageJump has already used.
            const char* body = nullptr;
            // The order of the tests is the priority when several flags are up: grab, club, throw,
            // eat, wind breaker, belch. The club, throw and eat partials also need a carried prop,
            // and without one the tests fall through to the next.
            if (mFlags.mbGrabObject)
            {
                partial = mFlags.mbGrabbedProp ? "grab_partial" : "missedgrab_partial";
                playing = &mFlags.mbGrabPartialPlaying;
            }
            else if (mFlags.mbClubSwing && mpCarriedProp)
            {
                partial = "grabclub_partial";
                blend = kAnimsClubBlend;
                playing = &mFlags.mbClubPartialPlaying;
            }
            else if (mFlags.mbThrowing && mpCarriedProp)
            {
                partial = "grabthrow_partial";
                playing = &mFlags.mbThrowPartialPlaying;
            }
            else if (mFlags.mbGrabHuman && mpCarriedProp)
            {
                partial = "eat_partial";
                blend = kAnimsEatBlend;
                playing = &mFlags.mbEatPartialPlaying;
            }
            else if (mFlags.mbWindBreakerActive)
                body = "windbreaker";
            else if (mFlags.mbBelchActive)
                body = animsSpewLevel() >= 1 ? "belch_upgraded" : "belch";
            // The knock-down comes last, when no attack supplied a clip. Its helper sets just the
            // timer's duration, so the result is kept here to have the start stamped below with
            // the others.
            const bool knockedDown = !partial && !body && mFlags.mbKnockedDown;
            if (knockedDown)
                _updateKnockdownStateAnimations();
            if (partial)
            {
                anim.RequestSubAnimBlend(partial, weight, blend);
                *playing = true;
                // Only the duration is written here. The start is stamped once for the three kinds
                // of clip at the end of the block.
                mAttackAnimTimer.muDuration = animsMilliseconds(anim.GetAnimDuration(partial));
            }
            else if (body)
            {
                anim.RequestAnim(body, kAnimsBodyBlend);
                mAttackAnimTimer.muDuration = animsMilliseconds(anim.GetAnimDuration(body));
            }
            // An attack with no animation of its own (the heat beam) leaves the timer alone.
            if (partial || body || knockedDown)
                mAttackAnimTimer.muStart = animsNow();
        }
    }
    // The carry loop holds the prop up while nothing else moves the arms.
    if (mFlags.mbCarrying)
    {
        anim.RequestSubAnimBlend("carryloop_partial", 1.0f, kAnimsPartialBlend);
        mFlags.mbCarryLoopPlaying = true;
        // Clearing the flag on each carrying tick makes the standing branch stamp the idle clock
        // again and again, so time spent holding a prop does not count towards the next ambient
        // clip.
        mFlags.mbIdleAnimPlaying = false;
    }
    else if (mFlags.mbCarryLoopPlaying)
    {
        anim.RequestSubAnimBlend("carryloop_partial", 0.0f, kAnimsCarryOffBlend);
        mFlags.mbCarryLoopPlaying = false;
    }
    // The hatch closes after an entry and opens before an exit, once per transition.
    if (mFlags.mbHatchTransition && !mFlags.mbHatchAnimStarted)
    {
        // An open hatch gets the retracting clip and a closed one the extending clip. The hatch
        // bones are shown before the latter is requested, so that there is something to see as it
        // unfolds.
        if (mFlags.mbHatchOpen)
            anim.RequestSubAnimBlend("retracthatch_partial", 1.0f, kAnimsPartialBlend);
        else
        {
            _showHatchBones();
            anim.RequestSubAnimBlend("extendhatch_partial", 1.0f, kAnimsPartialBlend);
        }
        // The started flag limits this to one request per transition. It is not lowered in this
        // method, so whoever begins the next transition has to clear it.
        mFlags.mbHatchPartialPlaying = mFlags.mbHatchAnimStarted = true;
    }
    else if (!mFlags.mbHatchTransition && mFlags.mbHatchPartialPlaying)
    {
        // Both clips are blended out whichever one ran, so the result does not depend on
        // mbHatchOpen still having the value it had at the start.
        anim.RequestSubAnimBlend("retracthatch_partial", 0.0f, kAnimsPartialBlend);
        anim.RequestSubAnimBlend("extendhatch_partial", 0.0f, kAnimsPartialBlend);
        mFlags.mbHatchPartialPlaying = false;
    }
    // Partials whose attack is over.
    if (mFlags.mbGrabPartialPlaying && !mFlags.mbGrabObject)
    {
        anim.RequestSubAnimBlend(mFlags.mbGrabbedProp ? "grab_partial" : "missedgrab_partial", 0.0f,
                                 kAnimsPartialBlend);
        mFlags.mbGrabPartialPlaying = false;
    }
    if (mFlags.mbThrowPartialPlaying && !mFlags.mbThrowing)
    {
        anim.RequestSubAnimBlend("grabthrow_partial", 0.0f, kAnimsPartialBlend);
        mFlags.mbThrowPartialPlaying = false;
    }
    if (mFlags.mbClubPartialPlaying && !mFlags.mbClubSwing)
    {
        anim.RequestSubAnimBlend("grabclub_partial", 0.0f, kAnimsPartialBlend);
        mFlags.mbClubPartialPlaying = false;
    }
    if (mFlags.mbEatPartialPlaying && !mFlags.mbGrabHuman)
    {
        anim.RequestSubAnimBlend("eat_partial", 0.0f, kAnimsPartialBlend);
        mFlags.mbEatPartialPlaying = false;
    }
    // Hit reactions, never over an attack or another reaction.
    if (mFlags.mbHitReactionRequested && !mFlags.mbAttackBusy && !mFlags.mbHitReactionPlaying)
    {
        // The carrying variant is used just when the body has a clip of that name, otherwise the
        // common reaction serves for both cases.
        const char* name = mFlags.mbCarrying && anim.HasAnimOfName("hitreactioncarry_partial")
                               ? "hitreactioncarry_partial"
                               : "hitreaction_partial";
        anim.RequestSubAnimBlend(name, 1.0f, kAnimsPartialBlend);
        mFlags.mbHitReactionPlaying = true;
        // The request is dropped here, once it is served. One that arrives during an attack or
        // another reaction therefore stays raised in this method and is played when that is over.
        mFlags.mbHitReactionRequested = false;
        mHitReactionTimer.Start(animsMilliseconds(anim.GetAnimDuration(name)));
    }
    else if (mFlags.mbHitReactionPlaying && mHitReactionTimer.HasRunOut())
    {
        mFlags.mbHitReactionPlaying = false;
        // The mech may have picked up or lost its prop since the reaction began, so both variants
        // are released instead of working out which one was started.
        anim.RequestSubAnimBlend("hitreaction_partial", 0.0f, kAnimsPartialBlend);
        anim.RequestSubAnimBlend("hitreactioncarry_partial", 0.0f, kAnimsPartialBlend);
    }
}

// Picks the clip for the current knock-down phase: 1 is the fall followed by the lying loop, 2 is
// getting up. It sets how long the attack timer runs, and UpdateAnims stamps the start right after
// the call. In any other phase nothing is requested and the duration stays as it was.
void CGameOidGorbo::_updateKnockdownStateAnimations()
{
    if (!mpAnimOb || !mpParams)
        return;
    const bool front = !mFlags.mbKnockedBackwards;
    if (miMeleePhase == 1)
    {
        if (front)
            mpAnimOb->RequestAnim("knockdown_front", mpParams->mfKnockdownFrontAnimBlend);
        else
            mpAnimOb->RequestAnim("knockdown_rear", mpParams->mfKnockdownRearAnimBlend);
        // The loop is queued behind the fall, so the mech stays down for as long as the phase
        // lasts.
        mpAnimOb->QueueAnim(front ? "knockdown_front_loop" : "knockdown_rear_loop", kAnimsBodyBlend);
        // The timer takes the knock-down time and not a clip length, because the queued loop has
        // no end of its own to wait for.
        mAttackAnimTimer.muDuration = animsMilliseconds(mfKnockdownTime);
    }
    else if (miMeleePhase == 2)
    {
        const char* getup = front ? "knockdown_front_getup" : "knockdown_rear_getup";
        mpAnimOb->RequestAnim(getup, kAnimsBodyBlend);
        mAttackAnimTimer.muDuration = animsMilliseconds(mpAnimOb->GetAnimDuration(getup));
    }
}

// Chooses the body clip from the speed: heat beam pose, walk-run blend, walk, or standing. It
// dereferences the animated body and the parameters unchecked, so call it after the checks in
// UpdateAnims. The walking, running and blending flags it leaves tell the next call which clip's
// phase to carry over.
void CGameOidGorbo::_updateMovementAnims(float)
{
    CAnimObject& anim = *mpAnimOb;
    const CParamBlockGorbo& pb = *mpParams;
    const float speed = mfSpeed;
    // The threshold is compared with the squared speed, so a value of 0.04 means a speed of 0.2. A
    // faster mech keeps its walk or run while the beam burns.
    if (mFlags.mbHeatBeamActive && speed * speed < pb.mfStationaryVelocityThreshold)
    {
        anim.RequestAnim("heatbeamposeloop", kAnimsIdleBlend);
        mIdleAmbientTimer.muDuration = 0;
        mFlags.mbIdleAnimPlaying = false;
        return;
    }
    if (speed > pb.mfWalkRate)
    {
        mFlags.mbIdleAnimPlaying = false;
        if (mHopLandingTimer.HasRunOut())
        {
            // Entering the blend keeps the stride: the newcomer takes the phase of what played.
            if (!mFlags.mbBlending)
            {
                if (mFlags.mbRunning)
                    anim.SetAnimTimePercentage("walk", anim.GetAnimTimePercentage("run"));
                else
                    anim.SetAnimTimePercentage("run", anim.GetAnimTimePercentage("walk"));
            }
            // The blend is 0 at the walk rate and grows with speed until it is held at 1. With a
            // walk rate of 2 and a scale of 0.25, a speed of 4 gives (4 - 2) * 0.25 = 0.5.
            const float blend = std::clamp((speed - pb.mfWalkRate) * pb.GetWalkRunBlendScale(), 0.0f, 1.0f);
            anim.RequestAnimBlend("walk", "run", blend);
            // Mixes the playback rates that suit each clip by the same blend, to keep the feet in
            // step with the ground. At speed 4, blend 0.5 and inverse rates of 0.2 for the run and
            // 0.5 for the walk, it gives 0.4 + 1.0 = 1.4.
            anim.SetAnimTimeScale("walk", blend * speed * pb.GetInvAnimRunRate() +
                                              (1.0f - blend) * speed * pb.GetInvAnimWalkRate());
            mFlags.mbRunning = mFlags.mbBlending = true;
            mFlags.mbWalking = false;
        }
        else
        {
            // While the hop landing timer runs the mech goes straight into the full run. Lowering
            // mbBlending makes the later return to the blend copy the run's phase to the walk.
            anim.RequestAnim("run", kAnimsBodyBlend);
            anim.SetAnimTimeScale("run", speed * pb.GetInvAnimRunRate());
            mFlags.mbRunning = true;
            mFlags.mbWalking = mFlags.mbBlending = false;
        }
        return;
    }
    if (speed > kAnimsStandSpeed)
    {
        anim.RequestAnim("walk", kAnimsBodyBlend);
        anim.SetAnimTimeScale("walk", speed * pb.GetInvAnimWalkRate());
        mFlags.mbWalking = true;
        mFlags.mbRunning = mFlags.mbBlending = false;
        return;
    }
    // Standing.
    if (!mFlags.mbIdleAnimPlaying)
    {
        // Standing time is counted from this stamp, which is made once on coming to rest and not
        // on each tick.
        mIdleAmbientTimer.muStart = animsNow();
        mFlags.mbIdleAnimPlaying = true;
    }
    if (mFlags.mbDischarged)
        anim.RequestAnim("deactivated_idle", kAnimsIdleBlend);
    else if (mIdleAmbientTimer.HasRunOut())
    {
        anim.RequestAnim("idle", kAnimsIdleBlend);
        // The unsigned subtraction stays right when the millisecond clock wraps around.
        const float idleSeconds = static_cast<float>(animsNow() - mIdleAmbientTimer.muStart) / 1000.0f;
        if (!mpCarriedProp && idleSeconds > mfIdleAmbientDelay && !mFlags.mbHeatBeamActive)
        {
            const char* ambient =
                mAnimRandom.urand(kAnimsAmbientDraw) < kAnimsAmbientFirst ? "idleambient1" : "idleambient2";
            anim.RequestAnim(ambient, pb.mfIdleAmbientBlendTime);
            // Restarting the timer also moves the stamp that idle time is measured from. With a 3
            // second clip and a delay of 10, the next ambient clip is due just over 10 seconds
            // after this one began, about 7 seconds after the idle returned.
            mIdleAmbientTimer.Start(animsMilliseconds(anim.GetAnimDuration(ambient)));
            mfIdleAmbientDelay = _calcIdleAmbientAnimDelay();
        }
    }
    if (!mFlags.mbDischarged && ObjectReferenceAs<CSoundArchetype>(pb.mpIdleVoiceLineRef) &&
        mIdleVoiceTimer.HasRunOut())
    {
        const float delay = pb.mfIdleVoiceMinDelay + mAnimRandom.frand(pb.mfIdleVoiceMaxDelay - pb.mfIdleVoiceMinDelay);
        // The wait starts before the chance is rolled, so a failed roll also costs a full delay.
        // Otherwise the roll would repeat on each standing tick and the line would soon be heard
        // whatever its chance. The chance is a percentage: 25 speaks about one time in four.
        mIdleVoiceTimer.Start(animsMilliseconds(delay));
        if (mAnimRandom.frand(kAnimsPercentRoll) < pb.mfIdleVoiceChance)
            SoundManager::PlayFireAndForget(ObjectReferenceAs<CSoundArchetype>(pb.mpIdleVoiceLineRef), mPosition, 1.0f);
    }
    mFlags.mbWalking = mFlags.mbRunning = mFlags.mbBlending = false;
}

float CGameOidGorbo::_calcIdleAmbientAnimDelay()
{
    if (!mpParams)
        return 0.0f;
    // The draw is shifted to run from -1 up to 1, so the delay spreads evenly about its base. With
    // a delay of 10 and a variance of 3, a draw of 0.5 gives 10 + 3 * (0.5 - 1) = 8.5 seconds.
    return mpParams->mfIdleAmbientDelay + mpParams->mfIdleAmbientVariance * (mAnimRandom.frand(2.0f) - 1.0f);
}

// ---- the chest twist ----

void CGameOidGorbo::PreComposeCB(Qorv::AnimTree* tree, void* mech)
{
    auto* self = static_cast<CGameOidGorbo*>(mech);
    Qorv::TransformHierarchy* hierarchy = tree ? tree->GetHierarchy() : nullptr;
    if (!self || !self->mpParams || !hierarchy)
        return;
    const int index = hierarchy->LookupTransformIndex(self->mpParams->miBoneIdxChest);
    Qorv::Transform* chest = index >= 0 ? hierarchy->GetTransform(static_cast<unsigned>(index)) : nullptr;
    if (!chest)
        return;
    Qorv::Matrix4 twist;
    // The turn is about the bone's X axis. A torso yaw of 1.2 over a heading of 0.9 twists the
    // chest by 0.3.
    Qorv::MatrixRotateX(twist, self->mfTorsoYaw - self->mfHeadingYaw);
    const Qorv::Matrix4 local = Qorv::MatrixProduct(twist, *chest->GetLocalMatrix());
    chest->SetLocalMatrix(&local);
}

// ---- footsteps ----

void CGameOidGorbo::_handleGorboStep(int step)
{
    Qorv::CallTrace::Record("CGameOidGorbo::_handleGorboStep", step);
    if (!mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    if (auto* shake = ObjectReferenceAs<CCameraShake>(pb.mpFootStepCameraShake))
        shake->Start(1.0f);
    if (step == 0 || step == 1)
    {
        const bool left = step == 0;
        const int bone = left ? pb.miBoneIdxLeftFoot : pb.miBoneIdxRightFoot;
        auto* archetype =
            ObjectReferenceAs<CEffectArchetype>(left ? pb.mpLeftStepEffectArchetype : pb.mpRightStepEffectArchetype);
        CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
        CEffect* effect = CEffect::FromVisual(visual);
        // The new visual is either attached to the foot bone and left to end by itself, or
        // destroyed below when it is no effect or there is no body to attach it to. Without that
        // second path it would leak.
        if (effect && mpAnimOb)
        {
            const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
            (new CForceAttachBoneController(effect, mpAnimOb, bone,
                                            left ? pb.mLeftStepEffectOffset : pb.mRightStepEffectOffset, zero, zero))
                ->HandleAttachment();
            effect->Enable();
            effect->DoFireAndForget();
        }
        else if (visual)
            CVisual::DestroyObject(visual);
        _addFootprint(left ? pb.mpLeftFootprintSpawner : pb.mpRightFootprintSpawner, bone,
                      left ? pb.mfLeftFootprintYawOffset : pb.mfRightFootprintYawOffset);
    }
    _vibrationPlay(ObjectReferenceAs<CVibration>(pb.mpFootstepVib));
    // From the end: a kicked prop may leave the list.
    for (int i = maiZoneCounts[kZoneStep] - 1; i >= 0; --i)
    {
        // One stomp may take several props off the list. If the count falls from 5 to 3 while
        // index 4 is handled, index 3 is skipped here and the walk goes on at 2.
        if (i >= maiZoneCounts[kZoneStep])
            continue;
        CGameOidProp* prop = mapZoneProps[kZoneStep][i];
        if (!prop)
            continue;
        Qorv::Vector3 at;
        prop->GetProvidedPos(at);
        Qorv::Vector3 d = at - mPosition;
        // With the height removed the kick goes level, away from the mech. A prop at the very same
        // spot has no direction, and the normalising call then falls back to Z.
        d.y = 0.0f;
        prop->GorboStomp(Qorv::VectorNormalisedOrZ(d), pb.mfStepVelocity);
    }
}

void CGameOidGorbo::_addFootprint(void* spawner, int boneId, float yawOffset)
{
    auto* decals = ObjectReferenceAs<CDecalSpawner>(spawner);
    if (!decals)
        return;
    Qorv::Vector3 p = mPosition;
    float yaw = mfHeadingYaw;
    const int bone = mpAnimOb ? mpAnimOb->GetBoneIndex(boneId) : -1;
    // Without the foot bone the print goes under the mech, along its legs.
    if (bone >= 0)
    {
        Qorv::Matrix4 m;
        mpAnimOb->GetBoneMatrix(bone, m);
        Qorv::Vector3 scale;
        Qorv::Quat rot;
        Qorv::MatrixBreakdown(p, scale, rot, m);
        yaw = Qorv::muGetYawFromQuat(rot);
    }
    p.y += kAnimsFootprintLift;
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, yaw + yawOffset);
    // The limiter is asked first, and a denied print costs no ray cast. An accepted one is on
    // record for nine tenths of the decal's life, 9 seconds of 10.
    if (mFootprintLimiter.AddOrDenyFootprint(p.x, p.z, decals->GetLifetime() * kAnimsFootprintLifeShare))
        decals->AddDecalRayCast(p, Qorv::Vector3(0.0f, kAnimsFootprintDrop, 0.0f), heading);
}
