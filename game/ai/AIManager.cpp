/*
 * Owns the engine's agent manager and drives it from the game's tick. Init must come first; Poll
 * and LogSchedule do nothing while spInstance is null, before Init or after Shutdown. A pending
 * flag, set by Init, Shutdown and a level load, makes Poll log the agent count once, as soon as
 * there are agents to count.
 */
#include "game/ai/AIManager.h"

#include "engine/ai/AgentManager.h"
#include "engine/ai/Process.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/core/system/CallTrace.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "platform/Log.h"

Qorv::AgentManager* AIManager::spInstance = nullptr;
bool AIManager::sbReportPending = true;
AIManager::InitHook AIManager::spInitHook = nullptr;

void AIManager::Init()
{
    Qorv::CallTrace::Record("AIManager::Init");
    GameAIProcess::Perceive::Default();
    GameAIProcess::Behavior::Default();
    // The hook runs before the agent manager is created on a first Init, so it must not rely on
    // spInstance.
    if (spInitHook)
        spInitHook();
    // A repeated Init keeps the existing manager, so pointers to it stay valid; the purge below is
    // what clears the schedule then.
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
    // Clearing the pointer is what turns later polls into no-ops and lets a new Init create a
    // fresh manager.
    spInstance = nullptr;
    sbReportPending = true;
}

void AIManager::Poll(float dt)
{
    Qorv::CallTrace::Record("AIManager::Poll");
    if (!spInstance)
        return;
    // The update comes before the report, so the count describes the schedule as this poll left
    // it.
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
    // Returning with the flag still set makes the next poll try again, so a level whose agents are
    // enabled later still gets its report.
    if (agents == 0)
        return;
    sbReportPending = false;
    // The interval printed is read from newly built default parameters, not from the entries just
    // counted.
    Qorv::Log::Debug("AI", "%u agent%s on the schedule, perceive and behaviour every %u ticks", agents,
                     agents == 1 ? "" : "s", GameAIProcess::PerceiveAIProcessParameters().muFrequency);
}

void AIManager::LogSchedule()
{
    // Leaves early when debug output is off, which spares the walk and its nested search.
    if (!spInstance || !Qorv::Log::IsEnabled(Qorv::Log::kDebug))
        return;
    const Qorv::ProcessManager& perceive = spInstance->GetPerceiveManager();
    const Qorv::ProcessManager& behavior = spInstance->GetBehaviorManager();
    Qorv::Log::Debug("AI", "schedule at poll %llu", static_cast<unsigned long long>(perceive.GetFrame()));
    for (uint32_t i = 0; i < perceive.GetCount(); ++i)
    {
        const Qorv::ProcessParameters& sense = perceive.GetEntry(i);
        // An entry whose removal waits for the next poll may name an agent
        // already freed (a reload under a paused simulation leaves them so).
        if (sense.muFrequency == 0 || !sense.mpData || !perceive.IsScheduled(sense.mpProcess, sense.mpData))
            continue;
        // The cast relies on perception entries carrying a GameAIAgent as their data. It has to
        // follow the scheduling test above, because the agent is dereferenced right away.
        const auto* agent = static_cast<const GameAIAgent*>(sense.mpData);
        const CGameOidAI* owner = agent->GetOwner();
        // Pairs the perception entry with the behaviour entry that has the same agent as data and
        // is still scheduled. If act ends equal to the count there is none, and the log shows
        // zeros for the behaviour.
        uint32_t act = 0;
        while (act < behavior.GetCount() &&
               (behavior.GetEntry(act).mpData != sense.mpData ||
                !behavior.IsScheduled(behavior.GetEntry(act).mpProcess, sense.mpData)))
            ++act;
        const bool acts = act < behavior.GetCount();
        const Qorv::ProcessParameters* entry = acts ? &behavior.GetEntry(act) : nullptr;
        Qorv::Log::Debug("AI",
                         "%s: perceive every %u, phase %u, last ran at poll %llu; behaviour every %u, phase %u, "
                         "last ran at poll %llu",
                         owner ? owner->GetAIName() : "an agent without an actor", sense.muFrequency, sense.muPhase,
                         static_cast<unsigned long long>(perceive.GetLastRunFrame(i)), entry ? entry->muFrequency : 0,
                         entry ? entry->muPhase : 0,
                         static_cast<unsigned long long>(acts ? behavior.GetLastRunFrame(act) : 0));
        // An agent can lack an actor; its schedule line is still logged, but focus, fear and
        // position need the owner.
        if (owner)
        {
            const CGameOid* focus = owner->GetMostInterestingObject();
            Qorv::Vector3 at;
            owner->GetProvidedPos(at);
            Qorv::Log::Debug("AI", "%s: focus %s (type %d, priority %d), fear %g, flags 0x%02x, at %.2f %.2f %.2f",
                             owner->GetAIName(), focus ? focus->GetName() : "none",
                             static_cast<int>(owner->GetMostInterestingObjectType()),
                             static_cast<int>(owner->GetFocusPriority()), static_cast<double>(owner->GetFear()),
                             static_cast<unsigned int>(owner->GetAIFlags()), static_cast<double>(at.x),
                             static_cast<double>(at.y), static_cast<double>(at.z));
        }
    }
}
