/*
 * Ties the ball lightning's labels to members by byte offset, checks the block when it links, and
 * answers the weapon's queries by upgrade level. InitPropertyList describes where loaded values
 * land; _onLink then puts the arc counts under their cap and demands a usable archetype. The level
 * getters clamp their index, so a caller can pass an upgrade level unchecked. The projectile
 * reference sits in the base class's fire row 0, which GetProjectileArchetype reads both for
 * callers and for the link check.
 */
#include "game/weapons/CParamBlockWeaponBallLightning.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CountCap.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponBallLightning, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponBallLightning)

CParamBlockWeaponBallLightning::~CParamBlockWeaponBallLightning() = default;

CProjectileBallLightningArch* CParamBlockWeaponBallLightning::GetProjectileArchetype() const
{
    // Row 0 holds an untyped pointer; the cast gives null when the linked object is not a ball
    // archetype, and _onLink relies on that to reject it.
    return ObjectReferenceAs<CProjectileBallLightningArch>(maFireRows[0].mpProjectileArchetype);
}

uint32_t CParamBlockWeaponBallLightning::GetNumArcs(unsigned int level) const
{
    // Level 7 reads index 3, the last of four entries. The sign test below comes before the cast
    // because -1 cast straight to uint32_t would become 4294967295 arcs.
    const int32_t arcs = maiNumArcs[level < kLevels ? level : kLevels - 1];
    return arcs > 0 ? static_cast<uint32_t>(arcs) : 0u;
}

float CParamBlockWeaponBallLightning::GetZapDamagePerSecond(unsigned int level) const
{
    return mafZapDamagePerSecond[level < kLevels ? level : kLevels - 1];
}

uint32_t CParamBlockWeaponBallLightning::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // Index order must match maiNumArcs, and the strings repeat the labels in InitPropertyList, so
    // a renamed label needs changing in both places.
    static const char* const kArcLabels[kLevels] = {"Base Num of Lightning Arcs", "Level 1 Num of Lightning Arcs",
                                                    "Level 2 Num of Lightning Arcs", "Level 3 Num of Lightning Arcs"};
    for (unsigned int level = 0; level < kLevels; ++level)
        CapCount(*this, kArcLabels[level], maiNumArcs[level], kMaxArcs);
    return _requireProjectile(GetProjectileArchetype(), "a ball lightning block has no ball archetype");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponBallLightning::InitPropertyList()
{
    using B = CParamBlockWeaponBallLightning;
    // Levels are consecutive array elements, so level n lies n element sizes past the start: the
    // level 2 arc count is at 2 * 4 = 8 bytes. A reordered or retyped array needs its rows here
    // changed with it.
    const Qorv::PropertyList::SField fields[] = {
        {Qorv::kPropertyTypeFloat, "Max Speed", offsetof(B, mfMaxSpeed)},
        {Qorv::kPropertyTypeInstance, "Projectile Archetype Ref",
         offsetof(B, maFireRows) + offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)},
        {Qorv::kPropertyTypeInt, "Base Num of Lightning Arcs", offsetof(B, maiNumArcs)},
        {Qorv::kPropertyTypeInt, "Level 1 Num of Lightning Arcs", offsetof(B, maiNumArcs) + sizeof(int32_t)},
        {Qorv::kPropertyTypeInt, "Level 2 Num of Lightning Arcs", offsetof(B, maiNumArcs) + 2 * sizeof(int32_t)},
        {Qorv::kPropertyTypeInt, "Level 3 Num of Lightning Arcs", offsetof(B, maiNumArcs) + 3 * sizeof(int32_t)},
        {Qorv::kPropertyTypeFloat, "Base Zap Damage Per Second", offsetof(B, mafZapDamagePerSecond)},
        {Qorv::kPropertyTypeFloat, "Level 1 Zap Damage Per Second", offsetof(B, mafZapDamagePerSecond) + sizeof(float)},
        {Qorv::kPropertyTypeFloat, "Level 2 Zap Damage Per Second",
         offsetof(B, mafZapDamagePerSecond) + 2 * sizeof(float)},
        {Qorv::kPropertyTypeFloat, "Level 3 Zap Damage Per Second",
         offsetof(B, mafZapDamagePerSecond) + 3 * sizeof(float)},
    };
    sPropertyList.AddNewProperties(fields);
    // This warns rather than fails: a property that was not added is not read, so its member keeps
    // its initializer, such as 10 for mfMaxSpeed.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponBallLightning", "a property type is not registered or a name repeats; "
                                                             "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponBallLightning", takes);
}
#pragma GCC diagnostic pop
