#pragma once
// A process that acts for an AI agent.
#include "engine/ai/Process.h"

namespace Qorv {

class AgentResponse : public Process
{
public:
    using Process::Process;
};

} // namespace Qorv
