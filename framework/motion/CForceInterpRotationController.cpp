/*
 * Blends from the rotation read at construction to a fixed goal. Elapsed time sets a target share,
 * mEased follows it, and the eased value, not the clock, picks the blend and decides the end.
 */
#include "framework/motion/CForceInterpRotationController.h"

#include "engine/core/math/QuatMath.h"
#include "framework/motion/MotionHelpers.h"
#include "framework/object/CLocatable.h"

CForceInterpRotationController::CForceInterpRotationController(CLocatable* controlled, const Qorv::Vector3& goal,
                                                               float duration, float cruise, float accel, float decel,
                                                               float hold)
    : CMotionController(controlled), mfDuration(duration)
{
    if (controlled)
        controlled->GetProvidedRot(mStart);
    Qorv::QuatFromEuler(mGoal, goal);
    mEased.SetDamping(cruise, accel, decel, hold);
    mEased.Snap(0.0f);
}

bool CForceInterpRotationController::Stuff(float dt)
{
    mfElapsed += dt;
    // For a duration of 2, 0.5 seconds elapsed gives a target of 0.25. A duration of zero or less
    // targets 1 from the first step and avoids the division.
    const float share = mfDuration > 0.0f ? mfElapsed / mfDuration : 1.0f;
    mEased.SetTarget(share < 1.0f ? share : 1.0f);
    mEased.Update(dt);
    float v = mEased.GetValue();
    const bool finished = v >= 1.0f;
    // Capped so that an overshoot of the follower cannot carry the blend past the goal.
    if (finished)
        v = 1.0f;
    Qorv::Quat rot;
    MotionQuatInterp(rot, mStart, mGoal, v);
    GetControlledOb()->SetControlRot(rot);
    return !finished;
}

void CForceInterpRotationController::_OnDetach(bool finished)
{
    if (finished)
        mAgent.Run(GetControlledOb());
}
