#pragma once
// The archetype of the game's collectibles: the framework pickup's settings
// plus the pickup's type and value (ammunition or DNA amount).
#include <cstdint>

#include "framework/prop/CBasePickupArchetype.h"
#include "game/pickups/CPickupObject.h"

class CPickupObjectArchetype : public CBasePickupArchetype
{
public:
    static constexpr unsigned int kTagSize = 32;

    QORV_PLACEABLE_CLASS(CPickupObjectArchetype)
    QORV_CLASS_PROPERTY_LIST(CPickupObjectArchetype)
    ~CPickupObjectArchetype() override;

    CPickupObject::EPickupObjectType meType = CPickupObject::kPickupNone; // "Pickup Type"
    int32_t miValue = 0;                                                  // "Pickup Value (ammo/dna amount, etc)"
    char macCustomTag[kTagSize] = {};                                     // "Custom Pickup Tag"
    float mfRespawnTime = 0.0f;                                           // "Respawn Time", seconds

protected:
    CGameObject* _makeObject() override;
};
