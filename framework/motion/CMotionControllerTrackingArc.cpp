/*
 * Replans the arc from its original start before each step, keeping the flight time fixed. Without
 * a target it flies to the end given at construction.
 */
#include "framework/motion/CMotionControllerTrackingArc.h"

#include "framework/motion/CTrackingTarget.h"

CMotionControllerTrackingArc::CMotionControllerTrackingArc(CLocatable* controlled, const Qorv::Vector3& start,
                                                           const Qorv::Vector3& end, const Qorv::Vector3& acceleration,
                                                           float apexHeight, CTrackingTarget* tracked)
    : CMotionControllerArc(controlled, start, end, acceleration, apexHeight), mpTracked(tracked)
{}

bool CMotionControllerTrackingArc::Stuff(float dt)
{
    if (mpTracked)
    {
        mpTracked->GetTrackingPos(mEnd);
        // Halfway through the flight, an end moved by 4 shifts the current position by 2, and the
        // full shift is reached on landing.
        _planVelocity();
    }
    return CMotionControllerArc::Stuff(dt);
}
