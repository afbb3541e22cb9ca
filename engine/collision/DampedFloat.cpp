#include "engine/collision/DampedFloat.h"

#include <algorithm>

void DampedFloat::SetDamping(float cruise, float accel, float decel, float hold)
{
    mfCruise = cruise;
    mfAccel = accel;
    mfDecel = decel < 0.0f ? accel : decel;
    mfHold = hold;
    _plan();
}

void DampedFloat::SetTarget(float target)
{
    if (target == mfTarget)
        return;
    mfTarget = target;
    _plan();
}

void DampedFloat::Snap(float value)
{
    mfValue = mfTarget = value;
    mfRate = 0.0f;
    mePhase = kDone;
}

// The distance covered is rate x hold, the mean of the start and cruise rates x
// accel, cruise rate x cruise, and half the cruise rate x decel; solve for the
// cruise rate. With no accelerating, cruising or decelerating time the hold
// simply ends on the target.
void DampedFloat::_plan()
{
    if (mfHold + mfAccel + mfCruise + mfDecel <= 0.0f)
    {
        Snap(mfTarget);
        return;
    }
    mfStartRate = mfRate;
    const float distance = mfTarget - mfValue - mfStartRate * (mfHold + 0.5f * mfAccel);
    const float span = 0.5f * mfAccel + mfCruise + 0.5f * mfDecel;
    mfCruiseRate = span > 0.0f ? distance / span : 0.0f;
    mePhase = kHold;
    mfPhaseTime = 0.0f;
}

float DampedFloat::_phaseLength(EPhase phase) const
{
    switch (phase)
    {
        case kHold:
            return mfHold;
        case kAccelerate:
            return mfAccel;
        case kCruise:
            return mfCruise;
        case kDecelerate:
            return mfDecel;
        default:
            return 0.0f;
    }
}

float DampedFloat::_rateAt(EPhase phase, float time) const
{
    switch (phase)
    {
        case kHold:
            return mfStartRate;
        case kAccelerate:
            return mfStartRate + (mfCruiseRate - mfStartRate) * (time / mfAccel);
        case kCruise:
            return mfCruiseRate;
        case kDecelerate:
            return mfCruiseRate * (1.0f - time / mfDecel);
        default:
            return 0.0f;
    }
}

bool DampedFloat::Update(float dt)
{
    float remaining = std::max(dt, 0.0f);
    while (mePhase != kDone)
    {
        const float left = _phaseLength(mePhase) - mfPhaseTime;
        if (left <= 0.0f)
        {
            mePhase = static_cast<EPhase>(mePhase + 1);
            mfPhaseTime = 0.0f;
            continue;
        }
        if (remaining <= 0.0f)
            break;
        const float step = std::min(remaining, left);
        const float startRate = _rateAt(mePhase, mfPhaseTime);
        mfPhaseTime += step;
        mfRate = _rateAt(mePhase, mfPhaseTime);
        mfValue += 0.5f * (startRate + mfRate) * step;
        remaining -= step;
    }
    if (mePhase != kDone)
        return false;
    mfValue = mfTarget;
    mfRate = 0.0f;
    return true;
}
