#pragma once
// Holds a locatable at an offset from a leader: a world offset, plus a local
// offset turned with the leader; with rotation, the leader's rotation times a
// rotation offset. Runs until killed.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/motion/CMotionController.h"
#include "framework/object/CLocatableListener.h"

class CForceAttachOffsetController : public CMotionController, public CLocatableListener
{
public:
    // rotationOffset in Euler angles (radians).
    CForceAttachOffsetController(CLocatable* controlled, CLocatable* leader, const Qorv::Vector3& worldOffset,
                                 const Qorv::Vector3& localOffset, bool withRotation,
                                 const Qorv::Vector3& rotationOffset);
    CForceAttachOffsetController(CLocatable* controlled, CLocatable* leader, const Qorv::Vector3& worldOffset,
                                 const Qorv::Vector3& localOffset, bool withRotation, const Qorv::Quat& rotationOffset);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return mbWithRotation; }
    bool Stuff(float dt) override;

    void OnLocatableDestroyed(CLocatable* locatable) override { Kill(); }

protected:
    void _OnAttach() override;
    void _OnDetach(bool finished) override;

private:
    void _pose(Qorv::Vector3& pos, Qorv::Quat& rot) const;

    CLocatable* mpLeader;
    Qorv::Vector3 mWorldOffset;
    Qorv::Vector3 mLocalOffset;
    Qorv::Quat mRotationOffset;
    bool mbWithRotation;
};
