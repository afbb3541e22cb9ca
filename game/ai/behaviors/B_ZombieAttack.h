#pragma once
// The zombie's fight: it runs at its target within the chase distance, bites
// inside melee range and stands idle beyond the chase. A target knocked down
// earns 3 to 5 s of grace, in which the zombie backs away instead of biting.
// Each start opens with a surprise. It never ends by itself.
#include <cstdint>

#include "game/ai/AITimer.h"
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CParamBlockBehavior_Zombie;

class B_ZombieAttack : public B_Base
{
public:
    static constexpr int kPhysicalStateKnockedDown = 3;
    static constexpr int kPhysicalStateMelee = 8;

    explicit B_ZombieAttack(const CParamBlockBehavior_Zombie* block);
    ~B_ZombieAttack() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_ZombieAttack"; }

    const SAITimer& GetGraceTimer() const { return mGraceTimer; }

private:
    const CParamBlockBehavior_Zombie* mpBlock; // not owned
    A_MoveSmart mMover;
    SAITimer mGraceTimer{0};
    bool mbSurprisePending = false;
};
