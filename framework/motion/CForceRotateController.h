#pragma once
// Spins a locatable about an axis at a constant rate, starting from its
// rotation at construction. Runs until killed.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/motion/CMotionController.h"

class CForceRotateController : public CMotionController
{
public:
    // axis of unit length; rate in degrees per second.
    CForceRotateController(CLocatable* controlled, const Qorv::Vector3& axis, float degreesPerSecond);

    bool DoesControlPos() const override { return false; }
    bool DoesControlRot() const override { return true; }
    bool Stuff(float dt) override;

    float GetAngle() const { return mfAngle; } // radians, -pi..pi

private:
    Qorv::Quat mStart;
    Qorv::Vector3 mAxis;
    float mfAngle = 0.0f;
    float mfRate; // radians per second
};
