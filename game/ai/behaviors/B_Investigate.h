#pragma once
// The investigation behaviour of a curious human. A least body: the human
// walks (investigate walk) towards its focus object, around what stops it.
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class B_Investigate : public B_Base
{
public:
    B_Investigate();
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_Investigate"; }

private:
    A_MoveSmart mMover;
};
