#pragma once
// The behaviour of a human fighting its focus object: each run is one step
// of its combat action; every start opens with a surprise. It never ends itself.
#include "game/ai/behaviors/A_GenericCombatant.h"
#include "game/ai/behaviors/B_Base.h"

class B_GenericCombatant : public B_Base
{
public:
    explicit B_GenericCombatant(const CParamBlockBehavior_Combat* block);
    ~B_GenericCombatant() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_GenericCombatant"; }

    A_GenericCombatant& GetAction() { return mAction; }

private:
    A_GenericCombatant mAction;
};
