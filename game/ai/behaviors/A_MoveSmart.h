#pragma once
// The mover that behaviours hold to walk or run a human along a yaw or to a
// point, getting around what stops its body and keeping out of drops (and,
// for those who cannot swim, water) 4 units ahead: it passes the move on,
// holds the human for the wait time, or steers it aside for the go-around
// time: along a wall that pushes it back, on the quarter of the push nearer
// the wanted way, and 108 degrees off a drop, on a side kept 10 s so the
// human does not dither. The go-around count (the stuck factor) lives while
// go-arounds come within the stuck time of each other.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/AITimer.h"
#include "game/ai/behaviors/CSolidGroundChecker.h"
#include "game/ai/human/CGameOidAIHuman.h"

class A_MoveSmart
{
public:
    enum EMode : int32_t
    {
        kModeNormal = 0,
        kModeWaiting = 1,
        kModeGoingAround = 2,
    };
    static constexpr float kAvoidAngle = 1.884956f; // 108 degrees
    static constexpr float kProbeAhead = 4.0f;
    // Quarters of a push this close in angle to the wanted way are a head-on tie.
    static constexpr float kSideTieTolerance = 1e-3f;

    A_MoveSmart() = default;
    A_MoveSmart(float goAroundSeconds, float waitForGoAroundSeconds)
    {
        SetGoAroundTime(goAroundSeconds);
        SetWaitForGoAroundTime(waitForGoAroundSeconds);
    }
    void SetStuckTime(float seconds) { mStuckTimer.muDuration = SAITimer::SecondsToMs(seconds); }
    void SetGoAroundTime(float seconds) { mGoAroundTimer.muDuration = SAITimer::SecondsToMs(seconds); }
    void SetWaitForGoAroundTime(float seconds) { mWaitTimer.muDuration = SAITimer::SecondsToMs(seconds); }

    void Execute(CGameOidAIHuman* human, int subState, float yaw);
    void Execute(CGameOidAIHuman* human, int subState, const Qorv::Vector3& point);
    // The go-around count, back to 0 once the stuck time has passed since the last go-around.
    uint32_t GetStuckFactor();

    EMode GetMode() const { return meMode; }
    float GetGoAroundYaw() const { return mfGoAroundYaw; }
    bool GetSide() const { return mbSide; }
    const SAITimer& GetGoAroundTimer() const { return mGoAroundTimer; }
    const SAITimer& GetWaitTimer() const { return mWaitTimer; }
    const SAITimer& GetStuckTimer() const { return mStuckTimer; }
    const SAITimer& GetSideTimer() const { return mSideTimer; }
    CSolidGroundChecker& GetGroundChecker() { return mGroundChecker; }

private:
    // wantedWay: the way asked for (not a go-around's), whose probe the checker budgets.
    bool _isObstructed(const CGameOidAIHuman* human, float yaw, float& avoidYaw, bool wantedWay = true);
    void _goWaitToGoAround(float yaw);
    void _goAround(float yaw);
    void _goNormal() { meMode = kModeNormal; }

    CSolidGroundChecker mGroundChecker;
    float mfGoAroundYaw = 0.0f;
    SAITimer mGoAroundTimer{3000};
    SAITimer mSideTimer{10000};
    SAITimer mStuckTimer{1000};
    SAITimer mWaitTimer{0};
    EMode meMode = kModeNormal;
    uint32_t muGoAroundCount = 0;
    bool mbSide = true; // true turns towards decreasing yaw
    // The quarter of a wall's push slid along (true: push - pi/2), kept while
    // the body stays pressed and on a head-on push, where both are as near.
    bool mbPushSide = true;
    bool mbPressed = false;
};
