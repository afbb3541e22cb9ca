/*
 * Plans a constant-acceleration flight in the constructor and evaluates it in closed form, so the
 * position depends on elapsed time and not on the number of steps. The launch velocity follows
 * from the end points, the acceleration and the flight time, and has to be planned again if one of
 * them changes on its own.
 */
#include "framework/motion/CMotionControllerArc.h"

#include "framework/object/CLocatable.h"

#include <cmath>

namespace {

constexpr float kLevelAcceleration = 0.01f; // vertical acceleration below this gives no flight time
constexpr float kApexClearance = 0.05f;

} // namespace

CMotionControllerArc::CMotionControllerArc(CLocatable* controlled, const Qorv::Vector3& start, const Qorv::Vector3& end,
                                           const Qorv::Vector3& acceleration, float apexHeight)
    : CMotionController(controlled), mfApexHeight(apexHeight), mAcceleration(acceleration), mStart(start), mEnd(end)
{
    const float ay = acceleration.y;
    // The apex is a y coordinate, not a height above the start. Holding it beyond both ends keeps
    // the square roots below real: ends at 0 and 3 with an apex of 2 raise it to 3.05.
    if (ay < -kLevelAcceleration)
        mfApexHeight = std::fmax(mfApexHeight, std::fmax(start.y, end.y) + kApexClearance);
    else if (ay > kLevelAcceleration)
        mfApexHeight = std::fmin(mfApexHeight, std::fmin(start.y, end.y) - kApexClearance);
    if (std::fabs(ay) > kLevelAcceleration)
    {
        const float rise = std::sqrt(-2.0f * (mfApexHeight - start.y) / ay);
        const float fall = std::sqrt(-2.0f * (mfApexHeight - end.y) / ay);
        mfFlightTime = rise + fall;
    }
    _planVelocity();
}

void CMotionControllerArc::_planVelocity()
{
    if (mfFlightTime <= 0.0f)
    {
        mLaunchVelocity = Qorv::Vector3::ZERO;
        return;
    }
    // Solves end = start + v*t + a*t*t/2 for v. With acceleration y -10, apex 5 and a level throw
    // of 10 along x, the flight takes 1 + 1 = 2 seconds and v is (5, 10, 0).
    mLaunchVelocity = (mEnd - mStart) * (1.0f / mfFlightTime) - mAcceleration * (mfFlightTime * 0.5f);
}

void CMotionControllerArc::GetVelocity(Qorv::Vector3& velocity) const
{
    velocity = mLaunchVelocity + mAcceleration * mfElapsed;
}

bool CMotionControllerArc::Stuff(float dt)
{
    mfElapsed += dt;
    CLocatable* controlled = GetControlledOb();
    if (mfElapsed >= mfFlightTime)
    {
        controlled->SetControlPos(mEnd);
        // Pinned so that GetVelocity reports the landing velocity after an overlong step.
        mfElapsed = mfFlightTime;
        return false;
    }
    const float t = mfElapsed;
    controlled->SetControlPos(mStart + mLaunchVelocity * t + mAcceleration * (0.5f * t * t));
    return true;
}

void CMotionControllerArc::Translate(const Qorv::Vector3& delta)
{
    // Moving both ends equally keeps their difference, so the launch velocity stays valid.
    mStart += delta;
    mEnd += delta;
}

void CMotionControllerArc::_OnAttach()
{
    Stuff(0.0f);
}

void CMotionControllerArc::_OnDetach(bool finished)
{
    if (finished)
        mAgent.Run(GetControlledOb());
}
