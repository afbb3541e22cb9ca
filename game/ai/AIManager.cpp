#include "game/ai/AIManager.h"

#include "engine/ai/AgentManager.h"

#include <cstdio>

Qorv::AgentManager* AIManager::spAgentManager = nullptr;

void AIManager::Init()
{
    if (!spAgentManager)
        spAgentManager = new Qorv::AgentManager;
    if (!spAgentManager)
    {
        std::fprintf(stderr, "AIManager: no memory for the agent manager\n");
        return;
    }
    spAgentManager->PurgeAll();
}

void AIManager::Poll(float dt)
{
    if (spAgentManager)
        spAgentManager->Update(dt, kBudgetSeconds);
}
