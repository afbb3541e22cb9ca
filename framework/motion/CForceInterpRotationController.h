#pragma once
// Turns a locatable from its rotation to a goal over a duration, eased by a
// damped follower, the shorter way round. A duration of 0 or less turns at once.
#include "engine/collision/maths/DampedFloat.h"
#include "engine/core/math/Quat.h"
#include "framework/event/CCompletionAgent.h"
#include "framework/motion/CMotionController.h"

namespace Qorv {
struct Vector3;
}

class CForceInterpRotationController : public CMotionController
{
public:
    // goal in Euler angles (radians); easing times as DampedFloat::SetDamping takes them.
    CForceInterpRotationController(CLocatable* controlled, const Qorv::Vector3& goal, float duration, float cruise,
                                   float accel, float decel, float hold);

    bool DoesControlPos() const override { return false; }
    bool DoesControlRot() const override { return true; }
    bool Stuff(float dt) override;

    // Owned (a previous agent is deleted); run once with the locatable when the turn ends.
    void SetCompletionAgent(Qorv::Agent* agent) { mAgent.Set(agent); }

protected:
    void _OnDetach(bool finished) override;

private:
    Qorv::Quat mStart;
    Qorv::Quat mGoal;
    float mfElapsed = 0.0f;
    float mfDuration;
    DampedFloat mEased;
    CCompletionAgent mAgent;
};
