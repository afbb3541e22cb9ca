#pragma once
// Payload of a trigger zone's "Enter" and "Leave" events.
#include <cstdint>

#include "framework/event/Event.h"

class CRigidBodyOwner;
class CTriggerZone;

class CTriggerEvent : public Qorv::Event
{
public:
    CTriggerEvent(CTriggerZone* zone, uint64_t eventId, CRigidBodyOwner* bodyOwner);

    // The tag of this payload class.
    static uintptr_t TriggerEventType();

    CTriggerZone* mpZone;
    uint64_t muEventId;
    CRigidBodyOwner* mpBodyOwner; // owner of the entering or leaving body

private:
    static uintptr_t suTriggerEventType;
};
