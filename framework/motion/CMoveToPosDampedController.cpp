/*
 * Two stages make the motion: mfProgress rises linearly from 0 to 1 over the duration, and mEased
 * follows it to give the blend between start and destination. Stuff reports the end by returning
 * false, and the completion agent waits for _OnDetach.
 */
#include "framework/motion/CMoveToPosDampedController.h"

#include "framework/object/CLocatable.h"

CMoveToPosDampedController::CMoveToPosDampedController(CLocatable* controlled, const Qorv::Vector3& destination,
                                                       float duration, float cruise, float accel, float decel,
                                                       float hold)
    : CMotionController(controlled), mDestination(destination), mfDuration(duration)
{
    if (controlled)
        controlled->GetProvidedPos(mStart);
    mEased.SetDamping(cruise, accel, decel, hold);
    mEased.Snap(0.0f);
}

bool CMoveToPosDampedController::Stuff(float dt)
{
    if (mfProgress < 1.0f)
        mfProgress = mfDuration > 0.0f ? mfProgress + dt / mfDuration : 1.0f;
    // With duration 2 and dt 0.75 the third step would reach 1.125, so it is cut to 1.
    if (mfProgress > 1.0f)
        mfProgress = 1.0f;
    mEased.SetTarget(mfProgress);
    mEased.Update(dt);
    float v = mEased.GetValue();
    // The eased value decides, not mfProgress, so the move goes on while the follower still lags.
    const bool finished = v >= 1.0f;
    if (finished)
        v = 1.0f;
    const Qorv::Vector3 next = mStart + (mDestination - mStart) * v;
    CLocatable* controlled = GetControlledOb();
    if (dt > 0.0f)
    {
        Qorv::Vector3 current;
        controlled->GetProvidedPos(current);
        // Taken from the locatable's actual position, so it must be worked out before
        // SetControlPos moves it.
        mVelocity = (next - current) * (1.0f / dt);
    }
    else
        mVelocity = Qorv::Vector3::ZERO;
    controlled->SetControlPos(next);
    return !finished;
}

void CMoveToPosDampedController::_OnDetach(bool finished)
{
    // A move that is broken off does not run the agent.
    if (finished)
        mAgent.Run(GetControlledOb());
}
