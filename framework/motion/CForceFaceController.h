#pragma once
// Turns a locatable to face a leader, at once or at a turn rate (radians per
// second); the flat flag keeps it turning about the up axis only. Runs until
// killed.
#include "engine/core/math/Vector3.h"
#include "framework/motion/CMotionController.h"
#include "framework/object/CLocatableListener.h"

class CForceFaceController : public CMotionController, public CLocatableListener
{
public:
    CForceFaceController(CLocatable* controlled, CLocatable* leader, const Qorv::Vector3& up, bool flat,
                         float turnRate);

    bool DoesControlPos() const override { return false; }
    bool DoesControlRot() const override { return true; }
    bool Stuff(float dt) override;

    void OnLocatableDestroyed(CLocatable* locatable) override { Kill(); }

protected:
    void _OnAttach() override;
    void _OnDetach(bool finished) override;

private:
    CLocatable* mpLeader;
    Qorv::Vector3 mUp;
    bool mbFlat;
    float mfTurnRate;
};
