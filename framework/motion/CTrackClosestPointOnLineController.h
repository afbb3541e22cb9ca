#pragma once
// Holds a locatable on the point of a segment nearest to a leader. Runs until
// killed; a teleport of the leader is passed on as a teleport.
#include "engine/core/math/Vector3.h"
#include "framework/motion/CMotionController.h"
#include "framework/object/CLocatableListener.h"

class CTrackClosestPointOnLineController : public CMotionController, public CLocatableListener
{
public:
    CTrackClosestPointOnLineController(CLocatable* controlled, CLocatable* leader, const Qorv::Vector3& a,
                                       const Qorv::Vector3& b);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return false; }
    bool Stuff(float dt) override;

    void OnLocatableDestroyed(CLocatable* locatable) override { Kill(); }
    void OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity) override;

protected:
    void _OnAttach() override;
    void _OnDetach(bool finished) override;

private:
    void _point(Qorv::Vector3& out) const;

    CLocatable* mpLeader;
    Qorv::Vector3 mA;
    Qorv::Vector3 mB;
};
