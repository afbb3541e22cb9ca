#include "game/ai/AIManager.h"

#include "engine/ai/AgentManager.h"
#include "platform/Log.h"

Qorv::AgentManager* AIManager::spAgentManager = nullptr;

void AIManager::Init()
{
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
    if (spAgentManager)
        spAgentManager->Update(dt, kBudgetSeconds);
}
