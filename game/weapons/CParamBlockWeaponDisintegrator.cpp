/*
 * Maps the disintegrator's tuning to members and hands out capacity, damage, effects and fire
 * sound by upgrade level. Those getters share one clamp, then follow two layouts: damage has a
 * slot for each level, while the other three take level 0 from inherited weapon members and keep
 * the upgrades in arrays one entry shorter. References stay untyped until a getter casts them to
 * the class it returns, and _onLink uses the projectile getter to decide whether the block can
 * fire.
 */
#include "game/weapons/CParamBlockWeaponDisintegrator.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponDisintegrator, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponDisintegrator)

namespace {

// Brings a level into the range 0 to 2, so 5 reads as 2. The result indexes mafDamage directly;
// arrays that start at level 1 need a further - 1, so their getters must handle level 0 first.
unsigned int disintegratorLevel(unsigned int level)
{
    return level < CParamBlockWeaponDisintegrator::kNumLevels ? level : CParamBlockWeaponDisintegrator::kNumLevels - 1;
}

} // namespace

CParamBlockWeaponDisintegrator::~CParamBlockWeaponDisintegrator() = default;

CProjectileArchetype* CParamBlockWeaponDisintegrator::GetProjectileArchetype() const
{
    return ObjectReferenceAs<CProjectileArchetype>(maFireRows[0].mpProjectileArchetype);
}

uint32_t CParamBlockWeaponDisintegrator::GetMaxAmmo(unsigned int level) const
{
    level = disintegratorLevel(level);
    // Level 1 is slot 0 and level 2 is slot 1. An upgrade left at its default of 0 gives a
    // capacity of 0; it does not fall back to the base ammunition.
    const int32_t ammo = level == 0 ? miMaxAmmo : maiLevelMaxAmmo[level - 1];
    return ammo > 0 ? static_cast<uint32_t>(ammo) : 0u;
}

float CParamBlockWeaponDisintegrator::GetDamage(unsigned int level) const
{
    return mafDamage[disintegratorLevel(level)];
}

CParamBlockSimpleProjectileFX* CParamBlockWeaponDisintegrator::GetProjectileFX(unsigned int level) const
{
    level = disintegratorLevel(level);
    // An empty upgrade slot yields null instead of the base row's effects, so the caller has to
    // cope with null at any level.
    return ObjectReferenceAs<CParamBlockSimpleProjectileFX>(level == 0 ? maFireRows[0].mpProjectileEffectsParams
                                                                       : mapLevelFX[level - 1]);
}

CSoundArchetype* CParamBlockWeaponDisintegrator::GetFireSound(unsigned int level) const
{
    level = disintegratorLevel(level);
    // Same layout as the effects: the inherited sound serves level 0, and an empty slot for a
    // higher level gives null rather than that sound.
    return ObjectReferenceAs<CSoundArchetype>(level == 0 ? mpFireSound : mapLevelFireSound[level - 1]);
}

uint32_t CParamBlockWeaponDisintegrator::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    // A reference of another class fires nothing either.
    return result != 0 ? result : _requireProjectile(GetProjectileArchetype(), "a disintegrator block has no projectile archetype");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponDisintegrator::InitPropertyList()
{
    using B = CParamBlockWeaponDisintegrator;
    // Slot 0 means different levels here: it is the base level in mafDamage but level 1 in the
    // other three arrays. Pointer arrays step by sizeof(void*), so where pointers take 8 bytes the
    // level 2 effects lie 8 bytes past those of level 1.
    const Qorv::PropertyList::SField fields[] = {
        {Qorv::kPropertyTypeInstance, "Projectile Archetype Ref",
         offsetof(B, maFireRows) + offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)},
        {Qorv::kPropertyTypeInt, "Level 1 Max Ammo", offsetof(B, maiLevelMaxAmmo)},
        {Qorv::kPropertyTypeInt, "Level 2 Max Ammo", offsetof(B, maiLevelMaxAmmo) + sizeof(int32_t)},
        {Qorv::kPropertyTypeFloat, "Level Base Damage", offsetof(B, mafDamage)},
        {Qorv::kPropertyTypeFloat, "Level 1 Damage", offsetof(B, mafDamage) + sizeof(float)},
        {Qorv::kPropertyTypeFloat, "Level 2 Damage", offsetof(B, mafDamage) + 2 * sizeof(float)},
        {Qorv::kPropertyTypeInstance, "Level 1 FX", offsetof(B, mapLevelFX)},
        {Qorv::kPropertyTypeInstance, "Level 2 FX", offsetof(B, mapLevelFX) + sizeof(void*)},
        {Qorv::kPropertyTypeInstance, "Level 1 Fire Sound", offsetof(B, mapLevelFireSound)},
        {Qorv::kPropertyTypeInstance, "Level 2 Fire Sound", offsetof(B, mapLevelFireSound) + sizeof(void*)},
    };
    sPropertyList.AddNewProperties(fields);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponDisintegrator", "a property type is not registered or a name repeats; "
                                                             "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Level 1 FX", "CParamBlockSimpleProjectileFX"},
        {"Level 2 FX", "CParamBlockSimpleProjectileFX"},
        {"Level 1 Fire Sound", "CSoundArchetype"},
        {"Level 2 Fire Sound", "CSoundArchetype"},
        {"Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponDisintegrator", takes);
}
#pragma GCC diagnostic pop
