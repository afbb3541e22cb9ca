#pragma once
// Throws a locatable along a ballistic path from start to end under a constant
// acceleration. The apex height only chooses the flight time: rise to the apex
// plus fall from it. An acceleration with (almost) no vertical part gives no
// flight time: the locatable lands on the end at the first step.
#include "engine/core/math/Vector3.h"
#include "framework/event/CCompletionAgent.h"
#include "framework/motion/CMotionController.h"

class CMotionControllerArc : public CMotionController
{
public:
    CMotionControllerArc(CLocatable* controlled, const Qorv::Vector3& start, const Qorv::Vector3& end,
                         const Qorv::Vector3& acceleration, float apexHeight);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return false; }
    void GetVelocity(Qorv::Vector3& velocity) const override;
    bool Stuff(float dt) override;
    void Translate(const Qorv::Vector3& delta) override;

    // Owned; run once with the locatable when the flight ends by itself.
    void SetCompletionAgent(Qorv::Agent* agent) { mAgent.Set(agent); }

    float GetFlightTime() const { return mfFlightTime; }
    float GetElapsedTime() const { return mfElapsed; }
    float GetApexHeight() const { return mfApexHeight; }
    const Qorv::Vector3& GetLaunchVelocity() const { return mLaunchVelocity; }

protected:
    void _OnAttach() override;
    void _OnDetach(bool finished) override;
    // Launch velocity that lands on the end after the flight time.
    void _planVelocity();

    float mfElapsed = 0.0f;
    float mfFlightTime = 0.0f;
    float mfApexHeight;
    Qorv::Vector3 mAcceleration;
    Qorv::Vector3 mLaunchVelocity;
    Qorv::Vector3 mStart;
    Qorv::Vector3 mEnd;
    CCompletionAgent mAgent;
};
