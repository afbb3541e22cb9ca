#include "framework/motion/CMotionControllerTrackingArc.h"

#include "game/world/CGameOid.h"

CMotionControllerTrackingArc::CMotionControllerTrackingArc(CLocatable* controlled, const Qorv::Vector3& start,
                                                           const Qorv::Vector3& end,
                                                           const Qorv::Vector3& acceleration, float apexHeight,
                                                           CGameOid* tracked)
    : CMotionControllerArc(controlled, start, end, acceleration, apexHeight), mpTracked(tracked)
{
}

bool CMotionControllerTrackingArc::Stuff(float dt)
{
    if (mpTracked)
    {
        mpTracked->GetTrackingPos(mEnd);
        _planVelocity();
    }
    return CMotionControllerArc::Stuff(dt);
}
