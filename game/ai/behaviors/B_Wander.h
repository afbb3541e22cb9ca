#pragma once
// The wander behaviour, made by CParamBlockBehavior_Wander. For now a human
// running it stands idle (AIDesireIdle) at every step.
#include "game/ai/behaviors/B_Base.h"

class CParamBlockBehavior_Wander;

class B_Wander : public B_Base
{
public:
    explicit B_Wander(const CParamBlockBehavior_Wander* block);
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_Wander"; }
    bool CanSwitchFrom() override { return true; }
    const CParamBlockBehavior_Wander* GetBlock() const { return mpBlock; }

private:
    const CParamBlockBehavior_Wander* mpBlock; // not owned; outlives the behaviour's runs
};
