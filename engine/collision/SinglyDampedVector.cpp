/*
 * Moves three axes toward a target in step, through one phase and one phase clock that they share.
 * SetDamping restarts that schedule and plans a separate acceleration and deceleration per axis,
 * so axes with different distances arrive together. SetTarget runs it again with the stored times,
 * and Update spends each time step on the phases until the value rests on the target. Snap skips
 * the schedule.
 */
#include "engine/collision/SinglyDampedVector.h"

#include "engine/collision/DampedFloat.h"

namespace {

float& Axis(Qorv::Vector3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

void Wrap(Qorv::Vector3& v)
{
    v.x = DampedFloat::WrapAngle(v.x);
    v.y = DampedFloat::WrapAngle(v.y);
    v.z = DampedFloat::WrapAngle(v.z);
}

} // namespace

void SinglyDampedVector::SetAngleMode(bool angles)
{
    if (angles)
        muFlags |= kFlagAngle;
    else
        muFlags &= ~kFlagAngle;
}

void SinglyDampedVector::SetDamping(float cruise, float accel, float decel, float wait)
{
    // A moving value goes straight to accelerating and keeps its old wait time, as a new wait
    // would stop it dead. From rest the wait runs first.
    if (mePhase != kDone && Qorv::Dot(mVelocity, mVelocity) != 0.0f)
    {
        mePhase = kAccelerate;
        mfPhaseTime = 0.0f;
    }
    else
    {
        mfWaitTime = wait;
        // A restart during the wait keeps the time already waited, so frequent target changes
        // can't postpone the start.
        if (mePhase != kWait)
            mfPhaseTime = 0.0f;
        mePhase = kWait;
    }
    mfAccelTime = accel;
    mfCruiseTime = cruise;
    mfDecelTime = decel < 0.0f ? accel : decel;
    if (mfWaitTime + mfCruiseTime + mfAccelTime + mfDecelTime <= 0.0f)
    {
        Snap(mTarget);
        return;
    }
    // Solves for the cruise speed that covers the distance. From rest with distance 6, accel 1,
    // cruise 2 and decel 1, span is 3 and the speed 2: the phases cover 1 + 4 + 1.
    const float k = 0.5f;
    const float span = k * mfDecelTime + k * mfAccelTime + mfCruiseTime;
    for (int axis = 0; axis < 3; ++axis)
    {
        float distance = Axis(mTarget, axis) - Axis(mValue, axis);
        if (muFlags & kFlagAngle)
            distance = DampedFloat::WrapAngle(distance);
        const float u = Axis(mVelocity, axis);
        // With only a wait the value stays put and lands on the target when the wait ends.
        const float cruiseSpeed = span > 0.0f ? (distance - k * mfAccelTime * u) / span : 0.0f;
        Axis(mAcceleration, axis) = mfAccelTime > 0.0f ? (cruiseSpeed - u) / mfAccelTime : cruiseSpeed;
        Axis(mDeceleration, axis) = mfDecelTime > 0.0f ? -cruiseSpeed / mfDecelTime : 0.0f;
    }
}

// Unchanged means all three components exactly equal, compared before wrapping.
void SinglyDampedVector::SetTarget(const Qorv::Vector3& target)
{
    if (target == mTarget)
        return;
    mTarget = target;
    if (muFlags & kFlagAngle)
        Wrap(mTarget);
    SetDamping(mfCruiseTime, mfAccelTime, mfDecelTime, mfWaitTime);
}

void SinglyDampedVector::Snap(const Qorv::Vector3& value)
{
    SnapAxis(value.x, 0);
    SnapAxis(value.y, 1);
    SnapAxis(value.z, 2);
}

void SinglyDampedVector::SnapAxis(float value, int axis)
{
    if (axis < 0 || axis > 2)
        return;
    Axis(mValue, axis) = (muFlags & kFlagAngle) ? DampedFloat::WrapAngle(value) : value;
    Axis(mVelocity, axis) = 0.0f;
    Axis(mTarget, axis) = value;
    // The phase belongs to all axes, so snapping one ends the schedule for the others too; the
    // next Update puts them on their targets.
    mePhase = kDone;
}

bool SinglyDampedVector::Update(float dt)
{
    // Each pass handles one phase. With 0.1 s of wait left and a dt of 0.3, the first pass uses
    // 0.1 and the second accelerates for 0.2.
    for (;;)
    {
        float t = dt;
        bool ended = false;
        const Qorv::Vector3* change = nullptr; // the phase's acceleration, none at constant speed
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
                break;
            case kAccelerate:
                if (mfAccelTime <= 0.0f)
                {
                    // Without accelerating time the planned acceleration holds the cruise speed
                    // itself, so it is taken over at once and no time is used.
                    mVelocity = mAcceleration;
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
                change = &mAcceleration;
                break;
            case kCruise:
                if (mfPhaseTime + dt > mfCruiseTime)
                {
                    t = mfCruiseTime - mfPhaseTime;
                    ended = true;
                }
                else
                    mfPhaseTime += dt;
                break;
            case kDecelerate:
                if (mfPhaseTime + dt > mfDecelTime)
                {
                    t = mfDecelTime - mfPhaseTime;
                    ended = true;
                }
                else
                    mfPhaseTime += dt;
                change = &mDeceleration;
                break;
            default:
                // Landing on the target exactly removes the rounding left by the steps.
                mVelocity = Qorv::Vector3();
                mValue = mTarget;
                return true;
        }
        if (change)
        {
            // h is half the speed change over t, so the value moves at the stretch's average
            // speed. This is exact for constant acceleration, whatever the step size.
            const Qorv::Vector3 h = *change * (0.5f * t);
            mValue += (mVelocity + h) * t;
            mVelocity += h * 2.0f;
        }
        else
            mValue += mVelocity * t;
        if (!ended)
            break;
        mePhase = static_cast<EPhase>(mePhase + 1);
        mfPhaseTime = 0.0f;
        dt -= t;
    }
    if (muFlags & kFlagAngle)
        Wrap(mValue);
    return false;
}
