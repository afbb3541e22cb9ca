/*
 * Turns one planned path into walking and jumping desires for a mech. Begin plans from the
 * waypoint nearest the actor, so it has to run before Step, which uses the path up over many runs.
 * The path finder holds the progress between runs.
 */
#include "game/bosses/behaviors/B_MechTravel.h"

#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/bosses/CMechFighter.h"
#include "game/bosses/behaviors/CParamBlockBehavior_MechTravel.h"

B_MechTravel::B_MechTravel(const CParamBlockBehavior_MechTravel* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mpPathfinder(new CPathfinder())
{
    if (mpPathfinder)
        mpPathfinder->SetNavigationMesh(mpBlock ? mpBlock->mpNavigationMesh : nullptr);
}

B_MechTravel::~B_MechTravel()
{
    delete mpPathfinder;
}

uint32_t B_MechTravel::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAI* actor = ActorOf(entry))
        Step(actor);
    return 0;
}

void B_MechTravel::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAI* actor = ActorOf(entry))
        Begin(actor);
}

void B_MechTravel::Begin(CGameOidAI* actor)
{
    if (!mpPathfinder)
        return;
    mpPathfinder->SetClientPos(actor->GetPositionReference());
    const CNavigationMesh* mesh = mpBlock ? mpBlock->mpNavigationMesh : nullptr;
    const CWaypoint* start = mesh ? mesh->GetWaypointClosestTo(actor->GetPositionReference()) : nullptr;
    // A non-null start implies a mesh and so a block, which is why mpBlock is read here without a
    // test of its own. With no start or no target nothing is planned.
    if (start && mpBlock->mpNavigationTarget)
        mpPathfinder->TravelTo(start, mpBlock->mpNavigationTarget);
}

void B_MechTravel::Step(CGameOidAI* actor)
{
    CMechFighter* fighter = CMechFighter::Of(actor);
    auto* body = static_cast<CGameOidHumanoidBoss*>(actor->GetAs(&CGameOidHumanoidBoss::s_ClassInfo));
    if (!fighter || !body)
        return;
    // Refreshed ahead of UpdateAndGetAngle, so the heading is worked out from where the mech
    // stands in this run.
    if (mpPathfinder)
        mpPathfinder->SetClientPos(actor->GetPositionReference());
    if (!mpPathfinder || !mpPathfinder->GetCurrentWaypoint())
    {
        _finish(body);
        return;
    }
    float yaw = 0.0f;
    bool special = false;
    if (!mpPathfinder->UpdateAndGetAngle(yaw, kArrivalRadiusSquared, &special))
    {
        // The last waypoint reached by this very run (a mech standing at its
        // target): the walk ends now, not a run later.
        if (!mpPathfinder->GetCurrentWaypoint())
            _finish(body);
        return;
    }
    Qorv::Vector3 landing;
    // A jump replaces the walking step for this run, and the yaw just computed goes unused.
    if (CGameOidHumanoidBoss::GetJumpLanding(*mpPathfinder, special, landing))
        fighter->AIDesireJump(landing);
    else
        mMover.Execute(body, fighter->GetMovementStatePathing(), yaw);
}

void B_MechTravel::_finish(CGameOidAI* actor)
{
    // BehaviorDone comes last, and both callers return straight after it without touching a
    // member.
    actor->NotifyReachedDestination();
    actor->BehaviorDone(this);
}
