/*
 * Registers the tank's tuning block, lists its ten rows and converts its angles after loading.
 * Values arrive in degrees through the offsets given in InitPropertyList; _onPostStuff then runs
 * the parent's step and rewrites the four pitches and the aim tolerance in radians. The distances
 * and the turret flag stay as read.
 */
#include "game/bosses/CParamBlockAITank.h"

#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAITank, CParamBlockAICarArmed)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAITank)

CParamBlockAITank::~CParamBlockAITank() = default;

namespace {

// Degrees to radians, then into [-pi, pi] by one turn at most.
float tankRadiansWrapped(float degrees)
{
    float radians = degrees * (Qorv::kPi / 180.0f);
    // For example, 270 degrees is 4.712, above pi, and becomes -1.571, the same direction. With a
    // single turn taken off, inputs between -540 and 540 degrees end up in range.
    if (radians > Qorv::kPi)
        radians -= Qorv::kTwoPi;
    else if (radians < -Qorv::kPi)
        radians += Qorv::kTwoPi;
    return radians;
}

} // namespace

// Overwrites degrees with radians in the same fields, so it must run once per load.
uint32_t CParamBlockAITank::_onPostStuff()
{
    const uint32_t result = CParamBlockAICarArmed::_onPostStuff();
    // If the parent fails, the angles are left in degrees and its code is passed on.
    if (result != 0)
        return result;
    // Each bound is converted on its own: a window from -10 to 20 degrees becomes -0.175 to 0.349.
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
    using B = CParamBlockAITank;
    // Fixes the type to float, so it suits only float fields. It captures nothing, as the list is
    // static.
    const auto f = [](const char* label, size_t offset) {
        sPropertyList.AddNewProperty(Qorv::kPropertyTypeFloat, label, static_cast<unsigned int>(offset));
    };
    f("Main Weapon Min Dist", offsetof(B, mfMainWeaponMinDist));
    f("Main Weapon Max Dist", offsetof(B, mfMainWeaponMaxDist));
    f("Secondary Weapon Min Dist", offsetof(B, mfSecondaryWeaponMinDist));
    f("Secondary Weapon Max Dist", offsetof(B, mfSecondaryWeaponMaxDist));
    f("Main Weapon Min Pitch", offsetof(B, mfMainWeaponMinPitch));
    f("Main Weapon Max Pitch", offsetof(B, mfMainWeaponMaxPitch));
    f("Secondary Weapon Min Pitch", offsetof(B, mfSecondaryWeaponMinPitch));
    f("Secondary Weapon Max Pitch", offsetof(B, mfSecondaryWeaponMaxPitch));
    f("Weapon Fire Angle Allowance", offsetof(B, mfWeaponFireAngleAllowance));
    // Added directly because the helper above would register this bool as a float.
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeBool, "Turret",
                                 static_cast<unsigned int>(offsetof(CParamBlockAITank, mbTurret)));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAITank", "a property type is not registered or a name repeats; not all "
                                                "properties are read");
}
#pragma GCC diagnostic pop
