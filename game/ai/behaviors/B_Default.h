#pragma once
// The behaviour an actor runs from its creation until it first selects a
// slot: it does nothing. One shared instance (GameAIProcess::Behavior::Default).
#include "game/ai/behaviors/B_Base.h"

class B_Default : public B_Base
{
public:
    B_Default();
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_Default"; }
};
