/*
 * Describes the properties shared by the weapon blocks and prepares the loaded values for use. A
 * static table ties each label to a type and a byte offset, and InitPropertyList adds that table
 * to the class's list before naming the object classes its references accept. After loading,
 * _onPostStuff turns the targeting cone from an angle into a cosine. Derived blocks call the base
 * step first and build on its result, and can use _requireProjectile to report a missing
 * archetype.
 */
#include "game/weapons/CParamBlockWeapon.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/CSoundArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeapon, CGameObject)
QORV_SHARED_DEFINITION(CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeapon)

CParamBlockWeapon::~CParamBlockWeapon() = default;

uint32_t CParamBlockWeapon::_onPostStuff()
{
    // A nonzero result from the base is passed on at once, leaving the cone still in degrees.
    const uint32_t result = CGameObject::_onPostStuff();
    if (result != 0)
        return result;
    // Targeting compares cosines.
    mTargetingParams.mfConeCosine = std::cos(mTargetingParams.mfConeCosine * Qorv::kRadiansPerDegreeShort);
    return 0;
}

// Meant to be returned directly by a caller: 0 when the archetype is there, otherwise the given
// message is logged and the result is -1 as an unsigned value, which callers treat as failure.
uint32_t CParamBlockWeapon::_requireProjectile(const void* archetype, const char* missing)
{
    if (archetype)
        return 0;
    Qorv::Log::Error("Weapons", "%s", missing);
    return static_cast<uint32_t>(-1);
}

namespace {

// Short names that keep the table's rows readable. The type in a row has to agree with the member
// at its offset, because the offset carries no type of its own.
constexpr uint32_t kWeaponFloat = Qorv::kPropertyTypeFloat;
constexpr uint32_t kWeaponInt = Qorv::kPropertyTypeInt;
constexpr uint32_t kWeaponBool = Qorv::kPropertyTypeBool;
constexpr uint32_t kWeaponVector = Qorv::kPropertyTypeVector;
constexpr uint32_t kWeaponInstance = Qorv::kPropertyTypeInstance;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define WEAPON_AT(field) offsetof(CParamBlockWeapon, field)
// Adds up the array's offset, the whole rows before the wanted one and the field's place within a
// row, so row 2 skips two full SFireRow sizes. Row 0 is the base row, 1 the saucer's and 2
// Gorbo's, although the table lists Gorbo's labels before the saucer's. The table has no label for
// a row's projectile archetype: the laser block adds its own property for it, and the turret block
// sets it at link.
#define WEAPON_ROW_AT(row, field)                                                                                      \
    (offsetof(CParamBlockWeapon, maFireRows) + (row) * sizeof(CParamBlockWeapon::SFireRow) +                           \
     offsetof(CParamBlockWeapon::SFireRow, field))
// In list order: the editor shows them so, and a stream matches them by label and type.
const Qorv::PropertyList::SField kWeaponLabels[] = {
    {kWeaponInstance, "Weapon Mesh Archetype Ref", WEAPON_AT(mpWeaponMeshArchetype)},
    {kWeaponBool, "Autolock's Target", WEAPON_AT(mbAutolocksTarget)},
    {kWeaponInt, "Max Ammo", WEAPON_AT(miMaxAmmo)},
    {kWeaponBool, "Infinite Ammo", WEAPON_AT(mbInfiniteAmmo)},
    {kWeaponVector, "Muzzle Offset", WEAPON_AT(mMuzzleOffset)},
    {kWeaponFloat, "Projectile Speed", WEAPON_ROW_AT(0, mfProjectileSpeed)},
    {kWeaponFloat, "Max Projectile Speed", WEAPON_ROW_AT(0, mfMaxProjectileSpeed)},
    {kWeaponFloat, "Fire Delay", WEAPON_ROW_AT(0, mfFireDelay)},
    {kWeaponFloat, "Range", WEAPON_ROW_AT(0, mfRange)},
    {kWeaponFloat, "Aiming Sphere Radius (Wii only)", WEAPON_AT(mfAimingSphereRadius)},
    {kWeaponFloat, "Gorbo Projectile Speed", WEAPON_ROW_AT(2, mfProjectileSpeed)},
    {kWeaponFloat, "Gorbo Max Projectile Speed", WEAPON_ROW_AT(2, mfMaxProjectileSpeed)},
    {kWeaponFloat, "Gorbo Fire Delay", WEAPON_ROW_AT(2, mfFireDelay)},
    {kWeaponFloat, "Gorbo Range", WEAPON_ROW_AT(2, mfRange)},
    {kWeaponFloat, "Saucer Projectile Speed", WEAPON_ROW_AT(1, mfProjectileSpeed)},
    {kWeaponFloat, "Saucer Max Projectile Speed", WEAPON_ROW_AT(1, mfMaxProjectileSpeed)},
    {kWeaponFloat, "Saucer Fire Delay", WEAPON_ROW_AT(1, mfFireDelay)},
    {kWeaponFloat, "Saucer Range", WEAPON_ROW_AT(1, mfRange)},
    {kWeaponInstance, "Fire Sound Ref", WEAPON_AT(mpFireSound)},
    {kWeaponInstance, "Out of Ammo Sound", WEAPON_AT(mpOutOfAmmoSound)},
    {kWeaponInstance, "Muzzle Flash Effect", WEAPON_AT(mpMuzzleFlashEffect)},
    {kWeaponInstance, "Base Projectile Effects Params", WEAPON_ROW_AT(0, mpProjectileEffectsParams)},
    {kWeaponInstance, "Persistant Effect Arch", WEAPON_AT(mpPersistantEffectArch)},
    {kWeaponVector, "Persistant Effect Offset", WEAPON_AT(mPersistantEffectOffset)},
    {kWeaponInstance, "Persistant EMP Effect Arch", WEAPON_AT(mpPersistantEMPEffectArch)},
    {kWeaponInstance, "Fire Projectile Vib.", WEAPON_AT(mpFireProjectileVib)},
    {kWeaponInstance, "No Ammo Vib.", WEAPON_AT(mpNoAmmoVib)},
    {kWeaponFloat, "Target Cone Angle (deg)", WEAPON_AT(mTargetingParams) + offsetof(STargetingParams, mfConeCosine)},
    {kWeaponFloat, "Target Range Limit", WEAPON_AT(mfTargetRangeLimit)},
    {kWeaponFloat, "Target Cone Forgiveness",
     WEAPON_AT(mTargetingParams) + offsetof(STargetingParams, mfConeForgiveness)},
    {kWeaponFloat, "Target Angle - Distance Priority",
     WEAPON_AT(mTargetingParams) + offsetof(STargetingParams, mfAngleDistancePriority)},
};
#undef WEAPON_ROW_AT
#undef WEAPON_AT
#pragma GCC diagnostic pop

} // namespace

void CParamBlockWeapon::InitPropertyList()
{
    // Has to come first, because the calls below look the properties up by label in this list. The
    // labels must be spelled as in the table, "Persistant" included.
    sPropertyList.AddNewProperties(kWeaponLabels);
    using Qorv::Game::InstanceProperty;
    // These three take the name from the class's own type information, so a renamed class is
    // followed here, whereas the names in the table below are literals that have to be changed by
    // hand.
    InstanceProperty::SetObjectClass(sPropertyList, "Fire Sound Ref", CSoundArchetype::s_ClassInfo.GetName());
    InstanceProperty::SetObjectClass(sPropertyList, "Out of Ammo Sound", CSoundArchetype::s_ClassInfo.GetName());
    InstanceProperty::SetObjectClass(sPropertyList, "Muzzle Flash Effect", CEffectArchetype::s_ClassInfo.GetName());
    // A failure here only logs a warning; the rest of the setup still runs with the properties
    // that were added.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeapon", "a property type is not registered or a name repeats; not all "
                                                "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Weapon Mesh Archetype Ref", "CVisualArchetype"},
        {"Persistant Effect Arch", "CVisualArchetype"},
        {"Persistant EMP Effect Arch", "CVisualArchetype"},
        {"Fire Projectile Vib.", "CVibration"},
        {"No Ammo Vib.", "CVibration"},
        {"Base Projectile Effects Params", "CParamBlockSimpleProjectileFX"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeapon", takes);
}
