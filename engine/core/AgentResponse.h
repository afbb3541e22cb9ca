#pragma once
// A process that acts for an AI agent.
#include "engine/core/Process.h"

namespace Qorv {

class AgentResponse : public Process
{
public:
    using Process::Process;
};

} // namespace Qorv
