#pragma once
// The open-world trigger that offers a mission. A least body: it keeps the
// flags its mission definition sets at link (side-mission trigger, two-player
// trigger), which choose its minimap blip.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CMissionTrigger : public CNamedObject
{
public:
    enum : uint32_t
    {
        kFlagMPMission = 0x40,
        kFlagSideMission = 0x80,
    };

    CMissionTrigger() = default;
    QORV_PLACEABLE_CLASS(CMissionTrigger)

    void SetSideMissionTrigger() { muTriggerFlags |= kFlagSideMission; }
    void SetMPMissionTrigger() { muTriggerFlags |= kFlagMPMission; }
    uint32_t GetTriggerFlags() const { return muTriggerFlags; }

private:
    uint32_t muTriggerFlags = 0;
};
