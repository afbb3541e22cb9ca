#pragma once
// The stroll itself, which B_Wander runs for one human. Each step, in order:
// a running chat keeps the human idle facing its partner; once 20 s have
// passed since the last reset, a free interactable within 10 m takes the
// human over; on a wander mesh it follows a path to a random waypoint; else
// it walks to points drawn within +-R of home (where it last started), now
// and then pausing 5-15 s. A chat partner offers itself through perception;
// the asked side never asks back.
//
// Times are game-clock milliseconds; draws come from the default generator.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/AITimer.h"
#include "game/ai/behaviors/A_MoveSmart.h"
#include "game/state/CGameObjectListenerHelper.h"

class CGameOidAIHuman;
class CParamBlockBehavior_Wander;
class CPathfinder;

class A_Wander
{
public:
    static constexpr float kPassSquared = 25.0f;         // a waypoint passed within 5 m counts as reached
    static constexpr float kInteractableRadius = 10.0f;   // metres
    static constexpr float kPointReachedSquared = 0.25f;  // horizontal, to a free-wander point
    static constexpr uint32_t kFreeWanderMs = 20000;      // longest walk to one point
    static constexpr uint32_t kInteractableDelayMs = 20000;
    static constexpr uint32_t kChatCooldownMs = 20000;

    // The block is not owned and must outlive the action.
    explicit A_Wander(const CParamBlockBehavior_Wander* block);
    ~A_Wander();
    A_Wander(const A_Wander&) = delete;
    A_Wander& operator=(const A_Wander&) = delete;

    // Home becomes where the human stands; the first reset also sends it to
    // the start waypoint its spawner gave it.
    void Reset(CGameOidAIHuman* human);
    void Execute(CGameOidAIHuman* human);
    // A chat offered by other; asked is set when the offer answers one of
    // self's. True when the chat starts (both sides agreed).
    bool HumanInteract(CGameOidAIHuman* self, CGameOidAIHuman* other, bool asked);

    const Qorv::Vector3& GetHome() const { return mHome; }
    const Qorv::Vector3& GetFreeWanderPoint() const { return mFreeWanderPoint; }
    float GetLastFreeWanderYaw() const { return mfLastFreeWanderYaw; }
    CGameOidAIHuman* GetChatPartner() const { return mChatPartner.GetPointer(); }
    bool IsChatting() const { return !mChatTimer.HasExpired() && mChatPartner.GetPointer(); }
    const SAITimer& GetPauseTimer() const { return mPauseTimer; }
    const SAITimer& GetChatTimer() const { return mChatTimer; }
    const SAITimer& GetChatCooldownTimer() const { return mChatCooldownTimer; }
    const CPathfinder* GetPathfinder() const { return mpPathfinder; }
    bool IsStarted() const { return mbStarted; }

private:
    bool _chat(CGameOidAIHuman* human);
    bool _interact(CGameOidAIHuman* human);
    bool _followPath(CGameOidAIHuman* human);
    void _freeWander(CGameOidAIHuman* human);
    void _drawFreeWanderPoint();
    int _moveSubState(const CGameOidAIHuman* human) const;

    const CParamBlockBehavior_Wander* mpBlock;
    A_MoveSmart mMover;
    Qorv::Vector3 mHome{0.0f, 0.0f, 0.0f};
    SAITimer mPauseTimer{0};
    SAITimer mFreeWanderTimer{kFreeWanderMs};
    SAITimer mInteractableTimer{kInteractableDelayMs};
    SAITimer mChatTimer{0};
    SAITimer mChatCooldownTimer{kChatCooldownMs};
    CPathfinder* mpPathfinder; // owned
    Qorv::Vector3 mFreeWanderPoint{0.0f, 0.0f, 0.0f};
    float mfLastFreeWanderYaw = 0.0f; // radians
    CGameObjectListenerHelper<CGameOidAIHuman> mChatPartner;
    bool mbStarted = false;
};
