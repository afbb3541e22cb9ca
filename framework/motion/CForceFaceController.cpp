/*
 * Aims the controlled locatable at a leader by building a look-at rotation from the vector between
 * them. Each step either sets that rotation outright or moves part of the way from the current
 * one, limited by the turn rate.
 */
#include "framework/motion/CForceFaceController.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MathTrig.h"
#include "engine/core/math/Quat.h"
#include "framework/motion/MotionHelpers.h"
#include "framework/object/CLocatable.h"

#include <cmath>

CForceFaceController::CForceFaceController(CLocatable* controlled, CLocatable* leader, const Qorv::Vector3& up,
                                           bool flat, float turnRate)
    : CMotionController(controlled), mpLeader(leader), mUp(up), mbFlat(flat), mfTurnRate(turnRate)
{}

bool CForceFaceController::Stuff(float dt)
{
    CLocatable* controlled = GetControlledOb();
    Qorv::Vector3 target;
    Qorv::Vector3 here;
    mpLeader->GetProvidedPos(target);
    controlled->GetProvidedPos(here);
    Qorv::Vector3 d = target - here;
    // Removes the part of the direction along mUp, which must have unit length for this to be
    // exact: with up (0, 1, 0), (3, 4, 0) becomes (3, 0, 0).
    if (mbFlat)
        d = d - mUp * Qorv::Dot(mUp, d);
    Qorv::Quat q;
    Qorv::muLookAtToQuat(q, d, mUp);
    if (mfTurnRate <= 0.0f)
    {
        controlled->SetControlRot(q);
        return true;
    }
    Qorv::Quat p;
    controlled->GetProvidedRot(p);
    // A quaternion and its negative are the same rotation, so the absolute value measures the
    // shorter way. Rounding can push it past 1, outside the range of the arc cosine, hence the
    // clamp below.
    const float dot = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w);
    const float angle = 2.0f * Qorv::TrigAcos(dot > 1.0f ? 1.0f : dot);
    const float step = mfTurnRate * dt;
    // Also catches a zero angle before the division below. Otherwise, an angle of 1.0 with a step
    // of 0.25 turns a quarter of the way.
    if (angle <= step)
    {
        controlled->SetControlRot(q);
        return true;
    }
    Qorv::Quat turned;
    MotionQuatInterp(turned, p, q, step / angle);
    controlled->SetControlRot(turned);
    return true;
}

void CForceFaceController::_OnAttach()
{
    if (MotionFollowLeader(*this, *this, mpLeader))
        Stuff(0.0f);
}

void CForceFaceController::_OnDetach(bool)
{
    MotionUnfollowLeader(*this, mpLeader);
}
