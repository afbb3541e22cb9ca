#pragma once
// A vector that approaches its target on one timed schedule shared by its
// axes, each axis covering its own distance (see DampedFloat).
#include <cstdint>

#include "engine/core/math/Vector3.h"

class SinglyDampedVector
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

    void SetDamping(float cruise, float accel, float decel, float wait);
    void SetTarget(const Qorv::Vector3& target); // restarts only when the target changes
    void Snap(const Qorv::Vector3& value);
    void SnapAxis(float value, int axis);
    bool Update(float dt);
    bool IsDone() const { return mePhase == kDone; }
    void SetAngleMode(bool angles);

    const Qorv::Vector3& GetValue() const { return mValue; }
    const Qorv::Vector3& GetTarget() const { return mTarget; }
    const Qorv::Vector3& GetRate() const { return mVelocity; }
    EPhase GetPhase() const { return mePhase; }

private:
    Qorv::Vector3 mValue;
    Qorv::Vector3 mVelocity;
    EPhase mePhase = kDone;
    float mfPhaseTime = 0.0f;
    float mfAccelTime = 0.25f;
    float mfDecelTime = 0.25f;
    float mfCruiseTime = 0.0f;
    float mfWaitTime = 0.0f;
    Qorv::Vector3 mTarget;
    uint32_t muFlags = 0;
    Qorv::Vector3 mAcceleration;
    Qorv::Vector3 mDeceleration;
};
