/*
 * Keeps a human distracted until time runs out, damage comes in or it cannot be hypnotised, and
 * counts running distractions across all instances. Start restarts the timer and raises both the
 * instance's tally and the static count; Stop and the destructor lower the count only by what the
 * tally holds.
 */
#include "game/ai/behaviors/B_Distraction.h"

#include "engine/ai/ProcessParameters.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Distraction.h"
#include "game/ai/human/CGameOidAIHuman.h"

CRuntimeTypeInfo B_Distraction::s_ClassInfo("B_Distraction");
int32_t B_Distraction::siNumDistractions = 0;

B_Distraction::B_Distraction(const CParamBlockBehavior_Distraction* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block),
      mDurationTimer(block ? SAITimer::SecondsToMs(block->mfDuration) : 0u),
      muContagionDepth(block ? block->muContagiousDepth : 0u)
{}

B_Distraction::~B_Distraction()
{
    // Takes off runs that never got a Stop: two Starts and one Stop leave 1 to subtract.
    siNumDistractions -= static_cast<int32_t>(muCountedRuns);
}

const CRuntimeTypeInfo* B_Distraction::GetClassID() const
{
    return &s_ClassInfo;
}

void* B_Distraction::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : B_Base::GetAs(classInfo);
}

void B_Distraction::Start(Qorv::ProcessParameters& entry)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    if (CGameOidAI* actor = agent ? agent->GetOwner() : nullptr)
        actor->ForgetAboutFocusObject();
    mDurationTimer.Restart();
    ++muCountedRuns;
    ++siNumDistractions;
}

void B_Distraction::Stop(Qorv::ProcessParameters&)
{
    if (muCountedRuns == 0)
        return;
    --muCountedRuns;
    --siNumDistractions;
}

uint32_t B_Distraction::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAIHuman* human = B_Flee::HumanOf(entry);
    if (!human)
        return 0;
    const float radius = mpBlock ? mpBlock->mfRadiusOfEffect : 0.0f;
    // Asked before the end tests, so a human that cannot be hypnotised still gets this request
    // once before the behaviour reports done.
    human->AIDesireDistraction(muContagionDepth, radius);
    if (human->IsHypnotizable())
    {
        if (!mDurationTimer.HasExpired() && !human->GetRecentlyDamaged())
            return 0;
        // Reached after the time ran out or damage came in; the block's flag overrides both.
        if (mpBlock && mpBlock->mbLastForever)
            return 0;
    }
    human->BehaviorDone(this);
    return 0;
}
