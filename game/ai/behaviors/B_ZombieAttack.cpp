/*
 * Turns the squared distance to a zombie's most interesting object into running, biting, backing
 * away or idling on each Execute. Start only arms a flag; the surprise is spent in the first
 * Execute that has a target, however long that takes.
 */
#include "game/ai/behaviors/B_ZombieAttack.h"

#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/Random.h"
#include "game/ai/AIAiming.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Zombie.h"
#include "game/ai/human/CGameOidAIHuman.h"

B_ZombieAttack::B_ZombieAttack(const CParamBlockBehavior_Zombie* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{}

B_ZombieAttack::~B_ZombieAttack() = default;

void B_ZombieAttack::Start(Qorv::ProcessParameters&)
{
    mbSurprisePending = true;
}

uint32_t B_ZombieAttack::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAIHuman* human = B_Flee::HumanOf(entry);
    CGameOid* target = human ? human->GetMostInterestingObject() : nullptr;
    if (!target)
        return 0;
    const float distSquared = human->CalculateMostInterestingObjectDistSquared();
    Qorv::Vector3 targetPos;
    target->GetProvidedPos(targetPos);
    const float yaw = GetYawToTarget(targetPos, human);
    if (mbSurprisePending)
    {
        mbSurprisePending = false;
        human->AIDesireSurprise(yaw);
    }
    // A melee already under way gets the fresh yaw and skips the range and grace tests below.
    if (human->GetPhysicalState() == kPhysicalStateMelee)
    {
        human->AIDesireMeleeAttack(yaw);
        return 0;
    }
    // Opens a grace only when none is running. If the target is still down when it runs out,
    // another begins, so no new bite starts on a downed target.
    if (target->GetPhysicalState() == kPhysicalStateKnockedDown && mGraceTimer.HasExpired())
    {
        mGraceTimer.muDuration = SAITimer::SecondsToMs(3.0f + Qorv::frand(2.0f));
        mGraceTimer.Restart();
        return 0;
    }
    // Both limits are compared with a squared distance, so the block must hold squares: a reach of
    // 2 units is 4 here. Without a block both are 0, and a target at any distance above 0 leaves
    // the zombie idle.
    const float maxChase = mpBlock ? mpBlock->mfMaxChaseDistance : 0.0f;
    const float melee = mpBlock ? mpBlock->mfMeleeAttackRange : 0.0f;
    if (distSquared > maxChase)
        human->AIDesireIdle();
    else if (distSquared > melee)
        mMover.Execute(human, CGameOidAI::kMovingRun2, targetPos);
    else if (mGraceTimer.HasExpired())
        human->AIDesireMeleeAttack(yaw);
    else
        mMover.Execute(human, CGameOidAI::kMovingBackup, targetPos);
    return 0;
}
