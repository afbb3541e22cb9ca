/*
 * Feeds the human's focus object to the combat action on each step. The target is fetched afresh
 * every time, so a change of focus takes effect on the next run. Without a human or a focus the
 * action is left alone.
 */
#include "game/ai/behaviors/B_GenericCombatant.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/human/CGameOidAIHuman.h"

B_GenericCombatant::B_GenericCombatant(const CParamBlockBehavior_Combat* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mAction(block)
{}

B_GenericCombatant::~B_GenericCombatant() = default;

void B_GenericCombatant::Start(Qorv::ProcessParameters&)
{
    mAction.Reset();
}

uint32_t B_GenericCombatant::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAIHuman* human = B_Flee::HumanOf(entry);
    CGameOid* target = human ? human->GetMostInterestingObject() : nullptr;
    if (target)
        mAction.Execute(human, target);
    return 0;
}
