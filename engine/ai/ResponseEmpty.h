#pragma once
// The response an agent holds when it has none of its own: never runs.
#include "engine/ai/AgentResponse.h"

namespace Qorv {

class ResponseEmpty : public AgentResponse
{
public:
    ResponseEmpty() : AgentResponse(250, 0) {}
};

} // namespace Qorv
