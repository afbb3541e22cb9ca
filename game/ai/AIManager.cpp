#include "game/ai/AIManager.h"

#include "engine/ai/AgentManager.h"
#include "engine/ai/Process.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/core/system/CallTrace.h"
#include "game/ai/GameAIProcess.h"
#include "platform/Log.h"

Qorv::AgentManager* AIManager::spInstance = nullptr;
bool AIManager::sbReportPending = true;

void AIManager::Init()
{
    Qorv::CallTrace::Record("AIManager::Init");
    GameAIProcess::Perceive::Default();
    GameAIProcess::Behavior::Default();
    GameAIProcess::Behavior::CarDebug();
    if (!spInstance)
        spInstance = new Qorv::AgentManager;
    if (!spInstance)
    {
        Qorv::Log::Error("AIManager", "no memory for the agent manager");
        return;
    }
    spInstance->PurgeAll();
    sbReportPending = true;
}

void AIManager::Shutdown()
{
    delete spInstance;
    spInstance = nullptr;
    sbReportPending = true;
}

void AIManager::Poll(float dt)
{
    Qorv::CallTrace::Record("AIManager::Poll");
    if (!spInstance)
        return;
    spInstance->Update(dt, kBudgetSeconds);
    if (sbReportPending)
        _reportSchedule();
}

// Every agent has one perception entry; the engine's empty ones never run
// and are not counted.
void AIManager::_reportSchedule()
{
    const Qorv::ProcessManager& perceive = spInstance->GetPerceiveManager();
    uint32_t agents = 0;
    for (uint32_t i = 0; i < perceive.GetCount(); ++i)
        agents += perceive.GetEntry(i).muFrequency != 0 ? 1 : 0;
    if (agents == 0)
        return;
    sbReportPending = false;
    Qorv::Log::Info("AI", "%u agent%s on the schedule, perceive and behaviour every %u ticks", agents,
                    agents == 1 ? "" : "s", GameAIProcess::PerceiveAIProcessParameters().muFrequency);
}
