#pragma once
// A float that approaches its target on a timed schedule: an optional wait
// from rest, constant acceleration, constant speed, then constant deceleration
// that ends exactly on the target at zero speed. The speeds are planned so the
// distance comes out exactly; a new target while moving replans from the
// current speed. In angle mode values wrap into [-pi, pi] and the value turns
// the short way.
#include <cstdint>

class DampedFloat
{
public:
    enum EPhase
    {
        kWait = 0,
        kAccelerate = 1,
        kCruise = 2,
        kDecelerate = 3,
        kDone = 4
    };

    static constexpr uint32_t kFlagAngle = 1;

    // Times in seconds; a negative decel takes accel's value. Restarts the
    // schedule toward the current target; times adding up to 0 or less snap.
    void SetDamping(float cruise, float accel, float decel, float wait);
    void SetTarget(float target); // restarts only when the target changes
    void Snap(float value);       // value and target become value, at rest
    bool Update(float dt);        // true once the schedule has finished (value == target then)
    bool IsDone() const { return mePhase == kDone; }
    void SetAngleMode(bool angles);

    float GetValue() const { return mfValue; }
    float GetTarget() const { return mfTarget; }
    float GetRate() const { return mfVelocity; }
    EPhase GetPhase() const { return mePhase; }

    // Into [-pi, pi] by one turn either way.
    static float WrapAngle(float angle);

private:
    float mfValue = 0.0f;
    float mfVelocity = 0.0f;
    EPhase mePhase = kDone;
    float mfPhaseTime = 0.0f;
    float mfAccelTime = 0.25f;
    float mfDecelTime = 0.25f;
    float mfCruiseTime = 0.0f;
    float mfWaitTime = 0.0f;
    float mfTarget = 0.0f;
    uint32_t muFlags = 0;
    float mfAcceleration = 0.0f; // the cruise speed itself when there is no accelerating time
    float mfDeceleration = 0.0f;
};
