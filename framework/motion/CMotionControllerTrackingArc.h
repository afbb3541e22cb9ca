#pragma once
// A ballistic arc whose end follows a moving actor: every step re-aims at the
// actor's tracking point and lands there at the planned time. The actor is not
// watched; its owner keeps it alive for the flight.
#include "framework/motion/CMotionControllerArc.h"

class CTrackingTarget;

class CMotionControllerTrackingArc : public CMotionControllerArc
{
public:
    CMotionControllerTrackingArc(CLocatable* controlled, const Qorv::Vector3& start, const Qorv::Vector3& end,
                                 const Qorv::Vector3& acceleration, float apexHeight, CTrackingTarget* tracked);

    bool Stuff(float dt) override;

private:
    CTrackingTarget* mpTracked;
};
