/*
 * Keeps a torpedo, handled as a car, driving fast along its present heading, with no steering
 * towards a target.
 */
#include "game/bosses/behaviors/B_Torpedo.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/GameAIProcess.h"
#include "game/bosses/cars/CGameOidAICar.h"

B_Torpedo::B_Torpedo(const CParamBlockBehavior_Torpedo* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{}

B_Torpedo::~B_Torpedo() = default;

uint32_t B_Torpedo::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAICar* torpedo = ActorAs<CGameOidAICar>(entry))
        RunFor(*torpedo);
    return 0;
}

void B_Torpedo::RunFor(CGameOidAICar& torpedo)
{
    // Passing back its own yaw asks for no turn.
    torpedo.AIDesireDriveFast(1.0f, torpedo.GetYaw());
}
