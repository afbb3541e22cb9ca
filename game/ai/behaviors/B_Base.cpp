/*
 * Finds the actor behind a schedule entry and answers class queries by comparing the address of a
 * class-info object. ActorOf gives the agent's owner, while _actorAs asks what the agent currently
 * drives.
 */
#include "game/ai/behaviors/B_Base.h"

#include "engine/ai/ProcessParameters.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"

CRuntimeTypeInfo B_Base::s_ClassInfo("B_Base");

B_Base::B_Base(const Qorv::ProcessParameters& record) : AgentBehavior(record.muFirstParameter, record.muFrequency)
{}

B_Base::~B_Base() = default;

const CRuntimeTypeInfo* B_Base::GetClassID() const
{
    return &s_ClassInfo;
}

void* B_Base::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : nullptr;
}

CGameOidAI* B_Base::ActorOf(const Qorv::ProcessParameters& entry)
{
    const auto* agent = static_cast<const GameAIAgent*>(entry.mpData);
    return agent ? agent->GetOwner() : nullptr;
}

// An empty data word, an agent without an actor and a failed GetAs all come back as null.
void* B_Base::_actorAs(const Qorv::ProcessParameters& entry, const void* classInfo)
{
    const auto* agent = static_cast<const GameAIAgent*>(entry.mpData);
    CGameOid* actor = agent ? agent->GetActor() : nullptr;
    return actor ? actor->GetAs(classInfo) : nullptr;
}
