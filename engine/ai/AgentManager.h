#pragma once
// The three process managers of the AI, run in the order perceive, behaviour,
// response; each gets a third of the frame's budget.
#include "engine/ai/ProcessManager.h"

#include <cstddef>

namespace Qorv {

class Process;

class AgentManager
{
public:
    AgentManager() = default;
    AgentManager(const AgentManager&) = delete;
    AgentManager& operator=(const AgentManager&) = delete;

    bool AddToManager(ProcessManager& manager, Process* process, void* data)
    {
        return manager.AddProcess(process, data);
    }
    bool RemoveFromManager(ProcessManager& manager, Process* process, void* data)
    {
        return manager.RemoveProcess(process, data);
    }
    void Update(float dt, float budget);
    void PurgeAll();

    ProcessManager& GetPerceiveManager() { return mPerceive; }
    ProcessManager& GetBehaviorManager() { return mBehavior; }
    ProcessManager& GetResponseManager() { return mResponse; }

    // Memory from the "AgentManager" token; null when out of memory.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    ProcessManager mPerceive;
    ProcessManager mBehavior;
    ProcessManager mResponse;
};

} // namespace Qorv
