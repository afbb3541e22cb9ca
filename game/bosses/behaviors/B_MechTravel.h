#pragma once
// Walks the boss mech over its block's navigation mesh to the block's
// waypoint, jumping between consecutive jump waypoints, and ends itself on
// the run that uses the path up (or finds none planned): the mech is told
// it arrived and the AI chooses again. Waypoints count as reached within 6
// units.
#include <cstdint>

#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOidAI;
class CParamBlockBehavior_MechTravel;
class CPathfinder;

class B_MechTravel : public B_Base
{
public:
    static constexpr float kArrivalRadiusSquared = 36.0f; // 6 units

    explicit B_MechTravel(const CParamBlockBehavior_MechTravel* block);
    ~B_MechTravel() override;
    B_MechTravel(const B_MechTravel&) = delete;
    B_MechTravel& operator=(const B_MechTravel&) = delete;

    // Always 0; the budget is not used.
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_MechTravel"; }

    // The steps for one actor, as the schedule runs them.
    void Begin(CGameOidAI* actor);
    void Step(CGameOidAI* actor);

    const CParamBlockBehavior_MechTravel* GetBlock() const { return mpBlock; }
    const CPathfinder* GetPathfinder() const { return mpPathfinder; }

private:
    // Tells the mech it arrived and hands the AI back its choice.
    void _finish(CGameOidAI* actor);

    const CParamBlockBehavior_MechTravel* mpBlock; // not owned
    A_MoveSmart mMover{1.0f, 0.5f};
    CPathfinder* mpPathfinder; // owned
};
