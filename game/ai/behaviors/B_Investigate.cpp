#include "game/ai/behaviors/B_Investigate.h"

#include <cmath>

#include "engine/ai/ProcessParameters.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/human/CGameOidAIHuman.h"

B_Investigate::B_Investigate() : B_Base(GameAIProcess::DefaultAIProcessParameters())
{}

uint32_t B_Investigate::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAIHuman* human = B_Flee::HumanOf(entry);
    CGameOid* focus = human ? human->GetMostInterestingObject() : nullptr;
    if (!focus)
        return 0;
    Qorv::Vector3 target;
    focus->GetProvidedPos(target);
    mMover.Execute(human, CGameOidAI::kMovingInvestigate, target);
    return 0;
}
