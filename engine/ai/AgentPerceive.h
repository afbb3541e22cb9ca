#pragma once
// A process that senses the world for an AI agent.
#include "engine/ai/Process.h"

namespace Qorv {

class AgentPerceive : public Process
{
public:
    using Process::Process;
};

} // namespace Qorv
