#pragma once
// Holds a locatable at a position for a duration: it takes the position channel
// so nothing else moves the locatable meanwhile.
#include "engine/core/math/Vector3.h"
#include "framework/event/CCompletionAgent.h"
#include "framework/motion/CMotionController.h"

class CMotionControllerWait : public CMotionController
{
public:
    CMotionControllerWait(CLocatable* controlled, const Qorv::Vector3& position, float duration);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return false; }
    bool Stuff(float dt) override;

    // Owned; run once with the locatable when the wait ends.
    void SetCompletionAgent(Qorv::Agent* agent) { mAgent.Set(agent); }

protected:
    void _OnAttach() override;
    void _OnDetach(bool finished) override;

private:
    float mfElapsed = 0.0f;
    float mfDuration;
    Qorv::Vector3 mPosition;
    CCompletionAgent mAgent;
};
