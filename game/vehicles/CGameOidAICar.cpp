/*
 * Places an AI-driven car pose by pose, carries whoever rides on it along, and notes what the AI
 * asks of it. Drive keeps the pose before and after a move together with its game time, and
 * UpdateRider applies that same step to a rider, so riders are updated after Drive and within the
 * same tick. The desire methods only store a wish, count it or change the passengers' state; none
 * of them moves the car.
 */
#include "game/vehicles/CGameOidAICar.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/VectorMath.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAICar)
QORV_DEFINE_GETAS(CGameOidAICar, CGameOid)

void CGameOidAICar::GetProvidedRot(Qorv::Quat& rot) const
{
    Qorv::muBuildQuatFromYaw(rot, mfYaw);
}

void CGameOidAICar::Drive(const Qorv::Vector3& position, float yaw)
{
    // The old pose has to be saved before it is overwritten, since UpdateRider works from the
    // difference between the two.
    mMoveFrom = mPosition;
    mfMoveFromYaw = mfYaw;
    mPosition = position;
    mfYaw = yaw;
    muMoveTime = CGameTimer::GetMilliseconds();
    mbMoved = true;
}

CGameOidAICar* CGameOidAICar::GetRidingVehicleFromBody(const CGameRigidBody* body)
{
    CRigidBodyOwner* owner = body ? body->GetOwner() : nullptr;
    if (!owner || owner->GetRigidBodyOwnerType() != kRigidBodyOwnerAI)
        return nullptr;
    // The owner type covers AI bodies in general, so the cast can still give null for one that is
    // not a car.
    auto* car = static_cast<CGameOidAICar*>(owner->GetAs(&s_ClassInfo));
    return car && car->mbRideable ? car : nullptr;
}

void CGameOidAICar::UpdateRider(Qorv::Vector3& pos, Qorv::Quat& desired, Qorv::Quat& current) const
{
    // A move of an earlier tick has been carried already.
    if (!mbMoved || muMoveTime != CGameTimer::GetMilliseconds())
        return;
    // The rider's offset from the old centre is turned and added to the new centre. A rider 2
    // units from the centre stays 2 units away, whatever the turn.
    const float turn = mfYaw - mfMoveFromYaw;
    Qorv::Vector3 offset;
    Qorv::VectorRotateY(offset, pos - mMoveFrom, turn);
    pos = mPosition + offset;
    Qorv::Quat spin;
    Qorv::muBuildQuatFromYaw(spin, turn);
    // Both rotations get the same turn, so a rider halfway through turning keeps the rest of its
    // own turn.
    desired = spin * desired;
    current = spin * current;
}

void CGameOidAICar::AIDesireDrive(float throttle, float yaw)
{
    meDriveDesire = kDesireDrive;
    mfDesiredThrottle = throttle;
    mfDesiredYaw = yaw;
    Qorv::Log::Debug("AI", "car %s asked to drive at %.2f along %.3f", GetName(), throttle, yaw);
}

void CGameOidAICar::AIDesireDriveFast(float throttle, float yaw)
{
    meDriveDesire = kDesireDriveFast;
    mfDesiredThrottle = throttle;
    mfDesiredYaw = yaw;
    Qorv::Log::Debug("AI", "car %s asked to drive fast at %.2f along %.3f", GetName(), throttle, yaw);
}

void CGameOidAICar::AIDesireIdle()
{
    meDriveDesire = kDesireIdle;
    mfDesiredThrottle = 0.0f;
    Qorv::Log::Debug("AI", "car %s asked to stand", GetName());
}

void CGameOidAICar::AllowAutopilot(bool allow)
{
    mbAllowAutopilot = allow;
    Qorv::Log::Debug("AI", "car %s autopilot %s", GetName(), allow ? "allowed" : "off");
}

namespace {
constexpr uint32_t kHonkIntervalMs = 1000;
}

void CGameOidAICar::AIDesireHonk()
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    // The first honk passes whatever the clock says. After a honk at 5000 ms, requests are dropped
    // up to 5999 and 6000 honks again; the unsigned difference holds when the clock wraps.
    if (mbHonked && now - muLastHonk < kHonkIntervalMs)
        return;
    mbHonked = true;
    muLastHonk = now;
    ++muHonks;
    Qorv::Log::Debug("AI", "car %s honks", GetName());
}

void CGameOidAICar::AIDesireRev()
{
    ++muRevs;
    Qorv::Log::Debug("AI", "car %s revs", GetName());
}

void CGameOidAICar::AIDesireSpawnPassengers()
{
    if (mbPassengersDropped)
        return;
    mbPassengersDropped = true;
    Qorv::Log::Debug("AI", "car %s lets its passengers out", GetName());
    // An override set through SetPassengersOverride outranks the drop, so only the default hides
    // them here.
    if (mePassengerOverride == kPassengersDefault)
        mbPassengersShown = false;
}

void CGameOidAICar::SetPassengersOverride(EPassengerOverride value)
{
    mePassengerOverride = value;
    // Going back to the default does not bring back passengers who were already let out.
    mbPassengersShown =
        value == kPassengersShown || (value == kPassengersDefault && IsEnabled() && !mbPassengersDropped);
    Qorv::Log::Debug("AI", "car %s passengers %s", GetName(), mbPassengersShown ? "shown" : "hidden");
}
