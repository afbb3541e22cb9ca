/*
 * Loads the generic gun block, converts its launch angles and requires a projectile for fire row
 * 0. InitPropertyList points its labels straight into the base class's fire rows, giving each
 * avatar kind its own archetype and effects. _onPostStuff rewrites the angles in place, and
 * _onLink checks the base row's archetype after the base class has linked.
 */
#include "game/weapons/CParamBlockWeaponGenericGun.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponGenericGun, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponGenericGun)

namespace {

constexpr float kGenericGunRadiansPerDegree = 0.01745329f;

} // namespace

CParamBlockWeaponGenericGun::~CParamBlockWeaponGenericGun() = default;

uint32_t CParamBlockWeaponGenericGun::_onPostStuff()
{
    const uint32_t result = CParamBlockWeapon::_onPostStuff();
    if (result != 0)
        return result;
    // 45 degrees becomes about 0.785 radians. The members are overwritten, so a second pass over
    // the same loaded values would scale them again, and code that wants radians must read them
    // after this step.
    mfLaunchAngleMin *= kGenericGunRadiansPerDegree;
    mfLaunchAngleMax *= kGenericGunRadiansPerDegree;
    return 0;
}

uint32_t CParamBlockWeaponGenericGun::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // Rows 1 and 2 are not checked here, since an empty archetype there falls back to this one.
    // The cast turns an object of another class into null, which counts as missing.
    return _requireProjectile(ObjectReferenceAs<CSimpleProjectileArchetype>(maFireRows[0].mpProjectileArchetype),
                              "a generic gun block has no projectile archetype for its base row");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponGenericGun::InitPropertyList()
{
    using B = CParamBlockWeaponGenericGun;
    using R = CParamBlockWeapon::SFireRow;
    // Row n starts at rows + n * row: on foot is 0, saucer 1 and mech 2. With 8-byte pointers a
    // row is 32 bytes and its archetype lies at 16, so the saucer's archetype is at rows + 48 and
    // the mech's at rows + 80.
    const size_t rows = offsetof(B, maFireRows);
    const size_t row = sizeof(R);
    // The table is not in row order: the Gorbo entries fill row 2, and the Saucer and UFO entries
    // after them fill row 1.
    const Qorv::PropertyList::SField fields[] = {
        {Qorv::kPropertyTypeInt, "Max Ammo Loaded (0 for infinite)", offsetof(B, miMaxAmmoLoaded)},
        {Qorv::kPropertyTypeFloat, "Launch AngleMin", offsetof(B, mfLaunchAngleMin)},
        {Qorv::kPropertyTypeFloat, "Launch AngleMax", offsetof(B, mfLaunchAngleMax)},
        {Qorv::kPropertyTypeInstance, "Projectile Archetype Ref", rows + offsetof(R, mpProjectileArchetype)},
        {Qorv::kPropertyTypeInstance, "Projectile FX for Zeth", rows + offsetof(R, mpProjectileEffectsParams)},
        {Qorv::kPropertyTypeInstance, "Gorbo Projectile Archetype Ref",
         rows + 2 * row + offsetof(R, mpProjectileArchetype)},
        {Qorv::kPropertyTypeInstance, "Projectile FX for Gorbo",
         rows + 2 * row + offsetof(R, mpProjectileEffectsParams)},
        {Qorv::kPropertyTypeInstance, "Saucer Projectile Archetype Ref",
         rows + row + offsetof(R, mpProjectileArchetype)},
        {Qorv::kPropertyTypeInstance, "Projectile FX for UFO", rows + row + offsetof(R, mpProjectileEffectsParams)},
    };
    sPropertyList.AddNewProperties(fields);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponGenericGun", "a property type is not registered or a name repeats; "
                                                          "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Projectile FX for Zeth", "CParamBlockSimpleProjectileFX"},
        {"Projectile FX for Gorbo", "CParamBlockSimpleProjectileFX"},
        {"Projectile FX for UFO", "CParamBlockSimpleProjectileFX"},
        {"Projectile Archetype Ref", "CSimpleProjectileArchetype"},
        {"Gorbo Projectile Archetype Ref", "CSimpleProjectileArchetype"},
        {"Saucer Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponGenericGun", takes);
}
#pragma GCC diagnostic pop
