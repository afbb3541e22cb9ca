/*
 * Loads and hands out the per-level tuning of a projectile weapon. InitPropertyList ties property
 * names to reference slots by byte offset, including one slot inside the base class's fire rows,
 * and states the class expected of each reference. At link the base class's fire sound is copied
 * into level 0 of the sound table and the projectile is checked. The getters clamp the level and
 * give the untyped slot its type, so the level 0 fire sound can be had only once linking has run.
 */
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/state/CPlayer.h"
#include "game/state/CVibration.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponSplitter, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponSplitter)

namespace {

// Keeps an index inside the four-entry tables: 2 stays 2, while 4 and above become 3. The level is
// unsigned, so a negative number passed in wraps to a huge one and also reads the last entry.
unsigned int splitterLevel(unsigned int level)
{
    return level < CParamBlockWeaponSplitter::kLevels ? level : CParamBlockWeaponSplitter::kLevels - 1;
}

} // namespace

CParamBlockWeaponSplitter::~CParamBlockWeaponSplitter() = default;

// The projectile sits in an inherited fire row, not in a member of this class. The row chosen here
// must be the one whose offset InitPropertyList registers, or the loaded reference would not be
// found.
CProjectileSplitterArch* CParamBlockWeaponSplitter::GetProjectileArchetype() const
{
    return ObjectReferenceAs<CProjectileSplitterArch>(maFireRows[CPlayer::kAvatarModeUfo].mpProjectileArchetype);
}

const CParamBlockStunAndDamage* CParamBlockWeaponSplitter::GetExplosion(unsigned int level) const
{
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mapExplosion[splitterLevel(level)]);
}

const CParamBlockStunAndDamage* CParamBlockWeaponSplitter::GetKnockback(unsigned int level) const
{
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mapKnockback[splitterLevel(level)]);
}

// Slot 0 stays empty until _onLink fills it; slots 1 to 3 have properties of their own.
CSoundArchetype* CParamBlockWeaponSplitter::GetFireSound(unsigned int level) const
{
    return ObjectReferenceAs<CSoundArchetype>(mapFireSound[splitterLevel(level)]);
}

// Here the base level has its own property, so no slot depends on the copy made at link.
const CVibrationSequence* CParamBlockWeaponSplitter::GetDetonateVibration(unsigned int level) const
{
    return ObjectReferenceAs<CVibrationSequence>(mapDetonateVibSeq[splitterLevel(level)]);
}

uint32_t CParamBlockWeaponSplitter::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    // A base failure returns before the copy, so the sound table is left as it was loaded.
    if (result != 0)
        return result;
    // The property table has no row for a base fire sound, so without this copy GetFireSound(0)
    // would find an empty slot. It follows the base link and takes the reference as that step left
    // it.
    mapFireSound[0] = mpFireSound;
    // The class table below names CSimpleProjectileArchetype for this reference, whereas the
    // getter asks for CProjectileSplitterArch. The code returned here becomes the result of the
    // link.
    return _requireProjectile(GetProjectileArchetype(), "a splitter block has no splitter charge archetype in "
                                                        "\"Projectile Archetype Ref\"");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponSplitter::InitPropertyList()
{
    using B = CParamBlockWeaponSplitter;
    using namespace Qorv;
    // Distance between neighbouring levels in the reference tables. With 8-byte pointers, "Level 3
    // Explosion" lies 24 bytes past the base entry.
    constexpr size_t kRef = sizeof(void*);
    // The first row's offset is a sum of three parts: the start of the inherited fire rows, the
    // whole rows to skip up to kAvatarModeUfo, and the member's place within that row. The
    // per-level rows step from the start of their table, so a larger kLevels also needs new rows
    // here and in the class table.
    const Qorv::PropertyList::SField fields[] = {
        {kPropertyTypeInstance, "Projectile Archetype Ref",
         offsetof(B, maFireRows) + CPlayer::kAvatarModeUfo * sizeof(CParamBlockWeapon::SFireRow) +
             offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)},
        {kPropertyTypeAsset, "Targeting Reticule", offsetof(B, mpTargetingReticule), "RENDEROB"},
        {kPropertyTypeFloat, "Targeting Y Offset", offsetof(B, mfTargetingYOffset)},
        {kPropertyTypeInstance, "Base Explosion", offsetof(B, mapExplosion)},
        {kPropertyTypeInstance, "Level 1 Explosion", offsetof(B, mapExplosion) + kRef},
        {kPropertyTypeInstance, "Level 2 Explosion", offsetof(B, mapExplosion) + 2 * kRef},
        {kPropertyTypeInstance, "Level 3 Explosion", offsetof(B, mapExplosion) + 3 * kRef},
        {kPropertyTypeInstance, "Base Knockback", offsetof(B, mapKnockback)},
        {kPropertyTypeInstance, "Level 1 Knockback", offsetof(B, mapKnockback) + kRef},
        {kPropertyTypeInstance, "Level 2 Knockback", offsetof(B, mapKnockback) + 2 * kRef},
        {kPropertyTypeInstance, "Level 3 Knockback", offsetof(B, mapKnockback) + 3 * kRef},
        {kPropertyTypeInstance, "Level 1 Fire Sound", offsetof(B, mapFireSound) + kRef},
        {kPropertyTypeInstance, "Level 2 Fire Sound", offsetof(B, mapFireSound) + 2 * kRef},
        {kPropertyTypeInstance, "Level 3 Fire Sound", offsetof(B, mapFireSound) + 3 * kRef},
        {kPropertyTypeInstance, "Base Detonate Vib. Seq.", offsetof(B, mapDetonateVibSeq)},
        {kPropertyTypeInstance, "Level 1 Detonate Vib. Seq.", offsetof(B, mapDetonateVibSeq) + kRef},
        {kPropertyTypeInstance, "Level 2 Detonate Vib. Seq.", offsetof(B, mapDetonateVibSeq) + 2 * kRef},
        {kPropertyTypeInstance, "Level 3 Detonate Vib. Seq.", offsetof(B, mapDetonateVibSeq) + 3 * kRef},
    };
    sPropertyList.AddNewProperties(fields);
    // A failed row is logged and set-up carries on with the reference classes.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponSplitter", "a property type is not registered or a name repeats; "
                                                        "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Base Explosion", "CParamBlockStunAndDamage"},
        {"Level 1 Explosion", "CParamBlockStunAndDamage"},
        {"Level 2 Explosion", "CParamBlockStunAndDamage"},
        {"Level 3 Explosion", "CParamBlockStunAndDamage"},
        {"Base Knockback", "CParamBlockStunAndDamage"},
        {"Level 1 Knockback", "CParamBlockStunAndDamage"},
        {"Level 2 Knockback", "CParamBlockStunAndDamage"},
        {"Level 3 Knockback", "CParamBlockStunAndDamage"},
        {"Level 1 Fire Sound", "CSoundArchetype"},
        {"Level 2 Fire Sound", "CSoundArchetype"},
        {"Level 3 Fire Sound", "CSoundArchetype"},
        {"Base Detonate Vib. Seq.", "CVibrationSequence"},
        {"Level 1 Detonate Vib. Seq.", "CVibrationSequence"},
        {"Level 2 Detonate Vib. Seq.", "CVibrationSequence"},
        {"Level 3 Detonate Vib. Seq.", "CVibrationSequence"},
        {"Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    };
    // Names are matched to the rows added above, so a renamed property has to be renamed in both
    // tables.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponSplitter", takes);
}
#pragma GCC diagnostic pop
