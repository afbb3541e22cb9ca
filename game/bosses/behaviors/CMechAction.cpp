/*
 * Scores the boss mech's attacks against a target and turns a chosen one into a request to the
 * mech. The shared heuristic runs every gate before its roll; ram and heal build on it to outbid
 * the others in special moments. DesireAction stamps the start that HasCooledDown reads, which
 * holds the shared score at 0 until the cooldown has passed. Scoring copes with a context without
 * a mech, but the requests other than the standard melee use it unchecked, so it has to be present
 * by then.
 */
#include "game/bosses/behaviors/CMechAction.h"

#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "game/actors/DamageTypes.h"
#include "game/ai/AIAiming.h"
#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/bosses/behaviors/CParamBlockBehavior_MechAttack.h"

namespace CMechActionDetail {

constexpr uint32_t kHalfTimerRange = 0x80000000u;
constexpr int kPhysicalStunned = 3;
constexpr float kHeatBeamRamScore = 1.1f;
constexpr float kHealInRangeScore = 2.1f;

bool targetStunned(const CMechAction::SActionContext& context)
{
    return context.mpTarget && context.mpTarget->GetPhysicalState() == kPhysicalStunned;
}

} // namespace CMechActionDetail

// Half the timer's range back is far enough for any cooldown up to 2^31 ms, so a new attack is
// ready at once. Without params the cooldown is 0, but the shared score stays 0.
CMechAction::CMechAction(const SBossActionParams* params)
    : mpParams(params), muLastStart(CGameTimer::GetMilliseconds() + CMechActionDetail::kHalfTimerRange),
      muCooldown(params ? CGameTimer::SecondsToMilliseconds(params->mfCooldown) : 0u)
{}

bool CMechAction::HasCooledDown() const
{
    // Unsigned subtraction survives the timer's wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
    return CGameTimer::GetMilliseconds() - muLastStart >= muCooldown;
}

float CMechAction::GetActionHeuristic(const SActionContext& context)
{
    if (!mpParams || !context.mpMech || !HasCooledDown())
        return 0.0f;
    if (!context.mpMech->IsActionEnabled(static_cast<EMechAction>(mpParams->miAction)))
        return 0.0f;
    if ((context.muTargetKind & mpParams->muTargetMask) == 0)
        return 0.0f;
    // The block's post step has squared both bounds, so they meet the squared distance directly: a
    // window of 10 to 30 units passes 100 to 900, ends included.
    if (context.mfDistanceSquared < mpParams->mfMinDistance || context.mfDistanceSquared > mpParams->mfMaxDistance)
        return 0.0f;
    if (!mpParams->mbAllowedVsStunnedTarget && CMechActionDetail::targetStunned(context))
        return 0.0f;
    // The shared generator: both sides of a two-player game draw alike.
    return Qorv::frand(1.0f) < mpParams->mfProbability ? 1.0f : 0.5f;
}

void CMechAction::_stampStart()
{
    muLastStart = CGameTimer::GetMilliseconds();
}

float CMechAction::_yawToTarget(const SActionContext& context)
{
    if (!context.mpTarget || !context.mpMechBody)
        return 0.0f;
    Qorv::Vector3 at;
    context.mpTarget->GetProvidedPos(at);
    return GetYawToTarget(at, context.mpMechBody);
}

float CMechActionRamAttack::GetActionHeuristic(const SActionContext& context)
{
    const float score = CMechAction::GetActionHeuristic(context);
    if (score <= 0.0f || !context.mpMechBody)
        return score;
    // A score above 0 proves that the mech pointer was checked. A hit 400 ms ago gives 0.4 < 1, so
    // 1.1 tops the best roll of 1.
    const uint32_t sinceHit = CGameTimer::GetMilliseconds() - context.mpMech->GetLastDamageTime();
    if (context.mpMechBody->GetLastDamageType() == kDamageGorboHeatBeamEyes && 0.001f * sinceHit < 1.0f)
        return CMechActionDetail::kHeatBeamRamScore;
    return score;
}

void CMechActionRamAttack::DesireAction(const SActionContext& context)
{
    context.mpMech->AIDesireRam(_yawToTarget(context));
    _stampStart();
}

void CMechActionRockThrow::DesireAction(const SActionContext& context)
{
    context.mpMech->AIDesireThrowRock(context.mpTarget);
    _stampStart();
}

void CMechActionEMPSlam::DesireAction(const SActionContext& context)
{
    context.mpMech->AIDesireEMPSlam();
    _stampStart();
}

void CMechActionMeleeStandard::DesireAction(const SActionContext& context)
{
    if (context.mpMechBody)
        context.mpMechBody->AIDesireMeleeAttack(_yawToTarget(context));
    _stampStart();
}

void CMechActionMeleeKick::DesireAction(const SActionContext& context)
{
    context.mpMech->AIDesireKick(_yawToTarget(context));
    _stampStart();
}

void CMechActionMeleeStomp::DesireAction(const SActionContext& context)
{
    context.mpMech->AIDesireStomp();
    _stampStart();
}

float CMechActionHeal::GetActionHeuristic(const SActionContext& context)
{
    // Being in range skips every gate, cooldown included. 2.1 beats the ram's 1.1 and the 2.0 that
    // the doubling below can reach.
    if (context.mpMech && context.mpMech->IsInHealingRange())
        return CMechActionDetail::kHealInRangeScore;
    const float score = CMechAction::GetActionHeuristic(context);
    return score > 0.0f && CMechActionDetail::targetStunned(context) ? 2.0f * score : score;
}

void CMechActionHeal::DesireAction(const SActionContext& context)
{
    // Summoning starts the same cooldown, but the range test in the score skips it, so the heal
    // can follow as soon as the mech is in reach.
    if (context.mpMech->IsInHealingRange())
        context.mpMech->AIDesireHeal();
    else
        context.mpMech->AIDesireSummonRock();
    _stampStart();
}

void CMechActionTaunt::DesireAction(const SActionContext& context)
{
    context.mpMech->AIDesireSpecialTaunt(_yawToTarget(context));
    _stampStart();
}

void CMechActionEyeBeam::DesireAction(const SActionContext& context)
{
    context.mpMech->AIDesireEyeBeam(context.mpTarget);
    _stampStart();
}
