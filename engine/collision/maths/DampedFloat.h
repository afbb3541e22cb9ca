#pragma once
// A float that approaches its target on a timed schedule: an optional wait
// from rest, constant acceleration, constant speed, then constant deceleration
// that ends exactly on the target at zero speed. The speeds are planned so the
// distance comes out exactly; a new target while moving replans from the
// current speed. In angle mode values wrap into [-pi, pi] and the value turns
// the short way.
#include "engine/collision/maths/DampingSchedule.h"

class DampedFloat : public DampingSchedule
{
public:
    // Times in seconds; a negative decel takes accel's value. Restarts the
    // schedule toward the current target; times adding up to 0 or less snap.
    void SetDamping(float cruise, float accel, float decel, float wait);
    void SetTarget(float target); // restarts only when the target changes
    void Snap(float value);       // value and target become value, at rest
    bool Update(float dt);        // true once the schedule has finished (value == target then)

    float GetValue() const { return mfValue; }
    float GetTarget() const { return mfTarget; }
    float GetRate() const { return mfVelocity; }

    // Into [-pi, pi] by one turn either way.
    using DampingSchedule::WrapAngle;

private:
    float mfValue = 0.0f;
    float mfVelocity = 0.0f;
    float mfTarget = 0.0f;
    float mfAcceleration = 0.0f; // the cruise speed itself when there is no accelerating time
    float mfDeceleration = 0.0f;
};
