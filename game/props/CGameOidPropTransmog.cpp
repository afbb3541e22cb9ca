// The alien's two powers that change a prop instead of moving it: the shrink
// ray, three eased steps down to half size and a fade-out, and psychokinetic
// transmogrification, which crushes the prop through its transmogrify stages.
// Also the carriers' placement of a prop.
#include <new>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/maths/DampedFloat.h"
#include "engine/core/math/QuatMath.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/CForceAttachOffsetController.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockTransmog.h"
#include "game/props/CPropArchetype.h"
#include "game/props/PropManager.h"

namespace {

// Each entry is a share of the full size, not of the step before, so the prop goes 1.0, 0.83,
// 0.66, 0.5.
constexpr float kShrinkRatio[3] = {0.83f, 0.66f, 0.5f};
constexpr int kShrinkSteps = 3;
// Upper bound for stage indices into mapTransmogrifyParams; valid stages are 0 to 5, and
// miTransmogrifyIndex below 0 means none has been entered.
constexpr int kTransmogrifyStages = 6;

float LargestDimension(const CPhysicsParams* params)
{
    if (!params)
        return 0.0f;
    const Qorv::Vector3& d = params->mDimensions;
    float largest = d.x > d.y ? d.x : d.y;
    return largest > d.z ? largest : d.z;
}

// A box's y size, a cylinder's height.
float ShapeHeight(const CPhysicsParams* params)
{
    return params ? params->mDimensions.y : 0.0f;
}

} // namespace

// State that exists from _startShrinking until _destroyShrink. Start times and lengths are in
// milliseconds of CGameTimer, and miStep indexes kShrinkRatio while the prop is shrinking.
struct alignas(16) CGameOidProp::SShrinkRecord
{
    DampedFloat mSize;
    CVisual* mpEffect = nullptr; // owned
    uint32_t muPauseStart = 0;
    uint32_t muPauseLength = 0;
    uint32_t muLifespanStart = 0;
    uint32_t muLifespan = 0;
    int32_t miStep = 0;
    // Largest dimension of the full-size shape; _shrinkVisuals multiplies it by the current
    // factor.
    float mfEffectSize = 0.0f;
};

// ---- shrinking ----

float CGameOidProp::GetShrinkFactor() const
{
    return mpShrink ? mpShrink->mSize.GetValue() : 1.0f;
}

// Gives -1 without a record, 0 to 2 while shrinking, and 3 once the last size is reached and the
// lifespan runs.
int32_t CGameOidProp::GetShrinkStep() const
{
    return mpShrink ? mpShrink->miStep : -1;
}

void CGameOidProp::_startShrinking(int shrinker, const SShrinkTuning& tuning)
{
    _setPhase(PropManager::kPhaseShrinking, true);
    // A second hit drops the running record, so the prop starts over from full size.
    _destroyShrink();
    mpShrink = new (std::nothrow) SShrinkRecord();
    if (!mpShrink)
    {
        // Without a record there is nothing to update, so the phase set above is taken back.
        _setPhase(PropManager::kPhaseShrinking, false);
        return;
    }
    // Back-dating the start makes the first pause count as already over, provided it is shorter
    // than kLongAgoMs, so the first step needs no wait. The subtraction may wrap below zero; the
    // unsigned elapsed time still comes out as kLongAgoMs.
    const uint32_t longAgo = CGameTimer::GetMilliseconds() - kLongAgoMs;
    mpShrink->muPauseStart = longAgo;
    mpShrink->muLifespanStart = longAgo;
    // The value must stand at 1.0 before the target is set, so that the easing runs from full size
    // to 0.83.
    mpShrink->mSize.Snap(1.0f);
    mpShrink->mSize.SetDamping(0.0f, tuning.mfAccelTime, tuning.mfDecelTime, 0.0f);
    mpShrink->mSize.SetTarget(kShrinkRatio[0]);
    mpShrink->miStep = 0;
    mpShrink->muPauseLength = CGameTimer::SecondsToMilliseconds(tuning.mfPauseTime);
    mpShrink->muLifespan = CGameTimer::SecondsToMilliseconds(tuning.mfLifespan);
    if (CVisualArchetype* effect = tuning.mpEffect)
    {
        mpShrink->mpEffect = effect->MakeVisual();
        const CParamBlockProp* archetypeBlock = mpArchetype ? mpArchetype->mpParamBlock : mpParamBlock;
        // The effect is sized from the archetype's shape when there is one, otherwise from the
        // prop's own block. A shape of 1 by 2 by 0.5 gives 2; missing params give 0.
        mpShrink->mfEffectSize = LargestDimension(archetypeBlock ? archetypeBlock->mpPhysicsParams : nullptr);
        if (mpShrink->mpEffect)
            mpShrink->mpEffect->Enable();
    }
    _shrinkVisuals(1.0f);
    meThrower = static_cast<EInflictorType>(shrinker);
    meLastDamageType = kDamageShrinkRay;
    // The two bits exclude each other: _updateShrinking eases while the first is set and counts
    // the lifespan while the second is.
    muStatusB = static_cast<uint8_t>((muStatusB | kStatusBShrinking) & ~kStatusBShrunk);
    // The death is reported when shrinking begins, not when the prop fades, and after the thrower
    // and damage type have been stored.
    _reportDeath();
    JostleNearbyProps();
}

// Frees the effect before the record that owns it. The pointer is cleared, so a repeated call does
// nothing and the getters fall back to their defaults.
void CGameOidProp::_destroyShrink()
{
    if (!mpShrink)
        return;
    CVisual::DestroyObject(mpShrink->mpEffect);
    delete mpShrink;
    mpShrink = nullptr;
}

// Runs one frame of the shrink: wait out the pause, ease toward the current ratio, then pick the
// next ratio or start the lifespan. When the lifespan ends, the prop fades out and the record
// goes.
void CGameOidProp::_updateShrinking(float dt)
{
    if (!mpShrink)
    {
        _setPhase(PropManager::kPhaseShrinking, false);
        return;
    }
    if (muStatusB & kStatusBShrinking)
    {
        // The unsigned difference stays right even when the millisecond timer wraps between the
        // two readings.
        if (CGameTimer::GetMilliseconds() - mpShrink->muPauseStart < mpShrink->muPauseLength)
            return;
        // With no visual left to scale, the shrink is abandoned without a fade-out or a death
        // report.
        if (!mpVisual)
        {
            _setPhase(PropManager::kPhaseShrinking, false);
            _destroyShrink();
            return;
        }
        DampedFloat& size = mpShrink->mSize;
        if (size.GetValue() != size.GetTarget())
        {
            // Visual, collision shape and intersection volume all take the same new factor in the
            // same frame, so they stay in step.
            size.Update(dt);
            const float f = size.GetValue();
            _shrinkVisuals(f);
            _shrinkCollisionBox(f);
            _shrinkIsect(f, dt);
        }
        // The step ends only when the value equals the target exactly, so it relies on DampedFloat
        // landing on its target. This is tested after the update, so a step can finish in the
        // frame that reaches it.
        if (size.GetValue() == size.GetTarget())
        {
            // Finishing step 0 makes this 1 and aims at 0.66, finishing step 1 aims at 0.5, and
            // finishing step 2 makes it 3, which has no ratio and so starts the lifespan instead.
            ++mpShrink->miStep;
            if (mpShrink->miStep >= kShrinkSteps)
            {
                mpShrink->muLifespanStart = CGameTimer::GetMilliseconds();
                muStatusB = static_cast<uint8_t>((muStatusB & ~kStatusBShrinking) | kStatusBShrunk);
                if (mpShrink->mpEffect)
                    mpShrink->mpEffect->Disable();
            }
            else
            {
                // Each later step waits out the full pause again before it starts to ease.
                mpShrink->muPauseStart = CGameTimer::GetMilliseconds();
                size.SetTarget(kShrinkRatio[mpShrink->miStep]);
            }
        }
        return;
    }
    if ((muStatusB & kStatusBShrunk) &&
        CGameTimer::GetMilliseconds() - mpShrink->muLifespanStart >= mpShrink->muLifespan)
    {
        _setPhase(PropManager::kPhaseShrinking, false);
        // A prop that is disabled or already fading is not sent into the fade-out state again.
        if (IsEnabled() && miState != kStateFadeOut)
            ChangeState(kStateFadeOut);
        _destroyShrink();
        // A negative thrower stands for nobody to credit, so no report is sent.
        if (meThrower >= 0)
            _sendDeathReport(meThrower);
    }
}

// Applies a factor of the full size to the prop and its effect. The effect is posed in world space
// by hand, so it follows the prop only when this is called.
void CGameOidProp::_shrinkVisuals(float scale)
{
    if (mpVisual)
        mpVisual->SetVisualScale(Qorv::Vector3(scale, scale, scale));
    if (!mpShrink || !mpShrink->mpEffect)
        return;
    // An effect size of 2 at factor 0.83 gives a scale of 1.66.
    const float s = mpShrink->mfEffectSize * scale;
    mpShrink->mpEffect->SetVisualScale(Qorv::Vector3(s, s, s));
    const CParamBlockProp* archetypeBlock = mpArchetype ? mpArchetype->mpParamBlock : mpParamBlock;
    const float height = ShapeHeight(archetypeBlock ? archetypeBlock->mpPhysicsParams : nullptr);
    // The effect is centred half the shrunken height above the prop's position: a height of 2 at
    // factor 0.5 puts it 0.5 up.
    mpShrink->mpEffect->SetControlPos(Qorv::Vector3(mPosition.x, mPosition.y + 0.5f * scale * height, mPosition.z));
    mpShrink->mpEffect->SetControlRot(Qorv::Quat());
}

void CGameOidProp::_shrinkCollisionBox(float scale)
{
    if (!mpPhysicsBody)
        return;
    const CParamBlockProp* archetypeBlock = mpArchetype ? mpArchetype->mpParamBlock : mpParamBlock;
    const CPhysicsParams* params = archetypeBlock ? archetypeBlock->mpPhysicsParams : mpPhysicsParams;
    // The shrunken shape keeps its bottom face where the full one had it: the
    // shape's own offset, lowered by half the height it lost.
    const Qorv::Vector3 own = params ? params->mOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    // With height 2 and scale 0.5 this is -0.5. The full shape's bottom lies 1 below its centre;
    // the small one reaches 0.5 below a centre lowered by 0.5, which is the same place.
    const float lowered = -0.5f * (1.0f - scale) * ShapeHeight(mpPhysicsParams);
    mpPhysicsBody->ModifyScale(params, Qorv::Vector3(scale, scale, scale), false);
    mpPhysicsBody->ModifyOffset(params, Qorv::Vector3(own.x, own.y + lowered, own.z), false);
}

void CGameOidProp::_shrinkIsect(float scale, float)
{
    const float radius = mpParamBlock ? mpParamBlock->mfCollideRadius * scale : mfISectRadius * scale;
    // Measured against the radius of the previous call, so each call takes off only the newest
    // loss. Going from 0.5 to 0.415 takes 0.17 off the torso height, twice the radius lost, and
    // the height stops at 0.
    const float decrease = mfISectRadius - radius;
    mfTorsoHeight -= 2.0f * decrease;
    if (mfTorsoHeight < 0.0f)
        mfTorsoHeight = 0.0f;
    mfISectRadius = radius;
}

// ---- transmogrification ----

const CParamBlockTransmog* CGameOidProp::_getTransmogStage(int stage) const
{
    // Null covers a prop without a block, an index outside the table and a slot without usable
    // params; callers treat all three as no stage.
    if (!mpParamBlock || stage < 0 || stage >= kTransmogrifyStages)
        return nullptr;
    return ObjectReferenceAs<CParamBlockTransmog>(mpParamBlock->mapTransmogrifyParams[stage]);
}

void CGameOidProp::_attachTransmogrifyEffect(CVisual* effect, const CPhysicsParams* params)
{
    const Qorv::Vector3 offset = params ? params->mOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
    // The attachment is handled before the effect is enabled, so it does not start unattached.
    if (auto* controller = new CForceAttachOffsetController(effect, this, offset, zero, true, zero))
        controller->HandleAttachment();
    effect->Enable();
}

void CGameOidProp::_enablePKTransmogrifyEffect(int stage)
{
    const CParamBlockTransmog* block = _getTransmogStage(stage);
    // An effect that is already present blocks a new one, so a change of stage has to disable the
    // old effect first.
    if (!block || mpTransmogrifyEffect)
        return;
    const auto* archetype = ObjectReferenceAs<CVisualArchetype>(block->mpSurroundingEffect);
    if (!archetype)
        return;
    mpTransmogrifyEffect = archetype->MakeVisual();
    if (mpTransmogrifyEffect)
        _attachTransmogrifyEffect(mpTransmogrifyEffect, ObjectReferenceAs<CPhysicsParams>(block->mpPhysicsParams));
}

// May be called with no effect present; clearing the pointer is what lets the enabling method make
// another.
void CGameOidProp::_disablePKTransmogrifyEffect()
{
    if (!mpTransmogrifyEffect)
        return;
    mpTransmogrifyEffect->Disable();
    CVisual::DestroyObject(mpTransmogrifyEffect);
    mpTransmogrifyEffect = nullptr;
}

void CGameOidProp::_stopTransmogrifyEffectAndSound()
{
    _disablePKTransmogrifyEffect();
    if (mpTransmogrifySound)
    {
        mpTransmogrifySound->Stop();
        SoundManager::DestroySound(mpTransmogrifySound);
        mpTransmogrifySound = nullptr;
    }
}

// Starts the power's hold on the prop: surrounding effect, looping sound and the status bit that
// lets transmogrify damage through. An effect or sound that already exists is kept, so a repeated
// call adds no second one.
void CGameOidProp::InitPKTransmogrify()
{
    // A prop that has entered a stage takes that stage's effect; an untouched one takes the
    // block's initial effect.
    if (miTransmogrifyIndex >= 0)
    {
        _enablePKTransmogrifyEffect(miTransmogrifyIndex);
    }
    else if (mpParamBlock && !mpTransmogrifyEffect)
    {
        if (const auto* archetype = ObjectReferenceAs<CVisualArchetype>(mpParamBlock->mpInitSurroundingEffect))
        {
            mpTransmogrifyEffect = archetype->MakeVisual();
            if (mpTransmogrifyEffect)
                _attachTransmogrifyEffect(mpTransmogrifyEffect, mpPhysicsParams);
        }
    }
    if (spTransmogrifyLoopingSoundArchetype && !mpTransmogrifySound)
    {
        mpTransmogrifySound = SoundManager::CreatePersistent(spTransmogrifyLoopingSoundArchetype);
        if (mpTransmogrifySound)
        {
            mpTransmogrifySound->ControlTeleport(mPosition, Qorv::Vector3(0.0f, 0.0f, 0.0f));
            mpTransmogrifySound->Start();
        }
    }
    // A prop whose death is already reported must not despawn while it is held;
    // DeinitPKTransmogrify starts that phase again.
    if (muStatusC & kStatusCDeathReported)
        _setPhase(PropManager::kPhaseTransmogDespawn, false);
    muStatusB |= kStatusBPKTransmogrify;
}

void CGameOidProp::DeinitPKTransmogrify()
{
    _stopTransmogrifyEffectAndSound();
    if (muStatusC & kStatusCDeathReported)
    {
        // The countdown starts afresh at every release, whatever time had passed before the hold.
        muTransmogrifyDespawnStart = CGameTimer::GetMilliseconds();
        _setPhase(PropManager::kPhaseTransmogDespawn, true);
    }
    muStatusB = static_cast<uint8_t>(muStatusB & ~kStatusBPKTransmogrify);
}

// Ends the struggle in the alien's favour: the hold is released as in DeinitPKTransmogrify, then
// the prop dies with its transmogrify health at 0.
void CGameOidProp::PKTransmogrify(int inflictor)
{
    meThrower = static_cast<EInflictorType>(inflictor);
    mfTransmogrifyHealth = 0.0f;
    _stopTransmogrifyEffectAndSound();
    if (muStatusC & kStatusCDeathReported)
    {
        muTransmogrifyDespawnStart = CGameTimer::GetMilliseconds();
        _setPhase(PropManager::kPhaseTransmogDespawn, true);
    }
    meLastDamageType = kDamageMindBullets;
    muStatusB = static_cast<uint8_t>(muStatusB & ~kStatusBPKTransmogrify);
    // At exactly 0 transmogrify health the death takes the final explosion.
    Die(meThrower);
}

void CGameOidProp::BrainBattleTransmogrifyUpdate(unsigned int particlesLeft)
{
    // A prop without particles has no battle to follow (and is won at once).
    const int particles = GetNumBrainBattleParticles();
    if (particles <= 0)
        return;
    // Both counts are cast first to avoid integer division: 3 particles left of 12 gives 0.25.
    _updatePKTransmogrifyCrush(static_cast<float>(particlesLeft) / static_cast<float>(particles));
}

void CGameOidProp::RemovePendingTransmogrifyDamage(float amount)
{
    mfPendingTransmogrifyDamage -= amount;
    // Rounds small remainders and overshoot to nothing, so 0.5 less 0.495 leaves 0, not 0.005.
    if (mfPendingTransmogrifyDamage <= 0.01f)
        mfPendingTransmogrifyDamage = 0.0f;
}

void CGameOidProp::_takeTransmogrifyDamage(float amount)
{
    // Damage counts only between InitPKTransmogrify and the release of the hold.
    if (!(muStatusB & kStatusBPKTransmogrify))
        return;
    mfTransmogrifyHealth -= amount;
    if (mfTransmogrifyHealth < 0.0f)
        mfTransmogrifyHealth = 0.0f;
    const float max = mpParamBlock ? mpParamBlock->mfMaxTransmogrifyHealth : 0.0f;
    // A block without transmogrify health has no stages to reach.
    if (max > 0.0f)
        _updatePKTransmogrifyCrush(mfTransmogrifyHealth / max);
}

// Enters the next crush stage once the share left falls below its threshold. The search starts
// after the current stage, so a prop never goes back, and one call enters at most one stage even
// if the ratio has dropped past several.
void CGameOidProp::_updatePKTransmogrifyCrush(float ratio)
{
    int stage = miTransmogrifyIndex + 1;
    const CParamBlockTransmog* block = nullptr;
    // Empty slots are skipped: from stage 1 with slot 2 empty, stage 3 is next.
    for (; stage < kTransmogrifyStages; ++stage)
        if ((block = _getTransmogStage(stage)) != nullptr)
            break;
    // The comparison is strict, so a ratio equal to the threshold does not crush yet.
    if (!block || !(ratio < block->mfCrushRatio))
        return;

    if (const auto* archetype = ObjectReferenceAs<CVisualArchetype>(block->mpAnimObject))
    {
        CVisual* made = archetype->MakeVisual();
        auto* anim = made ? static_cast<CAnimObject*>(made->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
        // A visual of another kind cannot serve as the mesh, so it is destroyed and the prop keeps
        // its old one.
        if (made && !anim)
            CVisual::DestroyObject(made);
        if (anim)
        {
            // mpVisual and mpMesh must both move to the new object, or one would still point at
            // the destroyed visual.
            CVisual::DestroyObject(mpVisual);
            mpVisual = anim;
            mpMesh = anim;
            _deleteWeapons();
        }
    }
    if (mpVisual)
        mpVisual->SetVisualScale(block->mModelScale);

    Qorv::Vector3 bodyPos = mPosition;
    Qorv::Quat bodyRot;
    GetProvidedRot(bodyRot);
    // The pose comes from the body while it is in the world, and must be read before the body is
    // replaced below.
    if (mpPhysicsBody && mpPhysicsBody->IsAdded())
    {
        mpPhysicsBody->GetPos(bodyPos);
        mpPhysicsBody->GetRot(bodyRot);
    }
    Qorv::Vector3 offset;
    // The offset is given in the prop's own axes, so it is turned by the body's rotation before it
    // is added.
    Qorv::QuatTransformVector(offset, block->mModelOffset, bodyRot);
    const Qorv::Vector3 target(bodyPos.x + offset.x, bodyPos.y + offset.y, bodyPos.z + offset.z);
    if (mpVisual)
        mpVisual->Enable();
    Qorv::Vector3 velocity;
    // Read while the old body still exists and handed to the teleport, so the crushed prop keeps
    // its motion.
    GetVelocity(velocity);

    if (const auto* params = ObjectReferenceAs<CPhysicsParams>(block->mpPhysicsParams))
    {
        // The motion scheme is set aside while the body is exchanged and restored once the new one
        // stands. A stage without physics params keeps the present body.
        const EMotionScheme scheme = meMotionScheme;
        _setMotionScheme(kMotionNone);
        if (mpPhysicsBody)
        {
            // The prop stops listening before the body is destroyed, so no contact callback is
            // left registered for it.
            if (CGameRigidBody* rigid = mpPhysicsBody->GetRigidBody())
                rigid->RemoveContactListener(this);
            mpPhysicsBody->DestroyPhysicsBody();
            mpPhysicsBody.reset();
        }
        SetupPhysicsBody(params, nullptr);
        _setMotionScheme(scheme);
    }

    ControlTeleport(target, bodyRot, velocity);

    if (const auto* effect = ObjectReferenceAs<CVisualArchetype>(block->mpEnterExplosionEffect))
    {
        if (CVisual* visual = effect->MakeVisual())
        {
            visual->SetControlPos(mPosition);
            visual->Enable();
            // No pointer to the explosion is kept, so it has to end by itself; a CEffect has its
            // own switch for that.
            if (auto* fx = static_cast<CEffect*>(visual->GetAs(&CEffect::s_ClassInfo)))
                fx->SetFireAndForget(true);
            else
                visual->DoFireAndForget();
        }
    }
    if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(block->mpExplosionSound))
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);

    // The old effect goes first, because enabling returns early while one exists. A stage without
    // a surrounding effect therefore leaves the prop with none.
    _disablePKTransmogrifyEffect();
    _enablePKTransmogrifyEffect(stage);
    // The next search begins after this stage, and a later InitPKTransmogrify picks its effect by
    // this index.
    miTransmogrifyIndex = stage;

    if (block->mbSetPropInoperable)
    {
        meLastDamageType = kDamageMindBullets;
        _reportDeath();
    }
    JostleNearbyProps();
}
