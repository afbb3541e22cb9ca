/*
 * Keeps the controlled locatable at the point of the segment from mA to mB that is nearest to the
 * leader, worked out afresh in each Stuff. Attaching and leader teleports place it with
 * ControlTeleport, while ordinary steps use SetControlPos.
 */
#include "framework/motion/CTrackClosestPointOnLineController.h"

#include "engine/collision/maths/MathUtil.h"
#include "framework/motion/MotionHelpers.h"
#include "framework/object/CLocatable.h"

CTrackClosestPointOnLineController::CTrackClosestPointOnLineController(CLocatable* controlled, CLocatable* leader,
                                                                       const Qorv::Vector3& a, const Qorv::Vector3& b)
    : CMotionController(controlled), mpLeader(leader), mA(a), mB(b)
{}

void CTrackClosestPointOnLineController::_point(Qorv::Vector3& out) const
{
    Qorv::Vector3 leader;
    mpLeader->GetProvidedPos(leader);
    // The result stays on the segment: a leader beyond one end gives that end point.
    Qorv::ClosestPointOnSegment(out, leader, mA, mB);
}

bool CTrackClosestPointOnLineController::Stuff(float)
{
    Qorv::Vector3 point;
    _point(point);
    GetControlledOb()->SetControlPos(point);
    // Tracking has no end of its own, so this does not report completion.
    return true;
}

void CTrackClosestPointOnLineController::OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity)
{
    // Teleports of other locatables, or those after the controller is killed, are ignored.
    if (locatable != mpLeader || IsKilled())
        return;
    Qorv::Vector3 point;
    _point(point);
    GetControlledOb()->ControlTeleport(point, velocity);
}

void CTrackClosestPointOnLineController::_OnAttach()
{
    // When following the leader fails, the locatable is left where it is.
    if (!MotionFollowLeader(*this, *this, mpLeader))
        return;
    Qorv::Vector3 point;
    _point(point);
    GetControlledOb()->ControlTeleport(point, Qorv::Vector3::ZERO);
}

void CTrackClosestPointOnLineController::_OnDetach(bool)
{
    // Undoes the link made in _OnAttach, whether or not the controller finished.
    MotionUnfollowLeader(*this, mpLeader);
}
