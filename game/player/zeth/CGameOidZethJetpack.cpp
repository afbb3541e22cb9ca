// The on-foot alien's hop and jetpack: the jump button hops on the ground and
// ignites the pack in the air; holding it thrusts within fuel and altitude;
// the pack recharges on the ground and folds away 0.8 s after landing. The
// paused "Jump" and "fly" animations are scrubbed by the vertical speed.
#include <cmath>

#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CVisual.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CQexCollisionMaterialParams.h"

namespace {

constexpr float kZethJumpAirborneHeight = 0.05f; // above this the alien is in the air
constexpr float kZethPutAwayDelay = 0.8f;        // seconds on the ground before the pack folds
constexpr float kZethAltitudeStatLimit = 1000.0f;
constexpr float kZethFlyPullSpeed = 3.8f; // below it the flight pose leans toward its end
// The rising sway repeats every 0.9 jump speeds of excess; the falling one multiplies the excess
// by 0.4, so it repeats every 2.5.
constexpr float kZethSwayRise = 0.9f;
constexpr float kZethSwayFall = 0.4f;
constexpr float kZethSwayDepth = 0.15f;
constexpr uint32_t kZethLandOverride = SoundManager::kOverrideForcePanning;

// Fractions of the animation's length.
struct SZethJumpPhases
{
    // Start is the pose at full upward jump speed, apex the pose at zero vertical speed, and end
    // the pose at full downward jump speed.
    float mfStart;
    float mfApex;
    float mfEnd;
};
constexpr SZethJumpPhases kZethFlyPhases{0.0f, 0.4f, 0.98f};
constexpr SZethJumpPhases kZethSnatchedJumpPhases{0.0f, 0.2f, 0.47f};
constexpr SZethJumpPhases kZethJumpPhases{0.0f, 0.3f, 0.6f};

// Beyond the jump speed the pose sways by up to 15 % around the extreme.
float ZethJumpSway(float x)
{
    // A triangle wave of period 1: x = 0 gives 1, x = 0.25 or 0.75 gives 0.925, and x = 0.5 gives
    // the lowest value, 0.85.
    float fraction = x - std::floor(x);
    if (fraction > 0.5f)
        fraction = 1.0f - fraction;
    return 1.0f - kZethSwayDepth * 2.0f * fraction;
}

// Whole units of a statistic: nothing for a negative or NaN amount.
unsigned int ZethStatUnits(float amount)
{
    // The negated test is what also catches NaN, since every ordered comparison with NaN is false.
    if (!(amount > 0.0f))
        return 0u;
    // The literal rounds to 2^32 as a float. Converting a value that large to unsigned int is
    // undefined, so it saturates before the cast.
    if (amount >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return static_cast<unsigned int>(amount);
}

CInventoryManager::InventoryItemSpec ZethItem(CInventoryManager::EInventoryItemGeneral item)
{
    return CInventoryManager::InventoryItemSpec(item);
}

void ZethSpawnEffect(const CEffectArchetype* archetype, const Qorv::Vector3& at)
{
    // A null archetype, or one that yields no visual, simply spawns nothing. No pointer to the
    // effect is kept after it is fired.
    if (CVisual* effect = archetype ? archetype->MakeVisual() : nullptr)
    {
        effect->SetControlPos(at);
        effect->DoFireAndForget();
    }
}

} // namespace

// Maps vertical speed, positive downward, to a fraction of the animation. With a jump speed of 5
// and phases 0, 0.3 and 0.6, a speed of -5 gives 0, 0 gives 0.3, 2.5 gives 0.45 and 5 gives 0.6.
float CGameOidZeth::JumpAnimPhase(float verticalSpeed, float jumpSpeed, float start, float apex, float end)
{
    // A jump speed of 0 (or less) from level data has no scale: the pose stays at its start.
    if (!(jumpSpeed > 0.0f))
        return start;
    const float v = verticalSpeed;
    const float j = jumpSpeed;
    if (v < 0.0f)
    {
        // At exactly -j both branches give 1, so the pose doesn't jump where the sway takes over.
        // At -1.45 j the sway is 0.85, which leaves the pose 15 % of the way from start to apex.
        const float f = v >= -j ? v / -j : ZethJumpSway((v / -j - 1.0f) / kZethSwayRise);
        return start + (1.0f - f) * (apex - start);
    }
    // The mirrored case for falling: at 2.25 j the sway input is 0.5, so the pose is 85 % of the
    // way from apex to end.
    const float f = v < j ? v / j : ZethJumpSway((v / j - 1.0f) * kZethSwayFall);
    return apex + f * (end - apex);
}

void CGameOidZeth::_syncJetpackEMP()
{
    mJetpackPresentation.SetEMPEffect(IsEMPActive());
}

// Turns the jump button into either a hop or an ignition. Ignition only raises the thrust flag and
// starts the sounds; _jetpackManage does the lifting and burns the fuel, and _manageJump picks the
// pose.
void CGameOidZeth::_jumpCheck()
{
    _syncJetpackEMP();
    const CParamBlockZeth* params = mpParams;
    const bool dead = IsAvatarDead();
    if (params && _checkAction(ProtoControls::ACTION_JUMP) && mActionLockoutTimer.HasExpired() && !mFlagsB.mbPKMode &&
        !dead)
    {
        // The measured height decides between hop and pack here, not the airborne flag, so within
        // 0.05 of the ground a press is still treated as a hop.
        if (mGroundState.mfHeightAboveGround > kZethJumpAirborneHeight)
        {
            if (mfJetpackFuel > 0.0f)
            {
                if (!mFlagsB.mbInBodySnatch)
                {
                    // A disabled or already burning pack is not ignited again; the press gives
                    // only the EMP vibration, if an EMP is active.
                    if (mFlagsB.mbJetpackDisabled || mFlagsB.mbJetpackThrusting)
                    {
                        if (IsEMPActive())
                            _vibrationPlaySequence(params->mpJetpackUnderEMPActivateVibSeq);
                    }
                    else
                    {
                        mFlagsB.mbJetpackThrusting = true;
                        mJetpackPresentation.PlaySounds();
                        _vibrationPlay(params->mpJetpackActivateSuccessVib);
                    }
                }
            }
            else
                _vibrationPlay(params->mpJetpackNoFuelActivateVib);
        }
        else if (!mFlagsB.mbSaucerEntryAvailable && !mFlagsB.mbStunned)
        {
            mGroundState.muFlags |= CMotionGroundState::kFlagAirborne;
            // Fall speed is positive downward, so a hop subtracts: from rest with a jump speed of
            // 5 it becomes -5.
            mGroundState.mfFallSpeed -= params->mfJumpSpeed;
            SoundManager::PlayFireAndForget(params->mpHopSoundRef, mPosition, 1.0f);
        }
    }

    // This runs whether or not the button was pressed in this call. A controlled jetpack keeps
    // thrusting without the button, but death ends that too.
    if (dead ||
        (mFlagsB.mbJetpackThrusting && !mFlagsA.mbControlledJetpack && !_checkAction(ProtoControls::ACTION_JUMP_HELD)))
    {
        mJetpackPresentation.StopSounds();
        mFlagsB.mbJetpackThrusting = false;
    }
}

// Runs the pack for one step: thrust and fuel while burning, otherwise recharge and the countdown
// to folding. _motionUpdate calls it before the ground state runs, so the changed fall speed
// counts in the same step.
void CGameOidZeth::_jetpackManage(float dt)
{
    _syncJetpackEMP();
    const CParamBlockZeth* params = mpParams;
    if (!params)
        return;
    if (mFlagsB.mbJetpackThrusting)
    {
        // Only an ignition with the pack folded sets the flight start. Igniting again before it
        // folds keeps the old start, so the linked flights are measured as one.
        if (!mJetpackPresentation.IsOut())
        {
            mJetpackPresentation.TakeOut();
            mfJetpackPutAwayDelay = 0.0f;
            mJetpackFlightStart = mPosition;
        }
        // Returning here also skips the fuel burn, so an EMP costs no fuel.
        if (IsEMPActive())
            return; // no lift: ignitions fizzle
        mJetpackPresentation.TurnOnEffects();
        float& fall = mGroundState.mfFallSpeed; // positive downward
        // Above the altitude limit the thrust stops adding lift, but fuel still burns and the
        // clamps below still apply.
        if (mPosition.y <= GetMaxAltitude())
            fall -= params->mfJetpackThrust * dt;
        // _manageJump sets the flight flag once the flight pose has begun. Until then any earlier
        // rise or fall is discarded, so the flight starts from zero vertical speed.
        if (!mFlagsB.mbJetpackFlight)
            fall = 0.0f;
        // A thrusting alien never falls, whatever the altitude.
        if (fall < -params->mfJetpackMaxUpwardSpeed)
            fall = -params->mfJetpackMaxUpwardSpeed;
        if (fall > 0.0f)
            fall = 0.0f;

        // Fuel runs from 0 to 1, so a rate of 0.25 empties a full tank in four seconds.
        mfJetpackFuel -= params->mfJetpackFuelRate * dt;
        const float height = mGroundState.mfHeightAboveGround;
        // Heights of 1000 or more are left out of the record.
        if (height < kZethAltitudeStatLimit)
            CInventoryManager::Instance()->SetItemCountIfGreater(
                ZethItem(CInventoryManager::kItemHighestJetpackAltitude), ZethStatUnits(height));
        if (mfJetpackFuel <= 0.0f)
        {
            // A sliver of fuel is put back rather than zero, so that this thrust goes on and
            // _jumpCheck, which wants fuel above 0, still allows an ignition.
            if (CInventoryManager::Instance()->IsUnlockableSelected(CInventoryManager::kUnlockableUnlimitedFuel))
                mfJetpackFuel = 0.01f;
            else
            {
                mfJetpackFuel = 0.0f;
                mFlagsB.mbJetpackThrusting = false;
                mJetpackPresentation.StopSounds();
            }
        }
        return;
    }

    mJetpackPresentation.TurnOffEffects();
    // Recharging needs ground contact but not a folded pack, so it already starts during the
    // put-away delay.
    if (!mGroundState.IsAirborne())
    {
        mfJetpackFuel += params->mfJetpackChargeRate * dt;
        if (mfJetpackFuel > 1.0f)
            mfJetpackFuel = 1.0f;
    }
    if (!mJetpackPresentation.IsOut())
        return;
    // Zero means the countdown has not been armed. The first step without thrust arms it, even in
    // mid-air.
    if (mfJetpackPutAwayDelay == 0.0f)
    {
        mfJetpackPutAwayDelay = kZethPutAwayDelay;
        return;
    }
    // Time in the air pauses the countdown without resetting it.
    if (_groundStateIsAirborne())
        return;
    mfJetpackPutAwayDelay -= dt;
    if (mfJetpackPutAwayDelay > 0.0f)
        return;
    mJetpackPresentation.PutAway();
    mfJetpackPutAwayDelay = 0.0f;
    // The straight line from the ignition point to where the pack folds, not the path flown.
    // Fractions are dropped, so 12.7 counts as 12.
    const unsigned int distance = ZethStatUnits(Qorv::VectorLength(mJetpackFlightStart - mPosition));
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->SetItemCountIfGreater(ZethItem(CInventoryManager::kItemLongestJetpackFlight), distance);
    inventory->AddToItemCount(ZethItem(CInventoryManager::kItemTotalJetpackDistance), distance);
}

void CGameOidZeth::_manageJump(float)
{
    CAnimObject* anim = GetAnimOb();
    const CParamBlockZeth* params = mpParams;
    if (!anim || !params)
        return;

    if (mGroundState.mfHeightAboveGround > kZethJumpAirborneHeight)
    {
        // The leap into the mech plays its own animation in real time, so it is requested once and
        // the speed scrubbing below is skipped.
        if (mFlagsA.mbMechEntryLeap)
        {
            if (!mFlagsA.mbLeapAnimStarted)
            {
                anim->RequestAnim("fly_horizontal", 0.2f);
                mFlagsA.mbLeapAnimStarted = true;
            }
            return;
        }
        mFlagsA.mbLeapAnimStarted = false;

        // The flight flag outlasts the thrust until landing, so letting go of the button in
        // mid-air keeps the "fly" pose instead of switching to "Jump".
        const bool jetpack = mFlagsB.mbJetpackThrusting || mFlagsB.mbJetpackFlight;
        const char* name = nullptr;
        SZethJumpPhases phases;
        if (jetpack)
        {
            name = "fly";
            phases = kZethFlyPhases;
            if (!mFlagsB.mbJetpackFlight)
            {
                anim->RequestAnim(name, 0.2f);
                // The animation has to be paused, because SetAnimTimePercentage below places it by
                // hand on each call.
                anim->SetAnimPause(name, 1);
                if (!IsEMPActive())
                    ZethSpawnEffect(params->mpTakeoffEffectArchetype, mPosition);
            }
        }
        else
        {
            name = "Jump";
            phases = mFlagsB.mbInBodySnatch ? kZethSnatchedJumpPhases : kZethJumpPhases;
            if (!mFlagsB.mbInJumpAnim)
            {
                anim->RequestAnim(name, 0.05f);
                anim->SetAnimPause(name, 1);
            }
        }

        float phase =
            JumpAnimPhase(mGroundState.mfFallSpeed, params->mfJumpSpeed, phases.mfStart, phases.mfApex, phases.mfEnd);
        if (jetpack)
        {
            float s = Qorv::VectorLength(mVelocity) / kZethFlyPullSpeed;
            if (!(s < 1.0f))
                s = 1.0f;
            // At zero speed the distance to the end is halved, so a phase of 0.4 becomes 0.7; at
            // 3.8 or faster it stays 0.4.
            phase = 1.0f + (phase - 1.0f) * (0.5f + 0.5f * s);
        }
        anim->SetAnimTimePercentage(name, phase);
        mFlagsB.mbInJumpAnim = true;
        // Set only after the entry block above has tested it, so the request and takeoff effect
        // happen once per flight.
        if (mFlagsB.mbJetpackThrusting)
            mFlagsB.mbJetpackFlight = true;
        return;
    }

    mFlagsA.mbLeapAnimStarted = false;
    if (mFlagsB.mbJetpackFlight)
        ZethSpawnEffect(params->mpLandingEffectArchetype, mPosition);
    // True only on the first call after being in the air, so the landing animation and sound are
    // not repeated while standing.
    if (mFlagsB.mbInJumpAnim)
    {
        if (!mFlagsB.mbInBodySnatch)
        {
            // Either animation may have been paused during the jump, so both are released.
            anim->SetAnimPause("Jump", 0);
            anim->SetAnimPause("fly", 0);
            anim->RequestAnim("land", 0.1f);
            anim->QueueAnim("idle", 0.2f);
        }
        if (mFlagsB.mbJetpackThrusting)
            mJetpackPresentation.StopSounds();
        _playLandingSound();
    }
    // Touching down ends the thrust even with the button held; a new press in the air is needed to
    // ignite again.
    mFlagsB.mbJetpackThrusting = false;
    mFlagsB.mbJetpackFlight = false;
    mFlagsB.mbInJumpAnim = false;
}

void CGameOidZeth::_playLandingSound()
{
    const CParamBlockZeth* params = mpParams;
    const auto* material = mGroundState.mpGroundMaterial
                               ? static_cast<const CQexCollisionMaterialParams*>(
                                     mGroundState.mpGroundMaterial->GetAs(&CQexCollisionMaterialParams::s_ClassInfo))
                               : nullptr;
    if (!params || !material || !material->mpZethLand)
        return;
    // Velocity is positive upward, unlike the fall speed, hence the minus sign.
    const float speed = -mVelocity.y;
    if (!(speed >= params->mfLandMinFallingSpeed))
        return;
    // The block keeps the falling-speed range, never 0.
    float t = (speed - params->mfLandMinFallingSpeed) / params->mfLandMaxFallingSpeed;
    if (!(t > 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    // With a minimum speed of 4, a range of 8 and volumes from 0.2 to 1, landing at 8 gives t =
    // 0.5 and a volume of 0.6.
    const float volume = params->mfLandMinVolume + t * (params->mfLandMaxVolume - params->mfLandMinVolume);
    if (!mFlagsB.mbInBodySnatch)
    {
        SoundManager::PlayFireAndForget(material->mpZethLand, mPosition, volume);
        return;
    }
    // A snatched body lands as its human, at full volume whatever the fall,
    // with panning forced for that one sound as its footsteps are.
    if (!mpSnatchedHuman)
        return;
    CSoundArchetype* land = mpSnatchedHuman->IsFemale() ? material->mpHumanFemaleLand : material->mpHumanMaleLand;
    if (!land)
        return;
    // The earlier state is remembered so that an override already enabled elsewhere stays on after
    // this sound.
    const bool wasSet = SoundManager::IsOverrideEnabled(kZethLandOverride);
    SoundManager::EnableOverride(kZethLandOverride);
    SoundManager::PlayFireAndForget(land, mPosition, 1.0f);
    if (!wasSet)
        SoundManager::DisableOverride(kZethLandOverride);
}

// Sets up the pack model and adds it to the alien's shadow. Without an animated figure, shadow or
// model the shadow step is skipped and the result is still true.
bool CGameOidZeth::_jetpackInitialize()
{
    mfJetpackPutAwayDelay = 0.0f;
    mJetpackPresentation.Init(mpParams);
    CAnimObject* anim = GetAnimOb();
    CAnimObject* model = mJetpackPresentation.GetModel();
    CDynamicShadow* shadow = anim ? anim->GetDynamicShadow() : nullptr;
    if (shadow && model)
    {
        mJetpackPresentation.SnapToZethAnimOb(anim);
        if (Qorv::GfxObject* gfx = model->GetGfxObject())
        {
            gfx->PerFrameUpdate(0.0f);
            // The check keeps a repeated initialisation from adding the same caster twice.
            if (Qorv::RenderObject* caster = gfx->GetActiveObject())
                if (!shadow->HasShadowCaster(caster))
                    shadow->AddShadowCaster(caster);
        }
    }
    return true;
}

void CGameOidZeth::_jetpackDestroy()
{
    // The alien's shadow must not keep drawing a caster that is about to go.
    CAnimObject* anim = GetAnimOb();
    CDynamicShadow* shadow = anim ? anim->GetDynamicShadow() : nullptr;
    CAnimObject* model = mJetpackPresentation.GetModel();
    Qorv::GfxObject* gfx = model ? model->GetGfxObject() : nullptr;
    if (shadow && gfx && gfx->GetActiveObject())
        shadow->RemoveShadowCaster(gfx->GetActiveObject());
    // This has to come last, as the caster above is reached through the model.
    mJetpackPresentation.Destroy();
}

// Switches the thrust without a button press and without the checks in _jumpCheck. The controlled
// flag stops _jumpCheck from ending it for want of a held button, though an empty tank still does
// in _jetpackManage.
void CGameOidZeth::SetControlledJetpack(bool on)
{
    mFlagsA.mbControlledJetpack = on;
    mFlagsB.mbJetpackThrusting = on;
}
