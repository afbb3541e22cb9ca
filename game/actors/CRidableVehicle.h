#pragma once
// What an avatar standing on a vehicle, run into by one or belching at one
// needs of it. The AI car implements it and its GetAs answers for
// s_ClassInfo, so the avatars below the car's room ride, get bumped and hold
// its drop-off without knowing the car's class.
#include "engine/core/math/Vector3.h"

class CGameOid;
class CGameRigidBody;
class CRuntimeTypeInfo;

namespace Qorv {
struct Quat;
}

class CRidableVehicle
{
public:
    static CRuntimeTypeInfo s_ClassInfo;

    virtual ~CRidableVehicle() = default;
    // The ridable vehicle that owns the body; null for any other body.
    static CRidableVehicle* GetRidingVehicleFromBody(const CGameRigidBody* body);

    // The vehicle as the actor it is.
    virtual CGameOid& GetVehicleOid() = 0;
    virtual bool IsRidable() const = 0;
    // Moves a rider standing on the vehicle with the vehicle's move of this
    // tick: position about the vehicle, both rotations turned by its turn.
    virtual void UpdateRider(Qorv::Vector3& pos, Qorv::Quat& desired, Qorv::Quat& current) const = 0;
    // Whether the vehicle pushes the on-foot alien over when it runs into it.
    virtual bool CanBumpZeth() const = 0;
    virtual bool IsBeingCarried() const = 0;
    virtual void GetVelocity(Qorv::Vector3& out) const = 0;
    virtual const Qorv::Vector3& GetPosition() const = 0;
    // No drop-off of its people until the delay has passed (a belched car keeps them a while).
    virtual void SuppressDropOff(float seconds) = 0;
};
