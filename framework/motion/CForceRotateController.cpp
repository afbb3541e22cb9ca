#include "framework/motion/CForceRotateController.h"

#include "engine/core/math/QuatMath.h"
#include "framework/object/CLocatable.h"

CForceRotateController::CForceRotateController(CLocatable* controlled, const Qorv::Vector3& axis,
                                               float degreesPerSecond)
    : CMotionController(controlled), mAxis(axis), mfRate(degreesPerSecond * 0.0174532905f)
{
    if (controlled)
        controlled->GetProvidedRot(mStart);
}

bool CForceRotateController::Stuff(float dt)
{
    constexpr float kPi = 3.14159274f;
    constexpr float kTwoPi = 6.28318548f;
    mfAngle += mfRate * dt;
    if (mfAngle > kPi)
        mfAngle -= kTwoPi;
    else if (mfAngle < -kPi)
        mfAngle += kTwoPi;
    Qorv::Quat spin;
    Qorv::QuatFromAxisAngle(spin, mAxis, mfAngle);
    GetControlledOb()->SetControlRot(spin * mStart);
    return true;
}
