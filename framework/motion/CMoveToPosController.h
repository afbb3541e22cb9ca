#pragma once
// Slides a locatable in a straight line toward a destination at a speed (units
// per second), read every step from a speed control when one is given. The
// direction is fixed at construction; the step that would reach or pass the
// destination lands exactly on it and runs the completion agent.
#include "engine/core/math/Vector3.h"
#include "framework/event/CCompletionAgent.h"
#include "framework/motion/CMotionController.h"

class CFloatControl;

class CMoveToPosController : public CMotionController
{
public:
    CMoveToPosController(CLocatable* controlled, const Qorv::Vector3& destination, float speed,
                         CFloatControl* speedControl);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return false; }
    void GetVelocity(Qorv::Vector3& velocity) const override { velocity = mDirection * mfSpeed; }
    bool Stuff(float dt) override;
    void Translate(const Qorv::Vector3& delta) override { mDestination += delta; }

    // Owned; run once with the locatable on arrival.
    void SetCompletionAgent(Qorv::Agent* agent) { mAgent.Set(agent); }

    float GetSpeed() const { return mfSpeed; }

private:
    Qorv::Vector3 mDestination;
    Qorv::Vector3 mDirection;
    CCompletionAgent mAgent;
    float mfSpeed;
    CFloatControl* mpSpeedControl;
};
