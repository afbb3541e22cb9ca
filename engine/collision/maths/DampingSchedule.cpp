/*
 * Holds the phase logic that is independent of the value being moved. Restart picks the first
 * phase and stores the times, Plan then derives the accelerations from them, and Stretch hands out
 * time phase by phase.
 */
#include "engine/collision/maths/DampingSchedule.h"
#include "engine/core/math/Scalar.h"

// A single turn is enough only within 3 pi of zero: 1.5 pi becomes -0.5 pi, but 4 pi becomes 2 pi.
float DampingSchedule::WrapAngle(float angle)
{
    if (angle > Qorv::kPi)
        return angle - Qorv::kTwoPi;
    if (angle < -Qorv::kPi)
        return angle + Qorv::kTwoPi;
    return angle;
}

void DampingSchedule::SetAngleMode(bool angles)
{
    if (angles)
        muFlags |= kFlagAngle;
    else
        muFlags &= ~kFlagAngle;
}

bool DampingSchedule::Restart(bool moving, float cruise, float accel, float decel, float wait)
{
    if (mePhase != kDone && moving)
    {
        mePhase = kAccelerate;
        mfPhaseTime = 0.0f;
    }
    else
    {
        mfWaitTime = wait;
        // A restart while waiting keeps the time already waited.
        if (mePhase != kWait)
            mfPhaseTime = 0.0f;
        mePhase = kWait;
    }
    mfAccelTime = accel;
    mfCruiseTime = cruise;
    mfDecelTime = decel < 0.0f ? accel : decel;
    return !(mfWaitTime + mfCruiseTime + mfAccelTime + mfDecelTime <= 0.0f);
}

void DampingSchedule::Plan(float distance, float speed, float& acceleration, float& deceleration) const
{
    if (muFlags & kFlagAngle)
        distance = WrapAngle(distance);
    const float k = 0.5f;
    const float u = speed;
    // With only a wait the value stays put and lands on the target when the wait ends.
    const float span = k * mfDecelTime + k * mfAccelTime + mfCruiseTime;
    // With distance 4, speed 2, accel 1, cruise 2 and decel 1, this gives (4 - 1) / 3 = 1. The
    // phases then cover 1.5 + 2 + 0.5.
    const float cruiseSpeed = span > 0.0f ? (distance - k * mfAccelTime * u) / span : 0.0f;
    acceleration = mfAccelTime > 0.0f ? (cruiseSpeed - u) / mfAccelTime : cruiseSpeed;
    deceleration = mfDecelTime > 0.0f ? -cruiseSpeed / mfDecelTime : 0.0f;
}

// The wait ends on reaching its time, the other phases only beyond theirs.
DampingSchedule::EMotion DampingSchedule::Stretch(float dt, float& t, bool& ended)
{
    if (mePhase == kAccelerate && mfAccelTime <= 0.0f)
    {
        t = 0.0f;
        ended = true;
        return kTakeCruiseSpeed;
    }
    float length = 0.0f;
    EMotion motion = kSteady;
    switch (mePhase)
    {
        case kWait:
            length = mfWaitTime;
            break;
        case kAccelerate:
            length = mfAccelTime;
            motion = kSpeedUp;
            break;
        case kCruise:
            length = mfCruiseTime;
            break;
        default:
            length = mfDecelTime;
            motion = kSlowDown;
            break;
    }
    // At 0.2 s into a 0.25 s phase, a dt of 0.1 gives t = 0.05 and Advance passes the other 0.05
    // to the next phase.
    ended = mePhase == kWait ? mfPhaseTime + dt >= length : mfPhaseTime + dt > length;
    if (ended)
        t = length - mfPhaseTime;
    else
    {
        t = dt;
        mfPhaseTime += dt;
    }
    return motion;
}
