/*
 * Loads the ion mine's charge, launch and explosion tuning, and picks ammunition and explosion by
 * upgrade level. InitPropertyList binds the labels to members, _onPostStuff turns the launch angle
 * into radians in place, and _onLink refuses a block whose projectile does not resolve to an ion
 * bolt archetype. Level 0 ammunition comes from the inherited capacity, whereas explosions have a
 * slot for the base level too, so the two getters index differently. The getters for references
 * cast them to their class at each call.
 */
#include "game/weapons/CParamBlockWeaponIonMine.h"

#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponIonMine, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponIonMine)

CParamBlockWeaponIonMine::~CParamBlockWeaponIonMine() = default;

CProjectileIonBoltArchetype* CParamBlockWeaponIonMine::GetProjectileArchetype() const
{
    return ObjectReferenceAs<CProjectileIonBoltArchetype>(maFireRows[0].mpProjectileArchetype);
}

CSoundArchetype* CParamBlockWeaponIonMine::GetChargeUpSound() const
{
    // This class's _onLink does not require the sound, so a caller has to allow for null.
    return ObjectReferenceAs<CSoundArchetype>(mpChargeUpSound);
}

uint32_t CParamBlockWeaponIonMine::GetMaxAmmo(unsigned int level) const
{
    // Clamped first, so that the subtraction below stays inside the table: level 1 reads slot 0
    // and level 2 slot 1. A negative entry such as -5 counts as 0.
    level = level < kLevels ? level : kLevels - 1;
    const int32_t ammo = level == 0 ? miMaxAmmo : maiLevelMaxAmmo[level - 1];
    return ammo > 0 ? static_cast<uint32_t>(ammo) : 0u;
}

const CParamBlockStunAndDamage* CParamBlockWeaponIonMine::GetExplosion(unsigned int level) const
{
    // No - 1 here, because slot 0 is the base explosion. An empty slot does not fall back to a
    // lower level, and this class's link check does not look at it.
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mapExplosion[level < kLevels ? level : kLevels - 1]);
}

uint32_t CParamBlockWeaponIonMine::_onPostStuff()
{
    const uint32_t result = CParamBlockWeapon::_onPostStuff();
    if (result != 0)
        return result;
    // The right side is worked out first, so 90 is multiplied by about 0.01745 and stored as about
    // 1.571. Running this again on the same value would shrink the angle a second time.
    mfLaunchAngle *= Qorv::kPi / 180.0f;
    return 0;
}

uint32_t CParamBlockWeaponIonMine::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    // A base failure is returned as it is; otherwise the result of the projectile check becomes
    // the result of the link.
    return result != 0 ? result
                       : _requireProjectile(GetProjectileArchetype(), "an ion mine block has no ion bolt archetype");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponIonMine::InitPropertyList()
{
    using B = CParamBlockWeaponIonMine;
    // The explosion labels start at the base level and the ammunition labels at level 1, so "Level
    // 1" is slot 1 of mapExplosion but slot 0 of maiLevelMaxAmmo. The first array steps by pointer
    // size, the second by sizeof(int32_t).
    const Qorv::PropertyList::SField fields[] = {
        {Qorv::kPropertyTypeFloat, "Min Velocity", offsetof(B, mfMinVelocity)},
        {Qorv::kPropertyTypeFloat, "Max Velocity", offsetof(B, mfMaxVelocity)},
        {Qorv::kPropertyTypeFloat, "Max Charge Time", offsetof(B, mfMaxChargeTime)},
        {Qorv::kPropertyTypeFloat, "Launch Angle (PSP only)", offsetof(B, mfLaunchAngle)},
        {Qorv::kPropertyTypeInstance, "Projectile Archetype Ref",
         offsetof(B, maFireRows) + offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)},
        {Qorv::kPropertyTypeInstance, "Charge Up Sound Ref", offsetof(B, mpChargeUpSound)},
        {Qorv::kPropertyTypeFloat, "Charge Up Sound Max Pitch Bend", offsetof(B, mfChargeUpSoundMaxPitchBend)},
        {Qorv::kPropertyTypeInstance, "Charge Up Vib. Seq.", offsetof(B, mpChargeUpVib)},
        {Qorv::kPropertyTypeInstance, "Detonate Vib. Seq.", offsetof(B, mpDetonateVib)},
        {Qorv::kPropertyTypeInt, "Level 1 Max Ammo", offsetof(B, maiLevelMaxAmmo)},
        {Qorv::kPropertyTypeInt, "Level 2 Max Ammo", offsetof(B, maiLevelMaxAmmo) + sizeof(int32_t)},
        {Qorv::kPropertyTypeInstance, "Base Explosion", offsetof(B, mapExplosion)},
        {Qorv::kPropertyTypeInstance, "Level 1 Explosion", offsetof(B, mapExplosion) + sizeof(void*)},
        {Qorv::kPropertyTypeInstance, "Level 2 Explosion", offsetof(B, mapExplosion) + 2 * sizeof(void*)},
    };
    sPropertyList.AddNewProperties(fields);
    // A property that could not be added leaves a warning and the block still loads, so a wrong
    // label or type shows up as a member that ignores its data.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponIonMine", "a property type is not registered or a name repeats; "
                                                       "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Charge Up Sound Ref", "CSoundArchetype"},
        {"Charge Up Vib. Seq.", "CVibrationSequence"},
        {"Detonate Vib. Seq.", "CVibration"}, // a one-shot, despite its label
        {"Base Explosion", "CParamBlockStunAndDamage"},
        {"Level 1 Explosion", "CParamBlockStunAndDamage"},
        {"Level 2 Explosion", "CParamBlockStunAndDamage"},
        {"Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponIonMine", takes);
}
#pragma GCC diagnostic pop
