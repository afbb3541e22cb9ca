/*
 * Fills a human's idle time with the first of four pastimes that takes the step: a chat, a nearby
 * interactable, a path over the navigation mesh, or free wandering about a home point. Reset
 * belongs before the first Execute, since it sets the home point and hands the mesh to the
 * pathfinder. Chats are arranged from outside the step by HumanInteract, which sets the partner
 * and the timer that _chat then reads.
 */
#include "game/ai/behaviors/A_Wander.h"

#include <cassert>

#include "engine/core/math/Random.h"
#include "game/ai/AIAiming.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/ai/navigation/CPathfinder.h"
#include "platform/Log.h"

namespace A_WanderDetail {

float squaredDistance(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const Qorv::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Level data may give a chat a negative length: it then lasts no time at all.
uint32_t secondsToMs(float seconds)
{
    return seconds > 0.0f ? SAITimer::SecondsToMs(seconds) : 0u;
}

} // namespace A_WanderDetail

A_Wander::A_Wander(const CParamBlockBehavior_Wander* block) : mpBlock(block), mpPathfinder(new CPathfinder())
{
    assert(block);
}

A_Wander::~A_Wander()
{
    delete mpPathfinder;
}

void A_Wander::Reset(CGameOidAIHuman* human)
{
    mHome = human->GetPositionReference();
    mpPathfinder->SetClientPos(human->GetPositionReference());
    mpPathfinder->SetNavigationMesh(human->GetWanderNavigationMesh());
    // Only the first Reset forces the start waypoint; later ones do not send the human back to it.
    if (!mbStarted && human->GetStartWaypoint())
        mpPathfinder->ForceTravelTo(human->GetStartWaypoint());
    mbStarted = true;
    mInteractableTimer.Restart();
}

void A_Wander::Execute(CGameOidAIHuman* human)
{
    if (_chat(human) || _interact(human) || _followPath(human))
        return;
    _freeWander(human);
}

bool A_Wander::_chat(CGameOidAIHuman* human)
{
    CGameOidAIHuman* partner = mChatPartner.GetPointer();
    // A partner alone is no chat: HumanInteract remembers one even when it refuses, so the timer
    // decides.
    if (mChatTimer.HasExpired() || !partner)
        return false;
    human->AIDesireIdle(GetYawToTarget(partner->GetPositionReference(), human));
    return true;
}

bool A_Wander::_interact(CGameOidAIHuman* human)
{
    // Not restarted: past the first 20 s every step looks until one is free.
    if (!mInteractableTimer.HasExpired())
        return false;
    CInteractable* spot = human->FindNearbyFreeInteractable(kInteractableRadius, true);
    // If Interact refuses the spot, the step falls through to the path.
    return spot && human->Interact(spot);
}

bool A_Wander::_followPath(CGameOidAIHuman* human)
{
    if (!mpPathfinder->GetCurrentWaypoint())
        mpPathfinder->TravelToRandomWaypoint();
    if (!mpPathfinder->GetCurrentWaypoint())
        return false;
    float yaw = 0.0f;
    if (mpPathfinder->UpdateAndGetAngle(yaw, kPassSquared, nullptr))
        mMover.Execute(human, _moveSubState(human), yaw);
    // The path keeps the step even when no angle came back, so free wandering cannot cut in while
    // a waypoint is set.
    return true;
}

void A_Wander::_freeWander(CGameOidAIHuman* human)
{
    if (!mPauseTimer.HasExpired())
    {
        human->AIDesireIdle();
        return;
    }
    const Qorv::Vector3& at = human->GetPositionReference();
    mfLastFreeWanderYaw = GetYawToTarget(mFreeWanderPoint, human);
    mMover.Execute(human, _moveSubState(human), mfLastFreeWanderYaw);
    const float dx = mFreeWanderPoint.x - at.x;
    const float dz = mFreeWanderPoint.z - at.z;
    // The distance is taken on the ground, as the point has the height of home and not of the
    // terrain. A new point is drawn after the move, so it steers from the next step on.
    if (mFreeWanderTimer.HasExpired() || dx * dx + dz * dz < kPointReachedSquared)
        _drawFreeWanderPoint();
}

void A_Wander::_drawFreeWanderPoint()
{
    mFreeWanderTimer.Restart();
    const float radius = mpBlock->mfWanderRadius;
    // With home at 100, a radius of 10 and a draw of 4, x becomes 106. Each axis is drawn alone,
    // so points fill a square and its corners lie beyond the radius.
    const float x = mHome.x + (radius - Qorv::frand(2.0f * radius));
    const float z = mHome.z + (radius - Qorv::frand(2.0f * radius));
    mFreeWanderPoint = Qorv::Vector3(x, mHome.y, z);
    // The chance is that of walking on: at 0.7 a roll of 0.8 pauses, and a second draw of 3 makes
    // the pause 8 s.
    if (Qorv::frand(1.0f) > mpBlock->mfWanderChance)
    {
        mPauseTimer.muDuration = SAITimer::SecondsToMs(5.0f + Qorv::frand(10.0f));
        mPauseTimer.Restart();
    }
}

int A_Wander::_moveSubState(const CGameOidAIHuman* human) const
{
    return mpBlock->mbRun || human->IsCarIncoming() ? CGameOidAI::kMovingRun : CGameOidAI::kMovingWalk;
}

// Both sides must agree. The asker passes its own tests first, then calls the other with asked
// set, which keeps the other from asking back. Each side draws its own length, so one may leave
// the chat earlier.
bool A_Wander::HumanInteract(CGameOidAIHuman* self, CGameOidAIHuman* other, bool asked)
{
    using A_WanderDetail::squaredDistance;
    if (!other || other == self)
        return false;
    if (CGameOidAIHuman* partner = mChatPartner.GetPointer())
    {
        // Someone already remembered is refused before any roll, so repeated meetings do not keep
        // rolling the chance.
        if (partner == other)
            return false;
        const Qorv::Vector3& at = self->GetPositionReference();
        if (squaredDistance(partner->GetPositionReference(), at) <
            squaredDistance(other->GetPositionReference(), at))
            return false;
    }
    // Remembered even when no chat follows.
    mChatPartner.SetPointer(other);
    if (!mChatCooldownTimer.HasExpired() || !(Qorv::frand(1.0f) < mpBlock->mfHumanInteractChance))
        return false;
    if (!asked && !other->HumanInteract(self, true))
        return false;
    const float spread = mpBlock->mfHumanInteractMaxTime - mpBlock->mfHumanInteractMinTime;
    // With times of 4 and 10 the spread is 6, and a draw of 2 gives 6000 ms.
    mChatTimer.muDuration = A_WanderDetail::secondsToMs(mpBlock->mfHumanInteractMinTime + Qorv::frand(spread));
    mChatTimer.Restart();
    mChatCooldownTimer.Restart();
    // Told once, by the side that asked.
    if (!asked)
        Qorv::Log::Debug("AIHuman", "%s chats with %s", self->GetName(), other->GetName());
    return true;
}
