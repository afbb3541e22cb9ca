/*
 * Follows a pathfinder's route: Begin asks for the path, each Step turns the current waypoint into
 * a yaw and a movement request, and End takes back the autopilot permission. The route's state
 * lives in the pathfinder, which this behaviour owns. Running out of waypoints is the one sign of
 * arrival, so a failed search ends in the same way.
 */
#include "game/ai/behaviors/B_Travel.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Travel.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/ai/navigation/CPathfinder.h"

namespace B_TravelDetail {

CGameOidAI* owner(Qorv::ProcessParameters& entry)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    return agent ? agent->GetOwner() : nullptr;
}

} // namespace B_TravelDetail

B_Travel::B_Travel(const CParamBlockBehavior_Travel* block)
    : B_Travel(block ? block->mpNavigationMesh : nullptr, block ? block->mpNavigationTarget : nullptr,
               block && block->mbRun, block && block->mbAbortForHostile)
{
    // The delegated constructor sets mpBlock to null, so the block can be stored only after it has
    // run.
    mpBlock = block;
}

B_Travel::B_Travel(const CNavigationMesh* mesh, const CWaypoint* target, bool run, bool abortForHostile)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()),
      mpBlock(nullptr),
      mpPathfinder(new CPathfinder()),
      mpTarget(target),
      mbAbortForHostile(abortForHostile),
      mbRun(run)
{
    if (mpPathfinder)
        mpPathfinder->SetNavigationMesh(mesh);
}

B_Travel::~B_Travel()
{
    // Copying is deleted in the class, so there is just one owner to free the pathfinder.
    delete mpPathfinder;
}

uint32_t B_Travel::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAI* actor = B_TravelDetail::owner(entry))
        Step(actor);
    return 0;
}

void B_Travel::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAI* actor = B_TravelDetail::owner(entry))
        Begin(actor);
}

void B_Travel::Stop(Qorv::ProcessParameters& entry)
{
    if (CGameOidAI* actor = B_TravelDetail::owner(entry))
        End(actor);
}

// The path is requested at every start, so a travel that was interrupted does not resume its old
// route.
void B_Travel::Begin(CGameOidAI* actor)
{
    if (mpPathfinder)
    {
        mpPathfinder->SetClientPos(actor->GetPositionReference());
        mpPathfinder->TravelTo(mpTarget);
    }
    // Only a car's autopilot takes it.
    actor->AllowAutopilot(true);
}

void B_Travel::End(CGameOidAI* actor)
{
    actor->AllowAutopilot(false);
}

void B_Travel::Step(CGameOidAI* actor)
{
    auto* human = static_cast<CGameOidAIHuman*>(actor->GetAs(&CGameOidAIHuman::s_ClassInfo));
    // The order matters: arrival is announced and the animation requested before the behaviour
    // reports itself done, and the block's next behaviour is asked for last, after that report.
    if (!mpPathfinder || !mpPathfinder->GetCurrentWaypoint())
    {
        actor->NotifyReachedDestination();
        if (mpBlock && mpBlock->mbPlaySpecialAnimAtDestination && human)
            human->AIDesireSpecialAnim(mpBlock->mfSpecialAnimationDuration, false);
        actor->BehaviorDone(this);
        if (mpBlock && mpBlock->mpNextBehavior)
            actor->GotoCustomBehaviorParams(mpBlock->mpNextBehavior);
        return;
    }
    // Without a block only the 1.05-unit test reaches a waypoint.
    const float passSquared = mpBlock ? mpBlock->mfWaypointDistanceThreshold : 0.0f;
    float yaw = 0.0f;
    // No heading means no request in this step; the behaviour goes on, and the waypoint test above
    // decides at the next one.
    if (!mpPathfinder->UpdateAndGetAngle(yaw, passSquared, nullptr))
        return;
    // A driver (a car) hears its own kind of request.
    if (human)
        mMover.Execute(human, mbRun ? 2 : 0, yaw);
    else if (mbRun)
        actor->AIDesireDriveFast(1.0f, yaw);
    else
        actor->AIDesireDrive(1.0f, yaw);
}
