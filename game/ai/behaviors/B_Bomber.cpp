/*
 * Runs a human along a mesh path and asks for a bomb once the path is empty. Start sets the
 * pathfinder's position source, mesh and target; each Execute then follows the path or, with none
 * left, requests the bomb and reports done.
 */
#include "game/ai/behaviors/B_Bomber.h"

#include "engine/ai/ProcessParameters.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Bomber.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/ai/navigation/CPathfinder.h"

namespace {

constexpr float kBomberPassSquared = 25.0f;

} // namespace

B_Bomber::B_Bomber(const CParamBlockBehavior_Bomber* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mpPathfinder(new CPathfinder())
{}

B_Bomber::~B_Bomber()
{
    delete mpPathfinder;
}

void B_Bomber::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAIHuman* human = ActorAs<CGameOidAIHuman>(entry))
        _begin(*human);
}

uint32_t B_Bomber::Execute(Qorv::ProcessParameters& entry, float)
{
    if (CGameOidAIHuman* human = ActorAs<CGameOidAIHuman>(entry))
        _step(*human);
    return 0;
}

void B_Bomber::_begin(CGameOidAIHuman& human)
{
    mpPathfinder->SetClientPos(human.GetPositionReference());
    mpPathfinder->SetNavigationMesh(mpBlock ? mpBlock->mpNavigationMesh : nullptr);
    mpPathfinder->TravelTo(mpBlock ? mpBlock->mpBombTarget : nullptr);
}

void B_Bomber::_step(CGameOidAIHuman& human)
{
    if (!mpPathfinder->GetPath().empty())
    {
        float yaw = 0.0f;
        if (mpPathfinder->UpdateAndGetAngle(yaw, kBomberPassSquared, nullptr))
            mMover.Execute(&human, CGameOidAI::kMovingRun, yaw);
        // While waypoints remain the step ends here, even if no angle came back.
        return;
    }
    // Start leaves this flag set, so a restarted run still follows its path but then only reports
    // done.
    if (!IsBombRequested())
    {
        muFlags |= kFlagBombRequested;
        human.AIDesirePlaceBomb();
    }
    human.BehaviorDone(this);
}
