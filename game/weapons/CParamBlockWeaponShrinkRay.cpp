/*
 * Binds the shrink ray's named tuning properties to members of one weapon block and fails the link
 * when the block has no shrink projectile. InitPropertyList ties each name to a byte offset and
 * states which class a reference may hold; _onLink then checks the projectile through the same
 * getter that callers use. The getters type the stored references afresh on each call and cache
 * nothing, so their answers count only once linking is done.
 */
#include "game/weapons/CParamBlockWeaponShrinkRay.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponShrinkRay, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponShrinkRay)

CParamBlockWeaponShrinkRay::~CParamBlockWeaponShrinkRay() = default;

CProjectileShrinkRayArchetype* CParamBlockWeaponShrinkRay::GetProjectileArchetype() const
{
    // Row 0 is the slot that "Projectile Archetype Ref" fills in InitPropertyList, so the two must
    // keep naming the same row.
    return ObjectReferenceAs<CProjectileShrinkRayArchetype>(maFireRows[0].mpProjectileArchetype);
}

CVisualArchetype* CParamBlockWeaponShrinkRay::GetShrinkEffect() const
{
    return ObjectReferenceAs<CVisualArchetype>(mpShrinkEffect);
}

uint32_t CParamBlockWeaponShrinkRay::_onLink()
{
    // The base block links first and its error wins: a nonzero code goes back unchanged and the
    // projectile is not looked at. Zero means success, and only then does the projectile check
    // decide the result.
    const uint32_t result = CParamBlockWeapon::_onLink();
    // A projectile of another kind would not shrink anything.
    return result != 0 ? result : _requireProjectile(GetProjectileArchetype(), "a shrink ray block has no shrink projectile archetype");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponShrinkRay::InitPropertyList()
{
    using B = CParamBlockWeaponShrinkRay;
    // The projectile sits in an inherited array of rows, so its offset is the array's plus the
    // member's within a row; with no row stride added, that lands in row 0.
    const Qorv::PropertyList::SField fields[] = {
        {Qorv::kPropertyTypeInstance, "Projectile Archetype Ref",
         offsetof(B, maFireRows) + offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)},
        {Qorv::kPropertyTypeFloat, "Max Target Mass", offsetof(B, mfMaxTargetMass)},
        {Qorv::kPropertyTypeBool, "Can Shrink Enemies", offsetof(B, mbCanShrinkEnemies)},
        {Qorv::kPropertyTypeInt, "Max # of Targets", offsetof(B, miMaxTargets)},
        {Qorv::kPropertyTypeFloat, "Shrunken Lifespan", offsetof(B, mfShrunkenLifespan)},
        {Qorv::kPropertyTypeFloat, "Accel Time per Shrink Stage", offsetof(B, mfAccelTimePerShrinkStage)},
        {Qorv::kPropertyTypeFloat, "Decel Time per Shrink Stage", offsetof(B, mfDecelTimePerShrinkStage)},
        {Qorv::kPropertyTypeFloat, "Pause Time per Shrink Stage", offsetof(B, mfPauseTimePerShrinkStage)},
        {Qorv::kPropertyTypeInstance, "Shrink Effect", offsetof(B, mpShrinkEffect)},
    };
    sPropertyList.AddNewProperties(fields);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponShrinkRay", "a property type is not registered or a name repeats; "
                                                         "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Shrink Effect", "CVisualArchetype"},
        {"Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    };
    // These names must match the labels above. The projectile is held here only to
    // CSimpleProjectileArchetype; the demand for a shrink archetype is made in _onLink.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponShrinkRay", takes);
}
#pragma GCC diagnostic pop
