#pragma once
// Keeps a human standing where it is; it never ends by itself.
#include "game/ai/behaviors/B_Base.h"

class B_Idle : public B_Base
{
public:
    B_Idle();
    ~B_Idle() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_Idle"; }
};
