/*
 * Moves a three-component value towards its target while the base class does the timing. SetTarget
 * stores the goal and calls SetDamping, which plans a speed-up and slow-down rate per axis from
 * the remaining distance. Update then integrates the stretches of motion that Advance hands to its
 * callback.
 */
#include "engine/collision/maths/SinglyDampedVector.h"

namespace {

float& Axis(Qorv::Vector3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

void SinglyDampedVector::SetDamping(float cruise, float accel, float decel, float wait)
{
    // The first argument tells whether the vector is still moving. A false result means there is
    // no motion to plan, so the value jumps to the target.
    if (!Restart(mePhase != kDone && Qorv::Dot(mVelocity, mVelocity) != 0.0f, cruise, accel, decel, wait))
    {
        Snap(mTarget);
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
        Plan(Axis(mTarget, axis) - Axis(mValue, axis), Axis(mVelocity, axis), Axis(mAcceleration, axis),
             Axis(mDeceleration, axis));
}

// Unchanged means all three components exactly equal, compared before wrapping.
void SinglyDampedVector::SetTarget(const Qorv::Vector3& target)
{
    if (target == mTarget)
        return;
    mTarget = target;
    if (muFlags & kFlagAngle)
        for (int axis = 0; axis < 3; ++axis)
            Axis(mTarget, axis) = WrapAngle(Axis(mTarget, axis));
    SetDamping(mfCruiseTime, mfAccelTime, mfDecelTime, mfWaitTime);
}

void SinglyDampedVector::Snap(const Qorv::Vector3& value)
{
    // Components travel by value, so SetDamping can pass mTarget itself although SnapAxis writes
    // to it.
    SnapAxis(value.x, 0);
    SnapAxis(value.y, 1);
    SnapAxis(value.z, 2);
}

void SinglyDampedVector::SnapAxis(float value, int axis)
{
    if (axis < 0 || axis > 2)
        return;
    Axis(mValue, axis) = (muFlags & kFlagAngle) ? WrapAngle(value) : value;
    Axis(mVelocity, axis) = 0.0f;
    Axis(mTarget, axis) = value;
    mePhase = kDone;
}

bool SinglyDampedVector::Update(float dt)
{
    const bool done = Advance(dt, [this](EMotion motion, float t) {
        const Qorv::Vector3* change = nullptr; // the stretch's acceleration, none at constant speed
        // For this motion mAcceleration holds a velocity, not a rate of change.
        if (motion == kTakeCruiseSpeed)
            mVelocity = mAcceleration;
        else if (motion == kSpeedUp)
            change = &mAcceleration;
        else if (motion == kSlowDown)
            change = &mDeceleration;
        if (change)
        {
            // h is half the velocity gained over t. With velocity 2, acceleration 4 and t 0.5, h
            // is 1, the value grows by (2 + 1) * 0.5 = 1.5 and the velocity ends at 4.
            const Qorv::Vector3 h = *change * (0.5f * t);
            mValue += (mVelocity + h) * t;
            mVelocity += h * 2.0f;
        }
        else
            mValue += mVelocity * t;
    });
    if (done)
    {
        mVelocity = Qorv::Vector3();
        // Landing on the target itself drops the rounding error gathered over the steps.
        mValue = mTarget;
        return true;
    }
    if (muFlags & kFlagAngle)
        for (int axis = 0; axis < 3; ++axis)
            Axis(mValue, axis) = WrapAngle(Axis(mValue, axis));
    return false;
}
