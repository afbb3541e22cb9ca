/*
 * Repeats the idle request to the human on each step, giving no yaw; an entry that yields no human
 * is passed over.
 */
#include "game/ai/behaviors/B_Idle.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/human/CGameOidAIHuman.h"

B_Idle::B_Idle() : B_Base(GameAIProcess::DefaultAIProcessParameters())
{}

B_Idle::~B_Idle() = default;

uint32_t B_Idle::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAIHuman* human = B_Flee::HumanOf(entry))
        human->AIDesireIdle();
    return 0;
}
