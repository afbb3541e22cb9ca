#pragma once
// Travels over a navigation mesh to a waypoint. On arrival (also at once when
// no path can be found) the actor announces it, a human may play its special
// animation, the behaviour reports itself done and hands over to the block's
// next behaviour. A travel without a block (made by the actor itself)
// reaches waypoints only within 1.05 units.
#include <cstdint>

#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOidAI;
class CNavigationMesh;
class CParamBlockBehavior_Travel;
class CPathfinder;
class CWaypoint;

class B_Travel : public B_Base
{
public:
    explicit B_Travel(const CParamBlockBehavior_Travel* block);
    B_Travel(const CNavigationMesh* mesh, const CWaypoint* target, bool run, bool abortForHostile);
    ~B_Travel() override;
    B_Travel(const B_Travel&) = delete;
    B_Travel& operator=(const B_Travel&) = delete;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    void Stop(Qorv::ProcessParameters& entry) override;
    bool CanSwitchFrom() override { return mbAbortForHostile; }
    const char* GetDebugText() const override { return "B_Travel"; }

    // The steps for one actor, as the schedule runs them.
    void Begin(CGameOidAI* actor);
    void Step(CGameOidAI* actor);
    void End(CGameOidAI* actor);

    const CParamBlockBehavior_Travel* GetBlock() const { return mpBlock; }
    const CPathfinder* GetPathfinder() const { return mpPathfinder; }
    const CWaypoint* GetTarget() const { return mpTarget; }
    bool IsRunning() const { return mbRun; }

private:
    const CParamBlockBehavior_Travel* mpBlock; // null when the actor made the travel
    A_MoveSmart mMover{1.0f, 0.5f};
    CPathfinder* mpPathfinder;
    const CWaypoint* mpTarget;
    bool mbAbortForHostile;
    bool mbRun;
};
