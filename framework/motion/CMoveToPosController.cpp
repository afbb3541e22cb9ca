/*
 * Fixes a unit direction at construction, then advances the locatable by speed times dt in each
 * Stuff call until a step would cover the remaining distance. Stuff returns true while moving and
 * false on arrival.
 */
#include "framework/motion/CMoveToPosController.h"

#include "framework/object/CFloatControl.h"
#include "framework/object/CLocatable.h"

#include <cmath>

CMoveToPosController::CMoveToPosController(CLocatable* controlled, const Qorv::Vector3& destination, float speed,
                                           CFloatControl* speedControl)
    : CMotionController(controlled), mDestination(destination), mfSpeed(speed), mpSpeedControl(speedControl)
{
    Qorv::Vector3 p;
    if (controlled)
        controlled->GetProvidedPos(p);
    const Qorv::Vector3 r = destination - p;
    const float length = std::sqrt(Qorv::Dot(r, r));
    // Avoids dividing by a length near zero. Starting exactly on the destination gives a zero
    // step, which counts as arrival in the first Stuff.
    mDirection = length > 0.0000001f ? r * (1.0f / length) : Qorv::Vector3::ZERO;
}

bool CMoveToPosController::Stuff(float dt)
{
    CLocatable* controlled = GetControlledOb();
    Qorv::Vector3 p;
    controlled->GetProvidedPos(p);
    const Qorv::Vector3 r = mDestination - p;
    // Stored in the member so that GetVelocity reports the same speed.
    if (mpSpeedControl)
        mfSpeed = mpSpeedControl->GetValue();
    const Qorv::Vector3 step = mDirection * (dt * mfSpeed);
    // Squared lengths spare the root: 0.3 away with a step of 0.5, 0.25 >= 0.09 means arrival.
    if (Qorv::Dot(step, step) >= Qorv::Dot(r, r))
    {
        controlled->SetControlPos(mDestination);
        mAgent.Run(controlled);
        return false;
    }
    controlled->SetControlPos(p + step);
    return true;
}
