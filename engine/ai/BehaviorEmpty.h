#pragma once
// The behaviour an agent holds when it has none of its own: never runs. Its
// creator's reference is never let go, so it is never deleted.
#include "engine/ai/AgentBehavior.h"

namespace Qorv {

class BehaviorEmpty : public AgentBehavior
{
public:
    BehaviorEmpty() : AgentBehavior(250, 0) {}
};

} // namespace Qorv
