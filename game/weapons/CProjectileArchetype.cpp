/*
 * Registers both archetype classes as placeable and describes the simple projectile's tuning
 * fields to the property system. Each entry ties a property name to a type id and a byte offset,
 * so values can reach the fields without code that knows the class. The mind-bullet class gets no
 * property list here.
 */
#include "game/weapons/CProjectileArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CSimpleProjectileArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CSimpleProjectileArchetype)
QORV_REGISTER_PLACEABLE(CMindBulletArchetype, CObjectArchetype)

CSimpleProjectileArchetype::~CSimpleProjectileArchetype() = default;
CMindBulletArchetype::~CMindBulletArchetype() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSimpleProjectileArchetype::InitPropertyList()
{
    using A = CSimpleProjectileArchetype;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Lifetime", offsetof(A, mfLifetime));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Damage", offsetof(A, mfDamage));
    l.AddNewProperty(Qorv::EnumProperty::kTypeId, "Damage Action", offsetof(A, meDamageAction));
    l.AddNewProperty(Qorv::EnumProperty::kTypeId, "Damage Type", offsetof(A, meDamageType));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Don't Damage Firer", offsetof(A, mbDontDamageFirer));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Destroy when cutscene start",
                     offsetof(A, mbDestroyWhenCutsceneStart));
}
#pragma GCC diagnostic pop
