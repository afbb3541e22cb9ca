#pragma once
// The completion agent a timed operation owns: replacing it or destroying the
// holder deletes the agent, whether it ran or not.
#include "engine/core/system/Agent.h"

class CCompletionAgent
{
public:
    CCompletionAgent() = default;
    ~CCompletionAgent() { delete mpAgent; }
    CCompletionAgent(const CCompletionAgent&) = delete;
    CCompletionAgent& operator=(const CCompletionAgent&) = delete;

    // Takes ownership; a previous agent is deleted.
    void Set(Qorv::Agent* agent)
    {
        if (agent == mpAgent)
            return;
        delete mpAgent;
        mpAgent = agent;
    }
    void Run(void* context)
    {
        if (mpAgent)
            mpAgent->Do(context);
    }
    Qorv::Agent* Get() const { return mpAgent; }

private:
    Qorv::Agent* mpAgent = nullptr;
};
