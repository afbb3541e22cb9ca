/*
 * Computes a pose from a mesh bone on each step and writes it to the controlled locatable. The
 * constructor resolves the bone id to an index once; _boneFrame then reads either that bone or the
 * mesh itself, and Stuff adds the offsets. Attaching and a teleport of the mesh both run a
 * zero-length step, so the pose is refreshed outside the normal pass too.
 */
#include "framework/motion/CForceAttachBoneController.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "framework/motion/MotionHelpers.h"
#include "framework/visual/CMesh.h"

#include <cmath>

CForceAttachBoneController::CForceAttachBoneController(CLocatable* controlled, CMesh* mesh, int boneId,
                                                       const Qorv::Vector3& worldOffset,
                                                       const Qorv::Vector3& localOffset,
                                                       const Qorv::Vector3& rotationOffset)
    : CMotionController(controlled), mpMesh(mesh), mpLeader(mesh), miBoneIndex(-1), mWorldOffset(worldOffset),
      mLocalOffset(localOffset)
{
    if (mesh)
    {
        const int index = mesh->GetBoneIndex(boneId);
        // Every negative result becomes -1, which sends _boneFrame to the mesh's own pose.
        miBoneIndex = index < 0 ? -1 : index;
    }
    Qorv::QuatFromEuler(mRotationOffset, rotationOffset);
}

void CForceAttachBoneController::_boneFrame(Qorv::Vector3& pos, Qorv::Quat& rot) const
{
    if (miBoneIndex >= 0)
    {
        // A mesh without a graphics object writes nothing: the zero corner tells.
        Qorv::Matrix4 bone = Qorv::Matrix4::IDENTITY;
        // Identity has 1 in this corner, so it must be cleared first, or an unwritten matrix would
        // pass for a real bone.
        bone(3, 3) = 0.0f;
        mpMesh->GetBoneMatrix(miBoneIndex, bone);
        if (bone(3, 3) != 0.0f)
        {
            Qorv::Vector3 scale;
            Qorv::MatrixBreakdown(pos, scale, rot, bone);
            return;
        }
    }
    mpMesh->GetProvidedPos(pos);
    mpMesh->GetProvidedRot(rot);
}

bool CForceAttachBoneController::Stuff(float)
{
    if (!mpMesh)
        return true;
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _boneFrame(pos, rot);
    // Dividing by the length makes the rotation unit: (0, 0, 0, 2) becomes (0, 0, 0, 1). A zero
    // quaternion is left alone to avoid dividing by zero.
    const float length = std::sqrt(rot.x * rot.x + rot.y * rot.y + rot.z * rot.z + rot.w * rot.w);
    if (length != 0.0f)
        rot = Qorv::Quat(rot.x / length, rot.y / length, rot.z / length, rot.w / length);
    Qorv::Vector3 turned;
    Qorv::QuatTransformVector(turned, mLocalOffset, rot);
    // Only the local offset is turned: with an unrotated bone at (5, 0, 0), world offset (0, 1, 0)
    // and local offset (2, 0, 0), the result is (7, 1, 0).
    GetControlledOb()->SetControlPosRot(pos + mWorldOffset + turned, rot * mRotationOffset);
    return true;
}

void CForceAttachBoneController::OnTeleported(CLocatable* locatable, const Qorv::Vector3&)
{
    if (locatable == mpLeader && !IsKilled())
        Stuff(0.0f);
}

void CForceAttachBoneController::_OnAttach()
{
    if (MotionFollowLeader(*this, *this, mpLeader))
        Stuff(0.0f);
}

// Keeps the mesh pointer: only the listening ends.
void CForceAttachBoneController::_OnDetach(bool)
{
    MotionUnfollowLeader(*this, mpLeader);
}
