/*
 * Binds a tank's tuning values to named properties and turns the angular ones into radians after
 * loading. InitPropertyList ties each name to a member, and _onPostStuff then rewrites the angular
 * members in place, so the same field holds degrees before that step and radians after it. Whether
 * a value is wrapped depends on its meaning: directions and limits are, rates and spreads are not.
 * Code that reads the angles has to run after _onPostStuff.
 */
#include "game/bosses/cars/CParamBlockAITank.h"

#include <cstddef>
#include <initializer_list>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAITank, CParamBlockAICarArmed)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAITank)

CParamBlockAITank::~CParamBlockAITank() = default;

// The reference is held as an untyped pointer, so it is resolved to the weapon class on each call.
// Callers have to be ready for null.
CParamBlockWeapon* CParamBlockAITank::GetSecondaryWeaponParams() const
{
    return ObjectReferenceAs<CParamBlockWeapon>(mpSecondaryWeaponParams);
}

namespace {

// Degrees to radians, then into [-pi, pi] by one turn at most.
float tankRadiansWrapped(float degrees)
{
    // 270 degrees is 4.712 radians, above pi, so one turn is taken off and -1.571 is left, the
    // same heading as -90. Since just one turn is corrected, entered angles must lie within -540
    // to 540: 600 would still come out as 4.189.
    float radians = degrees * (Qorv::kPi / 180.0f);
    if (radians > Qorv::kPi)
        radians -= Qorv::kTwoPi;
    else if (radians < -Qorv::kPi)
        radians += Qorv::kTwoPi;
    return radians;
}

float tankRadians(float degrees)
{
    return degrees * (Qorv::kPi / 180.0f);
}

} // namespace

// Converts in place, so it must run once for each load: a second pass would scale the radians down
// again by pi/180. If the base class fails, its result is returned at once and the values are
// still in degrees.
uint32_t CParamBlockAITank::_onPostStuff()
{
    const uint32_t result = CParamBlockAICarArmed::_onPostStuff();
    if (result != 0)
        return result;
    // Turn speeds are not wrapped: a rate of 270 degrees a second is no quarter turn backwards.
    for (float* speed : {&mfBarrelYawSpeed, &mfBarrelPitchSpeed, &mfSecondaryWeaponYawSpeed,
                         &mfSecondaryWeaponPitchSpeed})
        *speed = tankRadians(*speed);
    // Each limit is wrapped on its own, without regard to its partner. Equal limits stay equal,
    // which keeps their meaning of no limit. A range across the half turn comes out with the
    // minimum above the maximum: 90 to 270 becomes 1.571 to -1.571.
    for (float* angle : {&mfTurretMinYaw, &mfTurretMaxYaw, &mfSecondaryTurretMinYaw, &mfSecondaryTurretMaxYaw})
        *angle = tankRadiansWrapped(*angle);
    // A spread is a width, not a heading: 200 degrees has to stay 3.491, where wrapping would make
    // it negative.
    mfSecondaryAimInaccuracyHorizontal = tankRadians(mfSecondaryAimInaccuracyHorizontal);
    mfSecondaryAimInaccuracyVertical = tankRadians(mfSecondaryAimInaccuracyVertical);
    // The pitch limits and the fire angle allowance carry no unit in their property names, yet
    // they are entered in degrees like the yaw limits.
    mfMainWeaponMinPitch = tankRadiansWrapped(mfMainWeaponMinPitch);
    mfMainWeaponMaxPitch = tankRadiansWrapped(mfMainWeaponMaxPitch);
    mfSecondaryWeaponMinPitch = tankRadiansWrapped(mfSecondaryWeaponMinPitch);
    mfSecondaryWeaponMaxPitch = tankRadiansWrapped(mfSecondaryWeaponMaxPitch);
    mfWeaponFireAngleAllowance = tankRadiansWrapped(mfWeaponFireAngleAllowance);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAITank::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using B = CParamBlockAITank;
    constexpr uint32_t kFloat = Qorv::kPropertyTypeFloat;
    constexpr uint32_t kInstance = Qorv::kPropertyTypeInstance;
    // A new angular property needs a line here and a conversion in _onPostStuff, or its member
    // keeps the entered degrees. Distances, delays, sound pitch and the pop-up and tread values
    // are used without conversion.
    const Field fields[] = {
        {kInstance, "Turret Move Sound Arch", offsetof(B, mpTurretMoveSound)},
        {kInstance, "Machine Gun Spin Up Sound Arch", offsetof(B, mpMachineGunSpinUpSound)},
        {kFloat, "Turret Sound Min Pitch", offsetof(B, mfTurretSoundMinPitch)},
        {kFloat, "Barrel Yaw Speed (deg/s)", offsetof(B, mfBarrelYawSpeed)},
        {kFloat, "Barrel Pitch Speed (deg/s)", offsetof(B, mfBarrelPitchSpeed)},
        {kFloat, "Barrel Acceleration (deg/s/s)", offsetof(B, mfBarrelAcceleration)},
        {kFloat, "Secondary Weapon Yaw Speed (deg/s)", offsetof(B, mfSecondaryWeaponYawSpeed)},
        {kFloat, "Secondary Weapon Pitch Speed (deg/s)", offsetof(B, mfSecondaryWeaponPitchSpeed)},
        {kFloat, "Turret Min Yaw (degrees)", offsetof(B, mfTurretMinYaw)},
        {kFloat, "Turret Max Yaw (degrees)", offsetof(B, mfTurretMaxYaw)},
        {kFloat, "Secondary Turret Min Yaw (degrees)", offsetof(B, mfSecondaryTurretMinYaw)},
        {kFloat, "Secondary Turret Max Yaw (degrees)", offsetof(B, mfSecondaryTurretMaxYaw)},
        {kFloat, "Secondary Aim Inaccuracy Horizontal (degrees)", offsetof(B, mfSecondaryAimInaccuracyHorizontal)},
        {kFloat, "Secondary Aim Inaccuracy Vertical (degrees)", offsetof(B, mfSecondaryAimInaccuracyVertical)},
        {kFloat, "Main Weapon Min Dist", offsetof(B, mfMainWeaponMinDist)},
        {kFloat, "Main Weapon Max Dist", offsetof(B, mfMainWeaponMaxDist)},
        {kFloat, "Secondary Weapon Min Dist", offsetof(B, mfSecondaryWeaponMinDist)},
        {kFloat, "Secondary Weapon Max Dist", offsetof(B, mfSecondaryWeaponMaxDist)},
        {kFloat, "Secondary Weapon Min Aiming Delay", offsetof(B, mfSecondaryWeaponMinAimingDelay)},
        {kFloat, "Secondary Weapon Max Aiming Delay", offsetof(B, mfSecondaryWeaponMaxAimingDelay)},
        {kFloat, "Main Weapon Min Pitch", offsetof(B, mfMainWeaponMinPitch)},
        {kFloat, "Main Weapon Max Pitch", offsetof(B, mfMainWeaponMaxPitch)},
        {kFloat, "Secondary Weapon Min Pitch", offsetof(B, mfSecondaryWeaponMinPitch)},
        {kFloat, "Secondary Weapon Max Pitch", offsetof(B, mfSecondaryWeaponMaxPitch)},
        {kFloat, "Secondary Reload Time", offsetof(B, mfSecondaryReloadTime)},
        {kFloat, "Weapon Fire Angle Allowance", offsetof(B, mfWeaponFireAngleAllowance)},
        {kFloat, "Secondary Weapon Spin Up Time", offsetof(B, mfSecondaryWeaponSpinUpTime)},
        {kInstance, "Secondary Weapon Params", offsetof(B, mpSecondaryWeaponParams)},
        {Qorv::kPropertyTypeBool, "Can Turn In Place", offsetof(B, mbCanTurnInPlace)},
        {Qorv::kPropertyTypeBool, "Turret", offsetof(B, mbTurret)},
        {kFloat, "Turret Pop-up distance", offsetof(B, mfTurretPopUpDistance)},
        {kFloat, "Turret Pop-up speed", offsetof(B, mfTurretPopUpSpeed)},
        {kFloat, "Tank Tread MetersPerSecond", offsetof(B, mfTankTreadMetersPerSecond)},
        {kInstance, "Turret Physics Params", offsetof(B, mpTurretPhysicsParams)},
        {kInstance, "Barrel Physics Params", offsetof(B, mpBarrelPhysicsParams)},
    };
    sPropertyList.AddNewProperties(fields);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Turret Move Sound Arch", "CSoundArchetype"},
        {"Machine Gun Spin Up Sound Arch", "CSoundArchetype"},
        {"Secondary Weapon Params", "CParamBlockWeapon"},
        {"Turret Physics Params", "CPhysicsParams"},
        {"Barrel Physics Params", "CPhysicsParams"},
    };
    // Each of the five instance properties above has its class in this table; a new reference
    // needs an entry too if its class is to be checked.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockAITank", takes);
    // A failed registration is logged but does not stop loading; a member whose property was not
    // added keeps its default from the header.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAITank", "a property type is not registered or a name repeats; not all "
                                                "properties are read");
}
#pragma GCC diagnostic pop
