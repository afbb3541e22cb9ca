/*
 * Places the locatable once on attaching, then only counts time; a wait that runs out triggers the
 * completion agent, a kill does not.
 */
#include "framework/motion/CMotionControllerWait.h"

#include "framework/object/CLocatable.h"

CMotionControllerWait::CMotionControllerWait(CLocatable* controlled, const Qorv::Vector3& position, float duration)
    : CMotionController(controlled), mfDuration(duration), mPosition(position)
{}

bool CMotionControllerWait::Stuff(float dt)
{
    mfElapsed += dt;
    // A duration of zero or less ends on the first step.
    return mfElapsed < mfDuration;
}

void CMotionControllerWait::_OnAttach()
{
    GetControlledOb()->SetControlPos(mPosition);
}

void CMotionControllerWait::_OnDetach(bool finished)
{
    if (finished)
        mAgent.Run(GetControlledOb());
}
