/*
 * Steers an actor towards a point offset from the followed object, measured in that object's own
 * axes. Execute finds the actor and Step does the work, either asking it to idle or sending it on.
 * The followed object is a raw pointer, kept valid by listening for its destruction. mbMoving
 * remembers between steps whether the actor was under way, which decides the distance at which it
 * stops or sets off.
 */
#include "game/ai/behaviors/B_Follow.h"

#include <cmath>

#include "engine/ai/ProcessParameters.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "framework/object/CObjectRegistry.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Follow.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/actors/CGameOid.h"

namespace B_FollowDetail {

constexpr float kHysteresis = 0.5f; // metres beyond the follow distance before moving again
constexpr int kPhysicalStateRunning = 5;

} // namespace B_FollowDetail

B_Follow::B_Follow(const CParamBlockBehavior_Follow* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block)
{
    CNamedObject* named = block && CObjectRegistry::spCurrentManager
                              ? CObjectRegistry::spCurrentManager->GetObjectByName(block->macFollowTargetName)
                              : nullptr;
    SetFollowedGameOid(named ? static_cast<CGameOid*>(named->GetAs(&CGameOid::s_ClassInfo)) : nullptr);
}

B_Follow::~B_Follow()
{
    // Unregisters the listener, or the followed object would later call into a destroyed
    // behaviour.
    SetFollowedGameOid(nullptr);
}

void B_Follow::SetFollowedGameOid(CGameOid* followed)
{
    if (mpFollowed)
        mpFollowed->RemoveListener(this);
    mpFollowed = followed;
    if (mpFollowed && !mpFollowed->AddListener(this))
        mpFollowed = nullptr; // unheard, it could go without telling
}

void B_Follow::OnGameObjectDestroyed(CGameObject* object)
{
    // The comparison ignores notices about an object that is no longer followed. The next Step
    // sees the null and ends the follow.
    if (object == mpFollowed)
        mpFollowed = nullptr;
}

bool B_Follow::CanSwitchFrom()
{
    return !(mpBlock && mpBlock->mbDontFight);
}

uint32_t B_Follow::Execute(Qorv::ProcessParameters& entry, float)
{
    auto* agent = static_cast<GameAIAgent*>(entry.mpData);
    if (CGameOidAI* actor = agent ? agent->GetOwner() : nullptr)
        Step(actor);
    return 0;
}

float B_Follow::CarThrottle(float distance, float followDistance, float interpolateDistance)
{
    // With a follow distance of 3 and an interpolation of 4, a distance of 5 gives (5 - 3) / 4 =
    // 0.5, and 7 or more gives 1. The test on interpolateDistance keeps out a division by zero.
    // Step idles inside the follow distance, so it never asks for a negative throttle; another
    // caller passing 2 here would get -0.25.
    if (distance < followDistance + interpolateDistance && interpolateDistance > 0.0f)
        return (distance - followDistance) / interpolateDistance;
    return 1.0f;
}

void B_Follow::Step(CGameOid* self)
{
    auto* actor = static_cast<CGameOidAI*>(self->GetAs(&CGameOidAI::s_ClassInfo));
    // This must come before the positions are read, as mpBlock and mpFollowed are used unchecked
    // below.
    if (!mpBlock || (mpBlock->mbAbortWhenHit && actor && actor->GetRecentlyDamaged()) || !mpFollowed)
    {
        if (actor)
            actor->BehaviorDone(this);
        return;
    }
    Qorv::Vector3 selfPos;
    self->GetProvidedPos(selfPos);
    Qorv::Vector3 followedPos;
    mpFollowed->GetProvidedPos(followedPos);
    Qorv::Quat rot;
    mpFollowed->GetProvidedRot(rot);

    // The follower keeps to the side it is on.
    Qorv::Vector3 left;
    Qorv::QuatTransformVector(left, Qorv::Vector3(-1.0f, 0.0f, 0.0f), rot);
    // Example with no rotation: the object at the origin and the follower at x = -2 give a dot
    // product of -2, so side is negative and the point lies on the follower's side. A dot product
    // of exactly 0 takes the positive offset.
    const float side = Qorv::Dot(left, followedPos - selfPos) < 0.0f ? -mpBlock->mfSideOffset : mpBlock->mfSideOffset;
    Qorv::Vector3 offset;
    Qorv::QuatTransformVector(offset, Qorv::Vector3(side, 0.0f, mpBlock->mfForwardOffset), rot);
    const Qorv::Vector3 v = followedPos + offset - selfPos;
    const float distSquared = Qorv::Dot(v, v);
    const float follow = mpBlock->mfFollowDistance;
    const float restart = follow + B_FollowDetail::kHysteresis;

    auto* human = static_cast<CGameOidAIHuman*>(self->GetAs(&CGameOidAIHuman::s_ClassInfo));
    float yaw = muGetYawFromHeadingVec(v);
    // With a follow distance of 3, a moving actor stops below 3 and a standing one sets off only
    // from 3.5, so it does not flicker between the two at the edge. Height counts in this
    // distance.
    if (distSquared < follow * follow || (distSquared < restart * restart && !mbMoving))
    {
        if (mpBlock->mbFaceAwayWhenIdle)
        {
            // Half a turn, wrapped back into range: a yaw of 1.0 becomes 4.14, then -2.14.
            yaw += Qorv::kPi;
            if (yaw > Qorv::kPi)
                yaw -= Qorv::kTwoPi;
        }
        // A driver (a car) hears its own kind of request.
        if (human)
            human->AIDesireIdle(yaw);
        else if (actor)
            actor->AIDesireIdle();
        mbMoving = false;
        return;
    }
    if (human)
        mMover.Execute(human, 2, yaw);
    else if (actor)
    {
        const float throttle = CarThrottle(std::sqrt(distSquared), follow, mpBlock->mfInterpolateDistance);
        if (mpFollowed->GetPhysicalState() == B_FollowDetail::kPhysicalStateRunning)
            actor->AIDesireDriveFast(throttle, yaw);
        else
            actor->AIDesireDrive(throttle, yaw);
    }
    mbMoving = true;
}
