#pragma once
// The completion agent a timed operation owns: replacing it or destroying the
// holder deletes the agent, whether it ran or not.
#include "engine/core/system/Agent.h"

#include <memory>

class CCompletionAgent
{
public:
    CCompletionAgent() = default;
    CCompletionAgent(const CCompletionAgent&) = delete;
    CCompletionAgent& operator=(const CCompletionAgent&) = delete;

    // Takes ownership; a previous agent is deleted.
    void Set(Qorv::Agent* agent)
    {
        if (agent == mpAgent.get())
            return;
        mpAgent.reset(agent);
    }
    void Run(void* context)
    {
        if (mpAgent)
            mpAgent->Do(context);
    }
    Qorv::Agent* Get() const { return mpAgent.get(); }

private:
    std::unique_ptr<Qorv::Agent> mpAgent;
};
