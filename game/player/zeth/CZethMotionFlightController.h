#pragma once
// The scripted flight that carries the on-foot alien into the mech or the
// saucer, or drops it out of the saucer. The waypoints are flown from the last
// to the first, one leg each: a damped position eases the alien from where it
// stands to the waypoint in a time of distance / speed, shaped by the flight
// type. When the last leg arrives (or a skip finishes the flight) the alien's
// end-of-flight handler switches its sequence off. Once attached the motion
// manager owns the controller and deletes it when Stuff reports the end.
#include <cstdint>

#include "engine/collision/maths/DampedFloat.h"
#include "engine/collision/maths/SinglyDampedVector.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Vector3.h"
#include "framework/motion/CMotionController.h"

class CGameOidZeth;

class CZethMotionFlightController : public CMotionController
{
public:
    enum FlightType : int
    {
        kFlightMechEntry = 0,
        kFlightUfoEntry = 1,
        kFlightUfoExit = 2,
    };
    static constexpr float kGravity = 9.8f; // the downward speed handed to the alien per second of flight

    // Copies the waypoints. A speed of 0 or less snaps each leg to its waypoint.
    CZethMotionFlightController(CGameOidZeth* zeth, Qorv::FixedArrayBase<Qorv::Vector3>& waypoints, float speed,
                                FlightType type, float finalYaw, bool jetpack, bool faceFinalYaw, bool smoothYaw);
    ~CZethMotionFlightController() override;

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return true; }
    // False once the flight has ended (the alien has been told).
    bool Stuff(float dt) override;

    // Finishes the flight at the next Stuff, on the current leg's waypoint.
    void SkipToEnd() { mbSkipToEnd = true; }
    bool IsSkipping() const { return mbSkipToEnd; }

    FlightType GetFlightType() const { return meType; }
    int GetWaypointCount() const { return miWaypointCount; }
    const Qorv::Vector3& GetWaypoint(int i) const { return mpWaypoints[i]; }
    int GetCurrentWaypoint() const { return miCurrentWaypoint; }
    float GetSpeed() const { return mfSpeed; }
    float GetFinalYaw() const { return mfFinalYaw; }
    bool GetJetpack() const { return mbJetpack; }
    bool GetFaceFinalYaw() const { return mbFaceFinalYaw; }
    bool GetSmoothYaw() const { return mbSmoothYaw; }

protected:
    // Starts the current leg from the alien's position.
    void _resetDampedValue();
    // Ends the flight: the alien at the smoothed position, jetpack off, told of the end.
    bool _finish(bool skipped);

    CGameOidZeth* mpZeth;
    Qorv::Vector3* mpWaypoints = nullptr; // default token, miWaypointCount entries
    int miWaypointCount = 0;
    float mfSpeed;
    FlightType meType;
    float mfFinalYaw;
    bool mbJetpack;
    bool mbFaceFinalYaw;
    bool mbSmoothYaw;
    bool mbSkipToEnd = false;
    int miCurrentWaypoint = 0;
    SinglyDampedVector mPosition;
    DampedFloat mYaw;
    bool mbLegStarted = false;
};
