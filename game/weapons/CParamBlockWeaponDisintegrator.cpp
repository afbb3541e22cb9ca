#include "game/weapons/CParamBlockWeaponDisintegrator.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/weapons/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponDisintegrator, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponDisintegrator)

CParamBlockWeaponDisintegrator::~CParamBlockWeaponDisintegrator() = default;

CProjectileArchetype* CParamBlockWeaponDisintegrator::GetProjectileArchetype() const
{
    return ObjectReferenceAs<CProjectileArchetype>(maFireRows[0].mpProjectileArchetype);
}

uint32_t CParamBlockWeaponDisintegrator::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // A reference of another class fires nothing either.
    if (!GetProjectileArchetype())
    {
        Qorv::Log::Error("Weapons", "a disintegrator block has no projectile archetype");
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponDisintegrator::InitPropertyList()
{
    sPropertyList.AddNewProperty(
        Qorv::kPropertyTypeInstance, "Projectile Archetype Ref",
        static_cast<unsigned int>(offsetof(CParamBlockWeaponDisintegrator, maFireRows) +
                                  offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponDisintegrator", "a property type is not registered or a name repeats; "
                                                             "not all properties are read");
}
#pragma GCC diagnostic pop
