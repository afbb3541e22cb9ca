#pragma once
// Glues a locatable to a leader's position (and rotation, when asked). Runs
// until killed; a teleport of the leader is passed on as a teleport.
#include "framework/motion/CMotionController.h"
#include "framework/object/CLocatableListener.h"

class CForceAttachController : public CMotionController, public CLocatableListener
{
public:
    CForceAttachController(CLocatable* controlled, CLocatable* leader, bool withRotation);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return mbWithRotation; }
    bool Stuff(float dt) override;

    void OnLocatableDestroyed(CLocatable* locatable) override { Kill(); }
    void OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity) override;

    CLocatable* GetLeader() const { return mpLeader; }

protected:
    void _OnAttach() override;
    void _OnDetach(bool finished) override;

private:
    void _teleportToLeader(const Qorv::Vector3& velocity);

    CLocatable* mpLeader;
    bool mbWithRotation;
};
