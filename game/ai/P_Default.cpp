/*
 * Runs one perception step for the actor behind the schedule entry: the scan goes first, so the
 * state update that follows comes after this run's finds. An agent without an AI actor is passed
 * over.
 */
#include "game/ai/P_Default.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"

P_Default::P_Default()
    : AgentPerceive(GameAIProcess::PerceiveAIProcessParameters().muFirstParameter,
                    GameAIProcess::PerceiveAIProcessParameters().muFrequency)
{}

uint32_t P_Default::Execute(Qorv::ProcessParameters& entry, float)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    CGameOidAI* actor = agent ? agent->GetOwner() : nullptr;
    if (!actor)
        return 0;
    actor->CalculateInterestingObjects();
    actor->UpdateAIState();
    return 0;
}
