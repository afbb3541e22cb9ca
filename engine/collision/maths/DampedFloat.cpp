/*
 * Drives one float along the inherited schedule. SetDamping restarts and plans it, and Update lets
 * Advance cut the time step into stretches, moving the value by each.
 */
#include "engine/collision/maths/DampedFloat.h"

void DampedFloat::SetDamping(float cruise, float accel, float decel, float wait)
{
    if (!Restart(mePhase != kDone && mfVelocity != 0.0f, cruise, accel, decel, wait))
    {
        Snap(mfTarget);
        return;
    }
    Plan(mfTarget - mfValue, mfVelocity, mfAcceleration, mfDeceleration);
}

void DampedFloat::SetTarget(float target)
{
    // Wrapped before comparing, so in angle mode 1.5 pi and -0.5 pi are the same target and cause
    // no restart.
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
    const bool done = Advance(dt, [this](EMotion motion, float t) {
        switch (motion)
        {
            case kTakeCruiseSpeed:
                mfVelocity = mfAcceleration;
                break;
            case kSpeedUp:
            case kSlowDown:
            {
                // Half the speed change, giving the average speed over t: from 0 at acceleration 2
                // for 1 s, the value moves 1 and the speed becomes 2.
                const float h = 0.5f * (motion == kSpeedUp ? mfAcceleration : mfDeceleration) * t;
                mfValue += t * (mfVelocity + h);
                mfVelocity += 2.0f * h;
                break;
            }
            case kSteady:
                mfValue += mfVelocity * t;
                break;
        }
    });
    if (done)
    {
        mfVelocity = 0.0f;
        // Removes the rounding gathered over the steps.
        mfValue = mfTarget;
        return true;
    }
    if (muFlags & kFlagAngle)
        mfValue = WrapAngle(mfValue);
    return false;
}
