#pragma once
// The rock star's decision step, run on the AI schedule: with its focus
// object closer than the bash range it bashes (or, its guitar broken, backs
// away facing it); else, when the regeneration delay has run out since the
// last one, it regenerates and draws the next delay, 20 to 60 s, from the
// shared generator; else within the solo's range it plays the solo; else it
// gazes at the focus from its eyes. All ranges are strict. The first time
// the focus is out of bash range with a guitar it regenerates.
#include <cstdint>

#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOidAIRockstar;
class CParamBlockBehavior_Rockstar;

class B_RockstarAttack : public B_Base
{
public:
    static constexpr float kMinRegenDelay = 20.0f;    // seconds
    static constexpr float kRegenDelaySpread = 40.0f; // seconds drawn on top

    explicit B_RockstarAttack(const CParamBlockBehavior_Rockstar* block);
    ~B_RockstarAttack() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_RockstarAttack"; }

    // One step for the rock star (nothing without a block).
    void RunFor(CGameOidAIRockstar& rockstar);
    uint32_t GetLastRegen() const { return muLastRegen; }
    uint32_t GetRegenDelay() const { return muRegenDelay; }

private:
    const CParamBlockBehavior_Rockstar* mpBlock; // not owned
    A_MoveSmart mMover;
    uint32_t muLastRegen;
    uint32_t muRegenDelay = 0;
};
