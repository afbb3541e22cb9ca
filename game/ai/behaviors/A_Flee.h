#pragma once
// The decisions of a frightened human, shared by the flight behaviour and the
// debug behaviour: a surprise towards the scare at each fresh start, then a
// run away from it. A human beyond its leash distance cowers, and keeps
// cowering 6 s after it comes back inside; one that keeps getting stuck may
// cower too (one chance roll per 2 s). Leaving a cower plays the look-around
// once before the run goes on.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/AITimer.h"
#include "game/ai/behaviors/A_MoveSmart.h"

class CGameOidAIHuman;

class A_Flee
{
public:
    static constexpr uint32_t kCowerMs = 6000;
    static constexpr uint32_t kCowerRollMs = 2000;

    A_Flee() : mbWasCowering(false), mbSurprisePending(false) {}
    // The next step opens with a surprise.
    void Reset() { mbSurprisePending = true; }
    // One step of flight from the point.
    void Execute(CGameOidAIHuman* human, const Qorv::Vector3& from);

    const SAITimer& GetCowerTimer() const { return mCowerTimer; }
    const SAITimer& GetCowerRollTimer() const { return mCowerRollTimer; }
    A_MoveSmart& GetMover() { return mMover; }
    bool WasCowering() const { return mbWasCowering; }

private:
    A_MoveSmart mMover;
    SAITimer mCowerTimer{kCowerMs};
    SAITimer mCowerRollTimer{kCowerRollMs};
    bool mbWasCowering : 1;
    bool mbSurprisePending : 1;
};
