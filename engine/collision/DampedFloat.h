#pragma once
// A float that approaches its target through timed phases: hold the current
// rate, accelerate, cruise, decelerate to rest on the target. The cruise rate
// is planned so that the four phases end exactly on the target.
class DampedFloat
{
public:
    enum EPhase
    {
        kHold = 0,
        kAccelerate = 1,
        kCruise = 2,
        kDecelerate = 3,
        kDone = 4
    };

    // Times in seconds; a negative decel takes accel's value. Replans from the
    // current value and rate; times adding up to 0 or less snap to the target.
    void SetDamping(float cruise, float accel, float decel, float hold);
    void SetTarget(float target); // replans when the target changes
    void Snap(float value);       // value and target become value, at rest
    bool Update(float dt);        // true once the target is reached (value == target then)

    float GetValue() const { return mfValue; }
    float GetTarget() const { return mfTarget; }
    float GetRate() const { return mfRate; }
    EPhase GetPhase() const { return mePhase; }

    float mfValue = 0.0f; // first field: callers read it directly
    float mfTarget = 0.0f;

private:
    void _plan();
    float _phaseLength(EPhase phase) const;
    float _rateAt(EPhase phase, float time) const;

    float mfRate = 0.0f;
    float mfStartRate = 0.0f;
    float mfCruiseRate = 0.0f;
    float mfHold = 0.0f;
    float mfAccel = 0.0f;
    float mfCruise = 0.0f;
    float mfDecel = 0.0f;
    float mfPhaseTime = 0.0f;
    EPhase mePhase = kDone;
};
