#include "game/ai/behaviors/B_Wander.h"

#include "engine/ai/ProcessParameters.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/CParamBlockBehavior_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Wander, CParamBlockBehavior_Base)

CParamBlockBehavior_Wander::~CParamBlockBehavior_Wander() = default;

B_Base* CParamBlockBehavior_Wander::MakeBehavior() const
{
    return new B_Wander(this);
}

B_Wander::B_Wander(const CParamBlockBehavior_Wander* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{}

uint32_t B_Wander::Execute(Qorv::ProcessParameters& entry, float)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    CGameOidAI* actor = agent ? agent->GetOwner() : nullptr;
    CGameOidProp* prop = actor ? actor->GetAIProp() : nullptr;
    auto* human = prop ? static_cast<CGameOidAIHuman*>(prop->GetAs(&CGameOidAIHuman::s_ClassInfo)) : nullptr;
    if (human)
        human->AIDesireIdle();
    return 0;
}
