#pragma once
// The archetype of the brains a probe pulls out of humans: the pickup
// archetype's settings (type, value, tag, respawn time) making a CPickupBrain.
#include "framework/object/PlaceableClass.h"
#include "game/pickups/CPickupObjectArchetype.h"

class CPickupBrainArchetype : public CPickupObjectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CPickupBrainArchetype)
    ~CPickupBrainArchetype() override;

protected:
    CGameObject* _makeObject() override;
};
