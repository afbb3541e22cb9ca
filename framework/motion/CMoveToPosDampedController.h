#pragma once
// Moves a locatable from where it stands to a destination over a duration,
// eased by a damped follower (accelerate, cruise, decelerate), arriving exactly
// on the destination. A duration of 0 or less arrives at once.
#include "engine/collision/maths/DampedFloat.h"
#include "engine/core/math/Vector3.h"
#include "framework/event/CCompletionAgent.h"
#include "framework/motion/CMotionController.h"

class CMoveToPosDampedController : public CMotionController
{
public:
    // Easing times in the order of DampedFloat::SetDamping: cruise, accel, decel, hold.
    CMoveToPosDampedController(CLocatable* controlled, const Qorv::Vector3& destination, float duration, float cruise,
                               float accel, float decel, float hold);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return false; }
    void GetVelocity(Qorv::Vector3& velocity) const override { velocity = mVelocity; }
    bool Stuff(float dt) override;
    void Translate(const Qorv::Vector3& delta) override { mDestination += delta; }

    // Owned (a previous agent is deleted); run once with the locatable on arrival.
    void SetCompletionAgent(Qorv::Agent* agent) { mAgent.Set(agent); }

protected:
    void _OnDetach(bool finished) override;

private:
    Qorv::Vector3 mStart;
    Qorv::Vector3 mDestination;
    Qorv::Vector3 mVelocity;
    float mfProgress = 0.0f;
    float mfDuration;
    CCompletionAgent mAgent;
    DampedFloat mEased;
};
