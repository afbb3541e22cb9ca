#pragma once
// The perceive an agent holds when it has none of its own: never runs.
#include "engine/ai/AgentPerceive.h"

namespace Qorv {

class PerceiveEmpty : public AgentPerceive
{
public:
    PerceiveEmpty() : AgentPerceive(250, 0) {}
};

} // namespace Qorv
