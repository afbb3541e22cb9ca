#pragma once
// The flight behaviour of a frightened human. A least body: each start opens
// with a surprise towards what scared it, then the human runs in fear
// away from it, around what stops it.
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOidAIHuman;

class B_Flee : public B_Base
{
public:
    B_Flee();
    void Start(Qorv::ProcessParameters& entry) override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_Flee"; }

    // The human the agent of the entry drives, or null.
    static CGameOidAIHuman* HumanOf(Qorv::ProcessParameters& entry);

private:
    A_MoveSmart mMover;
};
