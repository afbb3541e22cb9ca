/*
 * Reports itself done to the owning actor whenever it is run, without asking for any movement; an
 * entry with no agent or owner is passed over.
 */
#include "game/ai/behaviors/B_Null.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"

B_Null::B_Null() : B_Base(GameAIProcess::DefaultAIProcessParameters())
{}

B_Null::~B_Null() = default;

uint32_t B_Null::Execute(Qorv::ProcessParameters& entry, float)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    if (CGameOidAI* actor = agent ? agent->GetOwner() : nullptr)
        actor->BehaviorDone(this);
    return 0;
}
