#pragma once
// A trigger object that unlocks one side mission once its prerequisite
// mission is done; missions and other triggers fire it (a mission's reward
// trigger, a trigger group, a script). An unlock is announced through the
// upgrade notification manager; one already unlocked is not announced again.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/world/CTriggerObject.h"

class CTriggerUnlockSideMission : public CTriggerObject
{
public:
    QORV_PLACEABLE_CLASS(CTriggerUnlockSideMission)
    QORV_CLASS_PROPERTY_LIST(CTriggerUnlockSideMission)

    void Trigger() override;
    // Type 0 is always met, 1 a completed story mission, 2 a completed side mission; others never.
    bool IsPrerequisiteMet() const;

    // Both maps are 0-based in the data and 1-based after loading.
    int32_t miMap = 0;                // "Map"
    uint32_t muSideMissionIndex = 0;  // "Side Mission Index"
    int32_t miPrerequisiteType = 0;   // "Prerequisite Mission Type"
    int32_t miPrerequisiteMap = 0;    // "Prerequisite Map"
    uint32_t muPrerequisiteIndex = 0; // "Prerequisite Mission Index"

protected:
    uint32_t _onPostStuff() override;
};
