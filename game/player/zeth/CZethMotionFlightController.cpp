/*
 * Flies the alien along a private copy of the waypoints, counting the index down from the last to
 * 0. Stuff drives it: it begins a leg with _resetDampedValue, advances the smoothed position, and
 * hands position, yaw, jetpack state and velocity to the alien. mbLegStarted tells whether the
 * smoother is set up for the current waypoint; clearing it makes the next call begin a new leg.
 * The flight ends through _finish, whose false result Stuff passes straight on.
 */
#include "game/player/zeth/CZethMotionFlightController.h"

#include <cmath>
#include <new>

#include "engine/core/math/Scalar.h"
#include "engine/core/memory/Memory.h"
#include "game/player/zeth/CGameOidZeth.h"

namespace {

float FlightWrapAngle(float angle)
{
    // One turn of correction is enough for angles within three pi of zero: 4.0 becomes about
    // -2.283.
    if (angle > Qorv::kPi)
        angle -= Qorv::kTwoPi;
    else if (angle < -Qorv::kPi)
        angle += Qorv::kTwoPi;
    return angle;
}

} // namespace

CZethMotionFlightController::CZethMotionFlightController(CGameOidZeth* zeth,
                                                         Qorv::FixedArrayBase<Qorv::Vector3>& waypoints, float speed,
                                                         FlightType type, float finalYaw, bool jetpack,
                                                         bool faceFinalYaw, bool smoothYaw)
    : CMotionController(zeth), mpZeth(zeth), mfSpeed(speed), meType(type), mfFinalYaw(finalYaw), mbJetpack(jetpack),
      mbFaceFinalYaw(faceFinalYaw), mbSmoothYaw(smoothYaw)
{
    mYaw.SetAngleMode(true);
    const int32_t count = waypoints.GetCount();
    if (count <= 0)
        return;
    void* block = Qorv::Memory::Malloc(sizeof(Qorv::Vector3) * static_cast<unsigned long>(count),
                                       &Qorv::Memory::DefaultToken, alignof(Qorv::Vector3));
    if (!block)
        return; // no waypoints: the first Stuff ends the flight where the alien stands
    mpWaypoints = static_cast<Qorv::Vector3*>(block);
    for (int32_t i = 0; i < count; ++i)
        new (&mpWaypoints[i]) Qorv::Vector3(waypoints[i]);
    miWaypointCount = count;
    miCurrentWaypoint = count - 1;
}

CZethMotionFlightController::~CZethMotionFlightController()
{
    Qorv::Memory::Free(mpWaypoints);
}

void CZethMotionFlightController::_resetDampedValue()
{
    Qorv::Vector3 from;
    mpZeth->GetProvidedPos(from);
    const Qorv::Vector3& target = mpWaypoints[miCurrentWaypoint];
    const Qorv::Vector3 leg = target - from;
    // A speed of 0 or less gives the leg no time: it snaps to the waypoint.
    const float t = mfSpeed > 0.0f ? std::sqrt(Qorv::Dot(leg, leg)) / mfSpeed : 0.0f;
    // A leg of 10 units at speed 5 takes t = 2, so half is 1. The flight types differ in which
    // damping arguments get half and which get 0; kFlightUfoExit takes the default case.
    const float half = 0.5f * t;

    mPosition.Snap(from);
    mPosition.SetTarget(target);
    switch (meType)
    {
        case kFlightMechEntry:
            mPosition.SetDamping(half, half, half, 0.0f);
            break;
        case kFlightUfoEntry:
            mPosition.SetDamping(half, half, 0.0f, 0.0f);
            break;
        default:
            mPosition.SetDamping(half, 0.0f, half, 0.0f);
            break;
    }
    if (mbSmoothYaw)
    {
        mYaw.Snap(mpZeth->GetYaw());
        mYaw.SetDamping(half, 0.0f, 0.0f, 0.0f);
    }
}

bool CZethMotionFlightController::_finish(bool skipped)
{
    // Stuff returns from here without reaching its own SetControlPos, so the final position is
    // handed over now, before the alien is told of the end.
    mpZeth->SetControlPos(mPosition.GetValue());
    mpZeth->SetControlledJetpack(false);
    mpZeth->MotionControllerDone(skipped);
    return false;
}

bool CZethMotionFlightController::Stuff(float dt)
{
    if (miWaypointCount == 0)
    {
        Qorv::Vector3 here;
        mpZeth->GetProvidedPos(here);
        // _finish reads mPosition, which no leg has set, so it is first given the alien's own
        // position.
        mPosition.Snap(here);
        return _finish(mbSkipToEnd);
    }
    if (mbSkipToEnd)
    {
        // A skip before the first step still lands on the leg's waypoint, not on the smoother's rest value.
        if (!mbLegStarted)
            _resetDampedValue();
        // Later waypoints are dropped: skipping on the first of three legs ends the flight at
        // waypoint 2, not 0.
        mPosition.Snap(mPosition.GetTarget());
        mbSkipToEnd = false;
        return _finish(true);
    }
    if (!mbLegStarted)
    {
        _resetDampedValue();
        mbLegStarted = true;
    }
    if (mPosition.Update(dt))
    {
        if (miCurrentWaypoint > 0)
        {
            --miCurrentWaypoint;
            // The next leg is set up on the next call, measured from where the alien then stands.
            mbLegStarted = false;
            return true;
        }
        // The alien ends on the waypoint, also after a leg that snapped.
        return _finish(false);
    }

    Qorv::Vector3 from;
    mpZeth->GetProvidedPos(from);
    const Qorv::Vector3& at = mPosition.GetValue();
    mpZeth->SetControlPos(at);
    float yaw = mfFinalYaw;
    if (!mbFaceFinalYaw)
    {
        // The direction of travel, taken before the alien was moved onto the smoothed point.
        const Qorv::Vector3 d = at - from;
        // Zero yaw faces +z, and a step along +x gives pi / 2. A step with no horizontal part
        // gives 0.
        yaw = d.x != 0.0f || d.z != 0.0f ? FlightWrapAngle(std::atan2(d.x, d.z)) : 0.0f;
    }
    if (mbSmoothYaw)
    {
        mYaw.SetTarget(yaw);
        mYaw.Update(dt);
        yaw = mYaw.GetValue();
    }
    mpZeth->SetControlDesiredYaw(yaw);
    mpZeth->SetControlledJetpack(mbJetpack);
    // Built from this step's dt alone, so it does not add up over the flight: a dt of 0.05 gives
    // -0.49 every time.
    mpZeth->SetMotionVelocity(Qorv::Vector3(0.0f, -kGravity * dt, 0.0f));
    return true;
}
