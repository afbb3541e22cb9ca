#pragma once
// A vector that approaches its target on one timed schedule shared by its
// axes, each axis covering its own distance (see DampedFloat).
#include "engine/collision/maths/DampingSchedule.h"
#include "engine/core/math/Vector3.h"

class SinglyDampedVector : public DampingSchedule
{
public:
    void SetDamping(float cruise, float accel, float decel, float wait);
    void SetTarget(const Qorv::Vector3& target); // restarts only when the target changes
    void Snap(const Qorv::Vector3& value);
    void SnapAxis(float value, int axis);
    bool Update(float dt);

    const Qorv::Vector3& GetValue() const { return mValue; }
    const Qorv::Vector3& GetTarget() const { return mTarget; }
    const Qorv::Vector3& GetRate() const { return mVelocity; }

private:
    Qorv::Vector3 mValue;
    Qorv::Vector3 mVelocity;
    Qorv::Vector3 mTarget;
    Qorv::Vector3 mAcceleration;
    Qorv::Vector3 mDeceleration;
};
