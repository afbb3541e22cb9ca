/*
 * Plans a timed move once and then plays it back. SetDamping picks the starting phase and solves
 * for the cruise speed and the two accelerations; Update steps through the phases in enum order,
 * integrating value and speed, until it puts the value on the target. SetTarget goes through
 * SetDamping with the stored times, so a new target is planned afresh from the current value and
 * speed.
 */
#include "engine/collision/DampedFloat.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

} // namespace

float DampedFloat::WrapAngle(float angle)
{
    // One turn is enough for the difference of two wrapped angles, which is at most 2 pi either
    // way. An angle of 4 becomes about -2.28.
    if (angle > kPi)
        return angle - kTwoPi;
    if (angle < -kPi)
        return angle + kTwoPi;
    return angle;
}

void DampedFloat::SetAngleMode(bool angles)
{
    if (angles)
        muFlags |= kFlagAngle;
    else
        muFlags &= ~kFlagAngle;
}

// The distance covered is (u + vc) / 2 x accel + vc x cruise + vc / 2 x decel
// from the current speed u; solve it for the cruise speed vc. The wait is not
// counted: it only ever runs from rest.
void DampedFloat::SetDamping(float cruise, float accel, float decel, float wait)
{
    // A moving value skips the wait and keeps its speed, leaving the stored wait time as it was.
    // At rest the wait applies, and time already waited still counts if a wait was running.
    if (mePhase != kDone && mfVelocity != 0.0f)
    {
        mePhase = kAccelerate;
        mfPhaseTime = 0.0f;
    }
    else
    {
        mfWaitTime = wait;
        if (mePhase != kWait)
            mfPhaseTime = 0.0f;
        mePhase = kWait;
    }
    mfAccelTime = accel;
    mfCruiseTime = cruise;
    mfDecelTime = decel < 0.0f ? accel : decel;
    if (mfWaitTime + mfCruiseTime + mfAccelTime + mfDecelTime <= 0.0f)
    {
        Snap(mfTarget);
        return;
    }
    float distance = mfTarget - mfValue;
    // Going from 3 to -3 then covers about 0.28 forwards instead of 6 backwards.
    if (muFlags & kFlagAngle)
        distance = WrapAngle(distance);
    const float k = 0.5f;
    const float u = mfVelocity;
    // With only a wait the value stays put and lands on the target when the wait ends.
    const float span = k * mfDecelTime + k * mfAccelTime + mfCruiseTime;
    // From rest, with 1 s in each moving phase and a distance of 10, span is 2 and the cruise
    // speed 5, covering 2.5 + 5 + 2.5.
    const float cruiseSpeed = span > 0.0f ? (distance - k * mfAccelTime * u) / span : 0.0f;
    mfAcceleration = mfAccelTime > 0.0f ? (cruiseSpeed - u) / mfAccelTime : cruiseSpeed;
    mfDeceleration = mfDecelTime > 0.0f ? -cruiseSpeed / mfDecelTime : 0.0f;
}

void DampedFloat::SetTarget(float target)
{
    if (muFlags & kFlagAngle)
        target = WrapAngle(target);
    if (target == mfTarget)
        return;
    mfTarget = target;
    SetDamping(mfCruiseTime, mfAccelTime, mfDecelTime, mfWaitTime);
}

void DampedFloat::Snap(float value)
{
    mfValue = mfTarget = value;
    mfVelocity = 0.0f;
    mePhase = kDone;
}

bool DampedFloat::Update(float dt)
{
    // Runs once per phase touched, so time left over when a phase ends is spent in the next. With
    // 0.04 s of acceleration left, a dt of 0.1 gives cruising the other 0.06.
    for (;;)
    {
        float t = dt;
        bool ended = false;
        switch (mePhase)
        {
            case kWait:
                if (mfPhaseTime + dt >= mfWaitTime)
                {
                    t = mfWaitTime - mfPhaseTime;
                    ended = true;
                }
                else
                    mfPhaseTime += dt;
                mfValue += mfVelocity * t;
                break;
            case kAccelerate:
                if (mfAccelTime <= 0.0f)
                {
                    mfVelocity = mfAcceleration;
                    t = 0.0f;
                    ended = true;
                    break;
                }
                if (mfPhaseTime + dt > mfAccelTime)
                {
                    t = mfAccelTime - mfPhaseTime;
                    ended = true;
                }
                else
                    mfPhaseTime += dt;
                {
                    // h is half the speed gained in t, so the value moves at the average speed and
                    // the step is exact for constant acceleration.
                    const float h = 0.5f * mfAcceleration * t;
                    mfValue += t * (mfVelocity + h);
                    mfVelocity += 2.0f * h;
                }
                break;
            case kCruise:
                if (mfPhaseTime + dt > mfCruiseTime)
                {
                    t = mfCruiseTime - mfPhaseTime;
                    ended = true;
                }
                else
                    mfPhaseTime += dt;
                mfValue += mfVelocity * t;
                break;
            case kDecelerate:
                if (mfPhaseTime + dt > mfDecelTime)
                {
                    t = mfDecelTime - mfPhaseTime;
                    ended = true;
                }
                else
                    mfPhaseTime += dt;
                {
                    const float h = 0.5f * mfDeceleration * t;
                    mfValue += t * (mfVelocity + h);
                    mfVelocity += 2.0f * h;
                }
                break;
            default:
                // Clears the rounding error built up by the phases, so the value equals the target
                // exactly.
                mfVelocity = 0.0f;
                mfValue = mfTarget;
                return true;
        }
        if (!ended)
            break;
        mePhase = static_cast<EPhase>(mePhase + 1);
        mfPhaseTime = 0.0f;
        dt -= t;
    }
    if (muFlags & kFlagAngle)
        mfValue = WrapAngle(mfValue);
    return false;
}
