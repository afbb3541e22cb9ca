#pragma once
// The game's collectibles (DNA, ammunition for four weapons, energy cells,
// datacores): a framework pickup that takes its type and value from its
// archetype when it initialises; ammunition registers with the level's
// ammunition manager, which hides it during cutscenes.
#include <cstdint>

#include "engine/core/system/CallTrace.h"
#include "framework/prop/CBasePickup.h"

class CPickupObject : public CBasePickup
{
public:
    enum EPickupObjectType : int32_t
    {
        kPickupNone = -1,
        kPickupDNA = 0,
        kPickupNoEffect = 1,
        kPickupDisintegratorAmmo = 2,
        kPickupIonMineAmmo = 3,
        kPickupShrinkRayAmmo = 4,
        kPickupZombieGunAmmo = 5,
        kPickupEnergyCell = 6,
        kPickupDataCore = 7,
        kNumPickupTypes = 8,
    };

    QORV_PLACEABLE_CLASS(CPickupObject)
    ~CPickupObject() override;

    static void FlushLevel() { Qorv::CallTrace::Record("CPickupObject::FlushLevel"); }

    EPickupObjectType GetPickupType() const { return meType; }
    int32_t GetPickupValue() const { return miValue; }

protected:
    uint32_t _onInit() override;

private:
    EPickupObjectType meType = kPickupNone;
    int32_t miValue = 0;
};
