#include "game/ai/AIManager.h"

#include "engine/ai/AgentManager.h"
#include "engine/core/system/CallTrace.h"
#include "platform/Log.h"

Qorv::AgentManager* AIManager::spAgentManager = nullptr;

void AIManager::Init()
{
    Qorv::CallTrace::Record("AIManager::Init");
    if (!spAgentManager)
        spAgentManager = new Qorv::AgentManager;
    if (!spAgentManager)
    {
        Qorv::Log::Error("AIManager", "no memory for the agent manager");
        return;
    }
    spAgentManager->PurgeAll();
}

void AIManager::Poll(float dt)
{
    Qorv::CallTrace::Record("AIManager::Poll");
    if (spAgentManager)
        spAgentManager->Update(dt, kBudgetSeconds);
}
