// The on-foot alien's animation choice, once per tick: a state animation for
// what it does (knockdown, body-snatch transition, jump and flight, walk/run
// blend, walking backwards, idle), locomotion overlays for running at an angle
// to the facing, aim and turn-in-place poses, the upper-body poses of firing
// and psychokinesis; ambient idles after a quiet spell; footsteps from the
// walk's and run's animation events. Names compare without case (the
// animated object's own rule).
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CVisual.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/ProtoControls.h"
#include "game/state/CQexCollisionMaterialParams.h"

namespace {

constexpr float kZethAnimBlend = 0.2f;
constexpr float kZethAnimTurnBlend = 0.1f;
constexpr float kZethAnimMovingSpeedSq = 0.2f;  // above this squared speed the alien moves
constexpr float kZethAnimRunBlendRate = 2.0f;   // run blend change per second
constexpr float kZethAnimAimUpGain = 1.2f;      // the aim-up pose overshoots full weight
constexpr float kZethAnimTurnPoseLimit = 0.9f;  // the turn pose never reaches its end
constexpr float kZethIdleQuietTime = 0.5f;      // seconds without input before an idle may play
constexpr float kZethIdleStillSpeed = 0.1f;     // faster than this the alien is not idle
constexpr uint32_t kZethLongIdleChance = 75;    // percent, once the count is past the special count
constexpr uint32_t kZethAmbientIdleChance = 50; // percent for the first ambient idle
constexpr uint32_t kZethFootstepOverride = SoundManager::kOverrideForcePanning;

// Left, right.
const char* const kZethSideRun[2] = {"siderun_left_partial", "siderun_right_partial"};
const char* const kZethSideWalk[2] = {"sidewalk_left_partial", "sidewalk_right_partial"};
const char* const kZethRunLean[2] = {"run_lean_left_partial", "run_lean_right_partial"};
const char* const kZethRunLeanFwd = "run_lean_fwd_partial";

// Into [-pi, pi], however far the angle lies outside.
float ZethAnimWrapAngle(float angle)
{
    return std::remainder(angle, Qorv::kTwoPi);
}

float ZethAnimClamp01(float value)
{
    return value > 1.0f ? 1.0f : value > 0.0f ? value : 0.0f; // NaN becomes 0
}

bool ZethAnimNameIs(const char* name, const char* wanted)
{
    for (; *name && *wanted; ++name, ++wanted)
        if (std::tolower(static_cast<unsigned char>(*name)) != std::tolower(static_cast<unsigned char>(*wanted)))
            return false;
    return *name == *wanted;
}

bool ZethAnimNameHas(const char* name, const char* part)
{
    for (; *name; ++name)
    {
        const char* a = name;
        const char* b = part;
        while (*a && *b && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b)))
            ++a, ++b;
        if (!*b)
            return true;
    }
    return !*part;
}

// The weights of the seven locomotion overlays: the three of one side, the
// other side's three at 0, and the forward lean.
struct SZethLocomotion
{
    float mfSideRun = 0.0f;
    float mfSideWalk = 0.0f;
    float mfLean = 0.0f;
    float mfLeanFwd = 0.0f;
};

void ZethAnimSetLocomotion(CAnimObject* anim, int side, const SZethLocomotion& weights, float blend)
{
    for (int s = 0; s < 2; ++s)
    {
        const bool on = s == side;
        anim->RequestSubAnimBlend(kZethSideRun[s], on ? weights.mfSideRun : 0.0f, blend);
        anim->RequestSubAnimBlend(kZethSideWalk[s], on ? weights.mfSideWalk : 0.0f, blend);
        anim->RequestSubAnimBlend(kZethRunLean[s], on ? weights.mfLean : 0.0f, blend);
    }
    anim->RequestSubAnimBlend(kZethRunLeanFwd, weights.mfLeanFwd, blend);
}

// The walk's time scale at speed s with run share w. The block's factors are
// 0 for an animation rate of 0, so such a rate adds no speed rather than an
// infinite one.
float ZethAnimTimeScale(const CParamBlockZeth& params, float speed, float w)
{
    return speed * (w * params.GetRunAnimFactor() + (1.0f - w) * params.GetWalkAnimFactor());
}

float ZethAnimMoveToward(float value, float target, float step)
{
    if (value < target)
        return value + step < target ? value + step : target;
    return value - step > target ? value - step : target;
}

// Walking or running backwards (not in a snatched body), the facing d beyond
// a quarter turn from the travel.
void ZethAnimBackward(CAnimObject& anim, const CParamBlockZeth& params, float speed, float d)
{
    const float q = (Qorv::kPi - std::fabs(d)) / (Qorv::kPi / 2.0f);
    SZethLocomotion weights;
    if (speed > params.mfWalkRate)
    {
        const float w = ZethAnimClamp01((speed - params.mfWalkRate) * params.GetWalkRunBlendFactor());
        anim.RequestAnimBlend("walk_back", "run_back", w);
        anim.SetAnimTimeScale("walk_back", ZethAnimTimeScale(params, speed, w));
        weights.mfSideRun = q * w;
        weights.mfSideWalk = q * (1.0f - w);
        weights.mfLean = q * w;
    }
    else
    {
        anim.RequestAnim("walk_back", kZethAnimBlend);
        anim.SetAnimTimeScale("walk_back", ZethAnimTimeScale(params, speed, 0.0f));
        weights.mfSideWalk = q;
    }
    ZethAnimSetLocomotion(&anim, d < 0.0f ? 0 : 1, weights, kZethAnimBlend);
}

// Walking or running forwards: the eased run blend mixes walk and run, the
// walk's pace follows the speed; the overlays show the angle d to the travel
// except in a snatched body.
void ZethAnimForward(CAnimObject& anim, const CParamBlockZeth& params, float speed, float d, float dt, bool snatched,
                     float& runBlend)
{
    const float q = std::fabs(d) / (Qorv::kPi / 2.0f);
    const bool snatchedWalk = snatched && anim.HasAnimOfName("walk_bodysnatched");
    const char* walk = snatchedWalk ? "walk_bodysnatched" : "walk";
    SZethLocomotion weights;
    if (speed > params.mfWalkRate)
    {
        const float w = ZethAnimClamp01((speed - params.mfWalkRate) * params.GetWalkRunBlendFactor());
        runBlend = ZethAnimMoveToward(runBlend, w, kZethAnimRunBlendRate * dt);
        anim.RequestAnimBlend(walk, snatchedWalk ? "run_bodysnatched" : "run", runBlend);
        anim.SetAnimTimeScale(walk, ZethAnimTimeScale(params, speed, w));
        weights.mfSideRun = q * w;
        weights.mfSideWalk = q * (1.0f - w);
        weights.mfLean = q * w;
        weights.mfLeanFwd = (1.0f - q) * w;
    }
    else
    {
        runBlend = ZethAnimMoveToward(runBlend, 0.0f, kZethAnimRunBlendRate * dt);
        anim.RequestAnim(walk, kZethAnimBlend);
        anim.SetAnimTimeScale(walk, ZethAnimTimeScale(params, speed, 0.0f));
        weights.mfSideWalk = q;
    }
    if (!snatched)
        ZethAnimSetLocomotion(&anim, d < 0.0f ? 0 : 1, weights, kZethAnimBlend);
}

} // namespace

void CGameOidZeth::_turnOffSubBlendAnims()
{
    if (CAnimObject* anim = GetAnimOb())
        anim->ClearSubAnimBlends();
}

void CGameOidZeth::_updateAnims(float dt)
{
    CAnimObject* anim = GetAnimOb();
    if (IsAvatarDead() || !anim || !mpParams)
        return;
    _updateStateAnim(*anim, dt);
    if (!mFlagsB.mbKnockedDown && !mFlagsB.mbBodySnatchTransition)
        _updateLocomotionAnims(*anim, dt);
    _updateAimAnims(*anim);
    _updateUpperBodyAnims(*anim);
}

// Knockdown, the body-snatch transition, or the jump and flight.
void CGameOidZeth::_updateStateAnim(CAnimObject& anim, float dt)
{
    if (mFlagsB.mbKnockedDown)
    {
        anim.ClearSubAnimBlends();
        const char* wanted = nullptr;
        if (mFlagsB.mbFellFromHeight)
            wanted = _groundStateIsAirborne() ? nullptr : "death_fall_land";
        else if (mFlagsB.mbLying)
            wanted = mFlagsB.mbKnockdownForward ? "knockdownforward" : "knockdown";
        else if (mFlagsB.mbGettingUp)
            wanted = mFlagsB.mbKnockdownForward ? "getupforward" : "getup";
        if (wanted && !ZethAnimNameIs(anim.GetCurAnimRefName(), wanted))
            anim.RequestAnim(wanted, kZethAnimBlend);
    }
    else if (mFlagsB.mbBodySnatchTransition)
    {
        // The alien's own figure shows the transition, whoever's body is current.
        if (auto* own = mpVisual ? static_cast<CAnimObject*>(mpVisual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr)
            own->RequestAnim("bodysnatch_trans", kZethAnimBlend);
        anim.ClearSubAnimBlends();
    }
    else
    {
        _manageJump(dt);
    }
}

void CGameOidZeth::_updateLocomotionAnims(CAnimObject& anim, float dt)
{
    if (_groundStateIsAirborne())
    {
        ZethAnimSetLocomotion(&anim, 0, SZethLocomotion{}, 0.0f);
        return;
    }
    const float speed = mfGroundSpeed;
    const bool snatched = mFlagsB.mbInBodySnatch;
    if (speed * speed > kZethAnimMovingSpeedSq)
    {
        const float d = ZethAnimWrapAngle(mfYaw - mfMotionYaw);
        if (std::fabs(d) <= Qorv::kPi / 2.0f)
            ZethAnimForward(anim, *mpParams, speed, d, dt, snatched, mfRunBlend);
        else if (snatched)
            anim.RequestAnim("backup_bodysnatched", kZethAnimBlend);
        else
            ZethAnimBackward(anim, *mpParams, speed, d);
        return;
    }
    mfRunBlend = 0.0f;
    const char* current = anim.GetCurAnimRefName();
    const bool idling = ZethAnimNameHas(current, "idle") || (!snatched && ZethAnimNameIs(current, "land"));
    if (!idling)
    {
        anim.ClearSubAnimBlends();
        anim.RequestAnim(snatched && anim.HasAnimOfName("idle_bodysnatched") ? "idle_bodysnatched" : "idle",
                         kZethAnimBlend);
    }
}

void CGameOidZeth::_updateAimAnims(CAnimObject& anim)
{
    const char* current = anim.GetCurAnimRefName();
    if (mFlagsB.mbInBodySnatch || mFlagsB.mbKnockedDown || mFlagsB.mbPKMode || mFlagsA.mbSaucerEntry ||
        mFlagsA.mbSaucerExit || mFlagsA.mbMechEntry || ZethAnimNameHas(current, "idle_") ||
        ZethAnimNameIs(current, "land"))
    {
        mFlagsA.mbTurningInPlacePose = false;
        for (const char* aim : {"aimup_partial", "aimdown_partial", "aimleft_partial", "aimright_partial"})
            anim.RequestSubAnimBlend(aim, 0.0f, kZethAnimBlend);
        return;
    }
    const float pitch = mAimPitch.GetValue();
    const float a = std::fabs(pitch) / (Qorv::kPi / 2.0f);
    anim.RequestSubAnimBlend("aimup_partial", pitch > 0.0f ? kZethAnimAimUpGain * a : 0.0f, 0.0f);
    anim.RequestSubAnimBlend("aimdown_partial", pitch > 0.0f ? 0.0f : a, 0.0f);

    const float e = ZethAnimWrapAngle(mfYaw - mAimYaw.GetValue());
    // A maximum twist of 0 takes any twist as the full one.
    const float maxTwist = mpParams->mfMaxTurningTwistAngle;
    const float twist = maxTwist > 0.0f ? std::fabs(e) / maxTwist : 1.0f;
    if (mfGroundSpeed > 0.0f || _groundStateIsAirborne())
    {
        const float t = twist < 1.0f ? twist : 1.0f;
        const float blend = mFlagsA.mbTurningInPlacePose ? 0.0f : kZethAnimBlend;
        mFlagsA.mbTurningInPlacePose = false;
        anim.RequestSubAnimBlend("aimleft_partial", e > 0.0f ? t : 0.0f, blend);
        anim.RequestSubAnimBlend("aimright_partial", e > 0.0f ? 0.0f : t, blend);
        return;
    }
    anim.RequestSubAnimBlend("aimleft_partial", 0.0f, kZethAnimBlend);
    anim.RequestSubAnimBlend("aimright_partial", 0.0f, kZethAnimBlend);
    if (std::fabs(e) > mpParams->mfMinTurningTwistAngle)
    {
        // The turn's start, held at the twist's fraction.
        const char* turn = e > 0.0f ? "turn_left_start" : "turn_right_start";
        mFlagsA.mbTurningInPlacePose = true;
        anim.RequestAnim(turn, kZethAnimTurnBlend);
        anim.SetAnimTimePercentage(turn, twist < kZethAnimTurnPoseLimit ? twist : kZethAnimTurnPoseLimit);
    }
}

void CGameOidZeth::_updateUpperBodyAnims(CAnimObject& anim)
{
    if (mFlagsB.mbFiring)
    {
        anim.RequestSubAnimBlend("fireweapon_partial", 1.0f, kZethAnimBlend);
        return;
    }
    anim.RequestSubAnimBlend("fireweapon_partial", 0.0f, kZethAnimBlend);
    const bool targeting = GetZethMode() == kModePKTarget;
    const bool carrying = mFlagsB.mbPKCarrying;
    if (mFlagsB.mbInBodySnatch)
    {
        anim.RequestSubAnimBlend("pk_target_partial", carrying || targeting ? 1.0f : 0.0f, kZethAnimBlend);
        return;
    }
    anim.RequestSubAnimBlend("pk_carry_partial", carrying ? 1.0f : 0.0f, kZethAnimBlend);
    anim.RequestSubAnimBlend("pk_target_partial", targeting ? 1.0f : 0.0f, kZethAnimBlend);
}

void CGameOidZeth::_longIdleUpdate(float)
{
    CAnimObject* anim = GetAnimOb();
    if (!anim || !mpParams)
        return;
    const CParamBlockZeth& params = *mpParams;
    const CLocalPlayer* player = GetLocalPlayer();
    // Without a controller there is no quiet time: the alien counts as busy.
    const float quiet = player ? ProtoControls::GetNoInputTime(player->GetLocalPlayerIndex()) : 0.0f;
    if (quiet <= kZethIdleQuietTime || !ProtoControls::IsEnabled() || _groundStateIsAirborne() ||
        mfGroundSpeed > kZethIdleStillSpeed || mFlagsB.mbKnockedDown || mFlagsB.mbLying)
    {
        muIdleCount = 0;
        mIdleTimer.Start();
        return;
    }
    if (mIdleTimer.IsRunning())
        return;

    const char* chosen = nullptr;
    if (mFlagsB.mbInBodySnatch)
    {
        // The snatched human's own ambient idles; the timer keeps its duration.
        chosen = gLclRandom.urand(100) < kZethAmbientIdleChance ? "IdleAmbient1" : "IdleAmbient2";
    }
    else
    {
        ++muIdleCount;
        if (static_cast<int64_t>(muIdleCount) > params.miIdleSpecialCount &&
            gLclRandom.urand(100) < kZethLongIdleChance)
        {
            chosen = "idle_long_delay";
            muIdleCount = 0;
        }
        else
        {
            chosen = gLclRandom.urand(100) < kZethAmbientIdleChance ? "idle_ambient1" : "idle_ambient2";
        }
        const float seconds = anim->GetAnimDuration(chosen) + params.mfIdleAnimationDelay +
                              gLclRandom.frand(params.mfIdleAnimationDelayRange);
        mIdleTimer.SetDurationSeconds(seconds);
        anim->ClearSubAnimBlends();
    }
    anim->RequestAnim(chosen, kZethAnimBlend);
    anim->QueueAnim("idle", kZethAnimBlend);
    mIdleTimer.Start();
}

void CGameOidZeth::HandleAnimNotificationEvent(char* event)
{
    if (!event || event != mpAnimEventId_FOOTSTEP)
        return;
    const auto* material = mGroundState.mpGroundMaterial
                               ? static_cast<const CQexCollisionMaterialParams*>(
                                     mGroundState.mpGroundMaterial->GetAs(&CQexCollisionMaterialParams::s_ClassInfo))
                               : nullptr;
    if (!material)
        return;
    if (!mFlagsB.mbInBodySnatch)
    {
        if (material->mpZethFootstep)
            SoundManager::PlayFireAndForget(material->mpZethFootstep, mPosition, 1.0f);
        return;
    }
    // A snatched body steps as its human; without one there is nobody's step to play.
    if (!mpSnatchedHuman)
        return;
    CSoundArchetype* step =
        mpSnatchedHuman->IsFemale() ? material->mpHumanFemaleFootstep : material->mpHumanMaleFootstep;
    if (!step)
        return;
    const bool wasSet = SoundManager::IsOverrideEnabled(kZethFootstepOverride);
    SoundManager::EnableOverride(kZethFootstepOverride);
    SoundManager::PlayFireAndForget(step, mPosition, 1.0f);
    if (!wasSet)
        SoundManager::DisableOverride(kZethFootstepOverride);
}
