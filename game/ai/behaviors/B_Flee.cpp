/*
 * Each step resolves the human behind the schedule entry, asks it for the scary position and hands
 * that to the flight action. Start resets only the action, so mFleeFrom carries over from an
 * earlier flight.
 */
#include "game/ai/behaviors/B_Flee.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/human/CGameOidAIHuman.h"

B_Flee::B_Flee() : B_Base(GameAIProcess::DefaultAIProcessParameters())
{}

B_Flee::~B_Flee() = default;

// Other human behaviours resolve their entry through this too; a null result means the step has
// nothing to drive.
CGameOidAIHuman* B_Flee::HumanOf(Qorv::ProcessParameters& entry)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    CGameOidAI* actor = agent ? agent->GetOwner() : nullptr;
    return actor ? static_cast<CGameOidAIHuman*>(actor->GetAs(&CGameOidAIHuman::s_ClassInfo)) : nullptr;
}

void B_Flee::Start(Qorv::ProcessParameters&)
{
    mAction.Reset();
}

uint32_t B_Flee::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAIHuman* human = HumanOf(entry);
    if (!human)
        return 0;
    human->GetScaryObjectPosition(mFleeFrom);
    mAction.Execute(human, mFleeFrom);
    return 0;
}
