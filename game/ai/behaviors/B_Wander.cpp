/*
 * Runs an A_Wander for whichever human the process entry belongs to. Start and Execute each look
 * the human up afresh through one helper, so no actor is held here between calls; Start resets the
 * action and Execute then steps it.
 */
#include "game/ai/behaviors/B_Wander.h"

#include "engine/ai/ProcessParameters.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"

CRuntimeTypeInfo B_Wander::s_ClassInfo("B_Wander");

namespace B_WanderDetail {

// mpData must point to a GameAIAgent, since the cast can't check it. No agent, no owner or an
// owner of another class gives null, and both callers then leave the action alone.
CGameOidAIHuman* owner(Qorv::ProcessParameters& entry)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    CGameOidAI* actor = agent ? agent->GetOwner() : nullptr;
    return actor ? static_cast<CGameOidAIHuman*>(actor->GetAs(&CGameOidAIHuman::s_ClassInfo)) : nullptr;
}

} // namespace B_WanderDetail

B_Wander::B_Wander(const CParamBlockBehavior_Wander* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mWander(block)
{}

B_Wander::~B_Wander() = default;

uint32_t B_Wander::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAIHuman* human = B_WanderDetail::owner(entry))
        mWander.Execute(human);
    return 0;
}

void B_Wander::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAIHuman* human = B_WanderDetail::owner(entry))
        mWander.Reset(human);
}

const CRuntimeTypeInfo* B_Wander::GetClassID() const
{
    return &s_ClassInfo;
}

void* B_Wander::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : B_Base::GetAs(classInfo);
}
