#pragma once
// Holds a locatable on a bone of a mesh, with a world offset, a local offset
// turned with the bone and a rotation offset. A bone the mesh lacks, or a mesh
// without a graphics object, falls back to the mesh's own pose. Runs until the
// mesh is destroyed or the controller is killed.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/motion/CMotionController.h"
#include "framework/object/CLocatableListener.h"

class CMesh;

class CForceAttachBoneController : public CMotionController, public CLocatableListener
{
public:
    // rotationOffset in Euler angles (radians).
    CForceAttachBoneController(CLocatable* controlled, CMesh* mesh, int boneId, const Qorv::Vector3& worldOffset,
                               const Qorv::Vector3& localOffset, const Qorv::Vector3& rotationOffset);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return true; }
    bool Stuff(float dt) override;

    void OnLocatableDestroyed(CLocatable* locatable) override { Kill(); }
    void OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity) override;

    int GetBoneIndex() const { return miBoneIndex; }

protected:
    void _OnAttach() override;
    void _OnDetach(bool finished) override;

private:
    void _boneFrame(Qorv::Vector3& pos, Qorv::Quat& rot) const;

    CMesh* mpMesh;
    CLocatable* mpLeader; // the mesh while it is listened to
    int miBoneIndex;
    Qorv::Vector3 mWorldOffset;
    Qorv::Vector3 mLocalOffset;
    Qorv::Quat mRotationOffset;
};
