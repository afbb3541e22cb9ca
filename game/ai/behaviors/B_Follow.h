#pragma once
// Keeps an actor beside a followed game object (see CParamBlockBehavior_Follow).
// A car's throttle rises from 0 at "Follow Distance" to 1 at "Follow
// Distance" + "Interpolate Distance". The follow ends when the followed
// object is gone or, when the block says so, when the actor is hit.
#include <cstdint>

#include "framework/object/CGameObjectListener.h"
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOid;
class CParamBlockBehavior_Follow;

class B_Follow : public B_Base, public CGameObjectListener
{
public:
    // Follows the object the block names, when it is a game actor.
    explicit B_Follow(const CParamBlockBehavior_Follow* block);
    ~B_Follow() override;
    B_Follow(const B_Follow&) = delete;
    B_Follow& operator=(const B_Follow&) = delete;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    bool CanSwitchFrom() override;
    const char* GetDebugText() const override { return "B_Follow"; }
    void OnGameObjectDestroyed(CGameObject* object) override;

    // Moves the destruction listening over to the new object (null: none).
    void SetFollowedGameOid(CGameOid* followed);
    CGameOid* GetFollowedGameOid() const { return mpFollowed; }
    bool IsMoving() const { return mbMoving; }

    // One run for the follower (an AI actor, or a car).
    void Step(CGameOid* self);
    // The throttle of a car at that distance from the follow point.
    static float CarThrottle(float distance, float followDistance, float interpolateDistance);

private:
    const CParamBlockBehavior_Follow* mpBlock;
    A_MoveSmart mMover;
    CGameOid* mpFollowed = nullptr;
    bool mbMoving = false;
};
