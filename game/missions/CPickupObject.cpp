#include "game/missions/CPickupObject.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/missions/CPickupObjectArchetype.h"
#include "game/weapons/CAmmoManager.h"

QORV_REGISTER_PLACEABLE(CPickupObject, CBasePickup)

CPickupObject::~CPickupObject() = default;

uint32_t CPickupObject::_onInit()
{
    const uint32_t result = CBasePickup::_onInit();
    if (result != 0)
        return result;
    // The archetype is stored as given: a base pickup archetype leaves the type at none.
    auto* archetype =
        mpArchetype ? static_cast<CPickupObjectArchetype*>(mpArchetype->GetAs(&CPickupObjectArchetype::s_ClassInfo))
                    : nullptr;
    if (archetype)
    {
        meType = archetype->meType;
        miValue = archetype->miValue;
    }
    if (meType >= kPickupDisintegratorAmmo && meType <= kPickupZombieGunAmmo)
        if (CAmmoManager* ammo = CAmmoManager::Instance())
            ammo->AddPickupObject(this);
    return 0;
}
