/*
 * Registers the turret launcher's missile reference and, at link time, copies it into the base
 * fire row, where the general weapon code keeps its projectile archetype. The link also requires a
 * fire sound, and a nonzero result from any step means failure.
 */
#include "game/weapons/CParamBlockTurretLauncher.h"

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
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockTurretLauncher, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockTurretLauncher)

CParamBlockTurretLauncher::~CParamBlockTurretLauncher() = default;

// The member is an untyped pointer, so _onLink takes the missile from here and not from the member
// itself.
CProjectileMissileArchetype* CParamBlockTurretLauncher::GetMissileArchetype() const
{
    return ObjectReferenceAs<CProjectileMissileArchetype>(mpMissileArchetype);
}

uint32_t CParamBlockTurretLauncher::_onLink()
{
    // The base link goes first, and its failure is passed on before row 0 is touched.
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // The launcher hands each shot a target: anything but a missile would ignore it.
    CProjectileMissileArchetype* missile = GetMissileArchetype();
    // A missing missile leaves row 0 as it was; the error for it comes from the last line.
    if (missile)
        maFireRows[0].mpProjectileArchetype = missile;
    // Tested before the missile, so a block that lacks both reports only the sound.
    if (!ObjectReferenceAs<CSoundArchetype>(mpFireSound))
    {
        Qorv::Log::Error("Weapons", "a turret launcher block has no \"Fire Sound Ref\"");
        return static_cast<uint32_t>(-1);
    }
    // Gives 0 when the missile is there, which makes this the link's success result too.
    return _requireProjectile(missile, "a turret launcher block has no missile archetype");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockTurretLauncher::InitPropertyList()
{
    // The label has to match the one in the class table below, which finds the property by name.
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "Projectile Missile Archetype Ref",
                                 static_cast<unsigned int>(offsetof(CParamBlockTurretLauncher, mpMissileArchetype)));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockTurretLauncher", "a property type is not registered or a name repeats; "
                                                        "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Projectile Missile Archetype Ref", "CProjectileMissileArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockTurretLauncher", takes);
}
#pragma GCC diagnostic pop
