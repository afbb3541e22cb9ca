/*
 * Keeps a locatable at a pose derived from a leader and fixed offsets. _pose does all the
 * arithmetic, and its two callers differ only in how they apply the result: Stuff uses the control
 * setters, while attaching teleports with zero velocity. Both constructors end with the rotation
 * offset as a quaternion, one of them converting it from Euler angles.
 */
#include "framework/motion/CForceAttachOffsetController.h"

#include "engine/core/math/QuatMath.h"
#include "framework/motion/MotionHelpers.h"
#include "framework/object/CLocatable.h"

CForceAttachOffsetController::CForceAttachOffsetController(CLocatable* controlled, CLocatable* leader,
                                                           const Qorv::Vector3& worldOffset,
                                                           const Qorv::Vector3& localOffset, bool withRotation,
                                                           const Qorv::Vector3& rotationOffset)
    : CMotionController(controlled), mpLeader(leader), mWorldOffset(worldOffset), mLocalOffset(localOffset),
      mbWithRotation(withRotation)
{
    Qorv::QuatFromEuler(mRotationOffset, rotationOffset);
}

CForceAttachOffsetController::CForceAttachOffsetController(CLocatable* controlled, CLocatable* leader,
                                                           const Qorv::Vector3& worldOffset,
                                                           const Qorv::Vector3& localOffset, bool withRotation,
                                                           const Qorv::Quat& rotationOffset)
    : CMotionController(controlled), mpLeader(leader), mWorldOffset(worldOffset), mLocalOffset(localOffset),
      mRotationOffset(rotationOffset), mbWithRotation(withRotation)
{}

void CForceAttachOffsetController::_pose(Qorv::Vector3& pos, Qorv::Quat& rot) const
{
    mpLeader->GetProvidedPos(pos);
    mpLeader->GetProvidedRot(rot);
    pos += mWorldOffset;
    // The squared length is zero only when there is nothing to turn, so the quaternion work is
    // skipped. For a leader at (10, 0, 0) turned half round about y, world offset (0, 2, 0) and
    // local offset (1, 0, 0) give (9, 2, 0).
    if (Qorv::Dot(mLocalOffset, mLocalOffset) > 0.0f)
    {
        Qorv::Vector3 turned;
        Qorv::QuatTransformVector(turned, mLocalOffset, rot);
        pos += turned;
    }
    // This must come after the local offset is turned, because that offset follows the leader's
    // own rotation, without the rotation offset.
    rot = rot * mRotationOffset;
}

bool CForceAttachOffsetController::Stuff(float)
{
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _pose(pos, rot);
    // _pose always fills in the rotation; without the flag it is dropped here and the rotation
    // channel stays free.
    if (mbWithRotation)
        GetControlledOb()->SetControlPosRot(pos, rot);
    else
        GetControlledOb()->SetControlPos(pos);
    return true;
}

void CForceAttachOffsetController::_OnAttach()
{
    if (!MotionFollowLeader(*this, *this, mpLeader))
        return;
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _pose(pos, rot);
    if (mbWithRotation)
        GetControlledOb()->ControlTeleport(pos, rot, Qorv::Vector3::ZERO);
    else
        GetControlledOb()->ControlTeleport(pos, Qorv::Vector3::ZERO);
}

void CForceAttachOffsetController::_OnDetach(bool)
{
    MotionUnfollowLeader(*this, mpLeader);
}
