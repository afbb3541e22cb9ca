#pragma once
// Ends at once, handing the actor back to its own selection.
#include "game/ai/behaviors/B_Base.h"

class B_Null : public B_Base
{
public:
    B_Null();
    ~B_Null() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_Null"; }
};
