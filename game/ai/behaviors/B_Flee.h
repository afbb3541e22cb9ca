#pragma once
// The flight behaviour of a frightened human: each start opens with a
// surprise towards what scared it, then A_Flee runs the human from the scary
// point (refreshed every step; the last one is kept while the human knows of
// none). It never ends by itself.
#include "engine/core/math/Vector3.h"
#include "game/ai/behaviors/A_Flee.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOidAIHuman;

class B_Flee : public B_Base
{
public:
    B_Flee();
    ~B_Flee() override;
    void Start(Qorv::ProcessParameters& entry) override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_Flee"; }

    // The human the agent of the entry drives, or null.
    static CGameOidAIHuman* HumanOf(Qorv::ProcessParameters& entry);

    A_Flee& GetAction() { return mAction; }
    const Qorv::Vector3& GetFleeFrom() const { return mFleeFrom; }

private:
    A_Flee mAction;
    Qorv::Vector3 mFleeFrom{0.0f, 0.0f, 0.0f};
};
