#pragma once
// A spot where its controller spawns an AI drawn from a spawn set. The link
// fails without a set or a controller, or when the controller is full.
#include <cstdint>

#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"

class CAISpawnController;
class CAISpawnSet;
class CGameOidProp;

class CLocatorSpawnAI : public CLocator
{
public:
    QORV_PLACEABLE_CLASS(CLocatorSpawnAI)
    QORV_CLASS_PROPERTY_LIST(CLocatorSpawnAI)
    ~CLocatorSpawnAI() override;

    // Makes an AI of the set at the spot and enables it; null when none was made.
    CGameOidProp* SpawnAI() const;

    // Null once the set is gone (a set that fails its own link later is destroyed).
    CAISpawnSet* GetSpawnSet() const;
    CAISpawnController* GetController() const { return mpController; }

protected:
    uint32_t _onLink() override;

private:
    CAISpawnSet* mpSpawnSet = nullptr;          // "AI Spawn Set", as read; kept by handle after the link
    CAISpawnController* mpController = nullptr; // "AI Spawn Controller"; used only to register
    uint32_t muSpawnSetHandle = 0;
};
