/*
 * Accumulates one angle and rebuilds the rotation from mStart on every step, so rounding errors do
 * not pile up in a quaternion.
 */
#include "framework/motion/CForceRotateController.h"

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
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
    mfAngle += mfRate * dt;
    // One wrap is enough while a step turns no more than a full circle: 3.1 + 0.1 = 3.2 becomes
    // about -3.083.
    if (mfAngle > Qorv::kPi)
        mfAngle -= Qorv::kTwoPi;
    else if (mfAngle < -Qorv::kPi)
        mfAngle += Qorv::kTwoPi;
    Qorv::Quat spin;
    Qorv::QuatFromAxisAngle(spin, mAxis, mfAngle);
    GetControlledOb()->SetControlRot(spin * mStart);
    return true;
}
