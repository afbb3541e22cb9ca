/*
 * Combines two leaders into one pose by adding their positions and, on request, multiplying their
 * rotations. Attaching follows both leaders and then runs one zero-length step, so the locatable
 * takes its place without waiting for a motion pass.
 */
#include "framework/motion/CForceAddPosController.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/motion/MotionHelpers.h"
#include "framework/object/CLocatable.h"

CForceAddPosController::CForceAddPosController(CLocatable* controlled, CLocatable* first, CLocatable* second,
                                               bool alsoRotation)
    : CMotionController(controlled), mpFirst(first), mpSecond(second), mbAlsoRotation(alsoRotation)
{}

bool CForceAddPosController::Stuff(float)
{
    Qorv::Vector3 a;
    Qorv::Vector3 b;
    mpFirst->GetProvidedPos(a);
    mpSecond->GetProvidedPos(b);
    // Position-only mode leaves the rotation untouched, in step with DoesControlRot, so another
    // controller can drive that channel.
    if (!mbAlsoRotation)
    {
        GetControlledOb()->SetControlPos(a + b);
        return true;
    }
    Qorv::Quat ra;
    Qorv::Quat rb;
    mpFirst->GetProvidedRot(ra);
    mpSecond->GetProvidedRot(rb);
    GetControlledOb()->SetControlPosRot(a + b, ra * rb);
    return true;
}

void CForceAddPosController::_OnAttach()
{
    // The second leader is followed only if following the first succeeded, and the step needs
    // both.
    if (MotionFollowLeader(*this, *this, mpFirst) && MotionFollowLeader(*this, *this, mpSecond))
        Stuff(0.0f);
}

void CForceAddPosController::_OnDetach(bool)
{
    MotionUnfollowLeader(*this, mpFirst);
    MotionUnfollowLeader(*this, mpSecond);
}
