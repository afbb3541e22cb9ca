/*
 * Copies a leader's position, and optionally its rotation, to the controlled locatable. Ordinary
 * steps go through the control setters, while attaching and leader teleports go through
 * _teleportToLeader, so a jump is reported as a jump. Both paths read the leader's current pose
 * and keep no copy of it.
 */
#include "framework/motion/CForceAttachController.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/motion/MotionHelpers.h"
#include "framework/object/CLocatable.h"

CForceAttachController::CForceAttachController(CLocatable* controlled, CLocatable* leader, bool withRotation)
    : CMotionController(controlled), mpLeader(leader), mbWithRotation(withRotation)
{}

bool CForceAttachController::Stuff(float)
{
    Qorv::Vector3 pos;
    mpLeader->GetProvidedPos(pos);
    if (!mbWithRotation)
    {
        GetControlledOb()->SetControlPos(pos);
        return true;
    }
    Qorv::Quat rot;
    mpLeader->GetProvidedRot(rot);
    GetControlledOb()->SetControlPosRot(pos, rot);
    return true;
}

void CForceAttachController::_teleportToLeader(const Qorv::Vector3& velocity)
{
    Qorv::Vector3 pos;
    mpLeader->GetProvidedPos(pos);
    // The same channel split as in Stuff: without rotation, the overload that leaves rotation out
    // is used.
    if (!mbWithRotation)
    {
        GetControlledOb()->ControlTeleport(pos, velocity);
        return;
    }
    Qorv::Quat rot;
    mpLeader->GetProvidedRot(rot);
    GetControlledOb()->ControlTeleport(pos, rot, velocity);
}

void CForceAttachController::OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity)
{
    // A killed controller waits for a pass to delete it and must not move the locatable meanwhile.
    if (locatable == mpLeader && !IsKilled())
        _teleportToLeader(velocity);
}

void CForceAttachController::_OnAttach()
{
    // The first placement is a jump with no speed of its own, hence the zero velocity.
    if (MotionFollowLeader(*this, *this, mpLeader))
        _teleportToLeader(Qorv::Vector3::ZERO);
}

void CForceAttachController::_OnDetach(bool)
{
    MotionUnfollowLeader(*this, mpLeader);
}
