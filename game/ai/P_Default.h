#pragma once
// The perception every actor shares while no target is forced on it: the
// actor scans its surroundings and then selects its behaviour.
#include "engine/ai/AgentPerceive.h"

class P_Default : public Qorv::AgentPerceive
{
public:
    P_Default();
    // Always 0: the scheduler does not read it.
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
};
