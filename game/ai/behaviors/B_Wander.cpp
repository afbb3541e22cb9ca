#include "game/ai/behaviors/B_Wander.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/CParamBlockBehavior_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"

B_Wander::B_Wander(const CParamBlockBehavior_Wander* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{}

uint32_t B_Wander::Execute(Qorv::ProcessParameters& entry, float)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    CGameOidAI* actor = agent ? agent->GetOwner() : nullptr;
    auto* human = actor ? static_cast<CGameOidAIHuman*>(actor->GetAs(&CGameOidAIHuman::s_ClassInfo)) : nullptr;
    if (human)
        human->AIDesireIdle();
    return 0;
}
