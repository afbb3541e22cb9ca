#pragma once
// The behaviour an agent holds when it has none of its own: never runs.
#include "engine/ai/AgentBehavior.h"

namespace Qorv {

class BehaviorEmpty : public AgentBehavior
{
public:
    BehaviorEmpty() : AgentBehavior(250, 0) { muReferences = 1; } // held for ever: never deleted
};

} // namespace Qorv
