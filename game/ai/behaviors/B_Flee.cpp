#include "game/ai/behaviors/B_Flee.h"

#include <cmath>

#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/Scalar.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/human/CGameOidAIHuman.h"

B_Flee::B_Flee() : B_Base(GameAIProcess::DefaultAIProcessParameters())
{}

CGameOidAIHuman* B_Flee::HumanOf(Qorv::ProcessParameters& entry)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    CGameOidAI* actor = agent ? agent->GetOwner() : nullptr;
    return actor ? static_cast<CGameOidAIHuman*>(actor->GetAs(&CGameOidAIHuman::s_ClassInfo)) : nullptr;
}

namespace {

// The yaw of the way from the scary point to the human; false without one.
bool fleeYawAway(const CGameOidAIHuman& human, float& yaw)
{
    Qorv::Vector3 scary;
    if (!human.GetScaryObjectPosition(scary))
        return false;
    Qorv::Vector3 at;
    human.GetProvidedPos(at);
    yaw = std::atan2(at.x - scary.x, at.z - scary.z);
    return true;
}

} // namespace

void B_Flee::Start(Qorv::ProcessParameters& entry)
{
    CGameOidAIHuman* human = HumanOf(entry);
    float away = 0.0f;
    if (human && fleeYawAway(*human, away))
        human->AIDesireSurprise(std::remainder(away + Qorv::kPi, 2.0f * Qorv::kPi));
}

uint32_t B_Flee::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAIHuman* human = HumanOf(entry);
    float away = 0.0f;
    if (human && fleeYawAway(*human, away))
        mMover.Execute(human, CGameOidAI::kMovingRunFear, away);
    return 0;
}
