#pragma once
// A torpedo's drive: full fast throttle along the way it already faces, every
// run.
#include <cstdint>

#include "game/ai/behaviors/B_Base.h"

class CGameOidAICar;
class CParamBlockBehavior_Torpedo;

class B_Torpedo : public B_Base
{
public:
    explicit B_Torpedo(const CParamBlockBehavior_Torpedo* block);
    ~B_Torpedo() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_Torpedo"; }

    void RunFor(CGameOidAICar& torpedo);
    const CParamBlockBehavior_Torpedo* GetBlock() const { return mpBlock; }

private:
    const CParamBlockBehavior_Torpedo* mpBlock; // not owned
};
