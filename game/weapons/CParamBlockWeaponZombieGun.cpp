/*
 * Holds the zombie gun's tuning and publishes one block as the source of the zombie rules. The
 * constructor claims the shared instance if it is free and the destructor gives it up, while
 * InitPropertyList binds the data to the members. Infection chance and zombie health are looked up
 * at call time from the inventory's upgrade levels, so an upgrade shows in the next call without
 * reloading the block. _onLink rejects a block whose shot is not a zombie gun archetype.
 */
#include "game/weapons/CParamBlockWeaponZombieGun.h"

#include <cstddef>
#include <initializer_list>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponZombieGun, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponZombieGun)

namespace {

// Asks the inventory for the current level of one upgrade set and holds it inside the four-entry
// tables: levels 0 to 3 pass through, and 4 or more reads entry 3. It calls through
// CInventoryManager::Instance() directly, so the manager must exist before either zombie getter is
// used.
unsigned int zombieLevel(unsigned short set)
{
    const unsigned int level =
        CInventoryManager::Instance()->GetUpgradeLevel(CInventoryManager::kUpgradeableZombieGun, set);
    return level < CParamBlockWeaponZombieGun::kLevels ? level : CParamBlockWeaponZombieGun::kLevels - 1;
}

} // namespace

CParamBlockWeaponZombieGun::CParamBlockWeaponZombieGun()
{
    // A block built while another holds the slot loads its own values but is not the one
    // Instance() returns. If A and then B are built and A is destroyed, the slot is empty: B is
    // not promoted, and the next block constructed takes it.
    if (!spInstance)
        spInstance = this;
}

CParamBlockWeaponZombieGun::~CParamBlockWeaponZombieGun()
{
    // Only the instance's own end clears it: a later block going would leave the humans without rules.
    if (spInstance == this)
        spInstance = nullptr;
}

CProjectileZombieGunArchetype* CParamBlockWeaponZombieGun::GetProjectileArchetype() const
{
    return ObjectReferenceAs<CProjectileZombieGunArchetype>(maFireRows[0].mpProjectileArchetype);
}

float CParamBlockWeaponZombieGun::GetZombieChanceToInfect() const
{
    // Sets 0 and 1 advance independently. With set 0 at level 2 and set 1 at level 0, the chance
    // comes from entry 2 and the health from entry 0.
    return mafChanceToInfect[zombieLevel(0)];
}

int32_t CParamBlockWeaponZombieGun::GetZombieHealth() const
{
    return maiZombieHealth[zombieLevel(1)];
}

const CAnimObjectArchetype* CParamBlockWeaponZombieGun::GetZombieAnimObject() const
{
    return ObjectReferenceAs<CAnimObjectArchetype>(mpZombieAnimObject);
}

const CEffectArchetype* CParamBlockWeaponZombieGun::GetZombieEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpZombieEffect);
}

uint32_t CParamBlockWeaponZombieGun::_onLink()
{
    // A base error is passed on as it is; the projectile is required only after the base has
    // linked with 0.
    const uint32_t result = CParamBlockWeapon::_onLink();
    return result != 0
               ? result
               : _requireProjectile(GetProjectileArchetype(), "a zombie gun block has no zombie shot archetype");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponZombieGun::InitPropertyList()
{
    using B = CParamBlockWeaponZombieGun;
    // A bare array offset is entry 0, the base level, and each further level adds one element's
    // size. The chances step by sizeof(float) and the healths by sizeof(int32_t), so "Level 3"
    // lies three elements in.
    const Qorv::PropertyList::SField fields[] = {
        {Qorv::kPropertyTypeInstance, "Projectile Archetype Ref",
         offsetof(B, maFireRows) + offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)},
        {Qorv::kPropertyTypeInstance, "Zombie Transformation Anim Object", offsetof(B, mpZombieAnimObject)},
        {Qorv::kPropertyTypeInstance, "Zombie Transformation Effect", offsetof(B, mpZombieEffect)},
        {Qorv::kPropertyTypeFloat, "Base Zombies Chance To Infect", offsetof(B, mafChanceToInfect)},
        {Qorv::kPropertyTypeFloat, "Level 1 Zombies Chance To Infect", offsetof(B, mafChanceToInfect) + sizeof(float)},
        {Qorv::kPropertyTypeFloat, "Level 2 Zombies Chance To Infect",
         offsetof(B, mafChanceToInfect) + 2 * sizeof(float)},
        {Qorv::kPropertyTypeFloat, "Level 3 Zombies Chance To Infect",
         offsetof(B, mafChanceToInfect) + 3 * sizeof(float)},
        {Qorv::kPropertyTypeInt, "Base Zombie Health", offsetof(B, maiZombieHealth)},
        {Qorv::kPropertyTypeInt, "Level 1 Zombie Health", offsetof(B, maiZombieHealth) + sizeof(int32_t)},
        {Qorv::kPropertyTypeInt, "Level 2 Zombie Health", offsetof(B, maiZombieHealth) + 2 * sizeof(int32_t)},
        {Qorv::kPropertyTypeInt, "Level 3 Zombie Health", offsetof(B, maiZombieHealth) + 3 * sizeof(int32_t)},
    };
    sPropertyList.AddNewProperties(fields);
    // The chance is a fraction, so the default of 0.05 means 5 percent. Ranges are set by property
    // name and so must follow AddNewProperties; the healths get no range.
    for (const char* chance : {"Base Zombies Chance To Infect", "Level 1 Zombies Chance To Infect",
                               "Level 2 Zombies Chance To Infect", "Level 3 Zombies Chance To Infect"})
        sPropertyList.SetRange(chance, 0.0, 1.0);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponZombieGun", "a property type is not registered or a name repeats; "
                                                         "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Zombie Transformation Anim Object", "CAnimObjectArchetype"},
        {"Zombie Transformation Effect", "CEffectArchetype"},
        {"Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    };
    // The shot is held here only to CSimpleProjectileArchetype; the demand for a zombie gun
    // archetype is made in _onLink.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponZombieGun", takes);
}
#pragma GCC diagnostic pop
