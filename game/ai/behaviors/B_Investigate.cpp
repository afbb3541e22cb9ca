/*
 * Turns the human's focus object into movement on each step. The kind of focus picks the way:
 * straight towards the object, or wandering around it by means of a stored point and a timer.
 * Without a human or a focus nothing is requested.
 */
#include "game/ai/behaviors/B_Investigate.h"

#include "engine/ai/ProcessParameters.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/human/CGameOidAIHuman.h"

B_Investigate::B_Investigate() : B_Base(GameAIProcess::DefaultAIProcessParameters())
{}

B_Investigate::~B_Investigate() = default;

uint32_t B_Investigate::Execute(Qorv::ProcessParameters& entry, float)
{
    CGameOidAIHuman* human = B_Flee::HumanOf(entry);
    CGameOid* focus = human ? human->GetMostInterestingObject() : nullptr;
    if (!focus)
        return 0;
    Qorv::Vector3 at;
    human->GetProvidedPos(at);
    Qorv::Vector3 target;
    focus->GetProvidedPos(target);
    const float yaw = Qorv::muGetYawFromHeadingVec(target - at);
    // In water the move is requested directly, bypassing mMover; this comes before the test of the
    // focus type, so there is no wandering there either.
    if (human->IsInWater())
    {
        human->AIDesireMove(CGameOidAI::kMovingInvestigate, yaw);
        return 0;
    }
    const EInterestingObjectType type = human->GetMostInterestingObjectType();
    if (type == kInterestDeadBody || type == kInterestFrightenedActor)
        DoWanderNearFocusObject(human, focus);
    else
        mMover.Execute(human, CGameOidAI::kMovingInvestigate, yaw);
    return 0;
}

void B_Investigate::DoWanderNearFocusObject(CGameOidAIHuman* human, CGameOid* object)
{
    Qorv::Vector3 at;
    human->GetProvidedPos(at);
    mMover.Execute(human, CGameOidAI::kMovingInvestigate, Qorv::muGetYawFromHeadingVec(mWanderPoint - at));
    const float dx = mWanderPoint.x - at.x;
    const float dz = mWanderPoint.z - at.z;
    // The point is kept while time remains and it is at least 0.5 units away (0.25 squared).
    if (!mWanderTimer.HasExpired() && dx * dx + dz * dz >= kWanderReachedSquared)
        return;
    mWanderTimer.Restart();
    Qorv::Vector3 centre;
    object->GetProvidedPos(centre);
    // x is drawn before z.
    const float x = centre.x + (kWanderSpread - Qorv::frand(2.0f * kWanderSpread));
    const float z = centre.z + (kWanderSpread - Qorv::frand(2.0f * kWanderSpread));
    mWanderPoint = Qorv::Vector3(x, centre.y, z);
}
