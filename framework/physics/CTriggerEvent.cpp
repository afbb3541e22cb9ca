/*
 * Builds the payload for a trigger zone's events; the address of a private static, whose value is
 * never read, tags the class.
 */
#include "framework/physics/CTriggerEvent.h"

#include "framework/physics/CTriggerZone.h"

uintptr_t CTriggerEvent::suTriggerEventType = 0;

CTriggerEvent::CTriggerEvent(CTriggerZone* zone, uint64_t eventId, CRigidBodyOwner* bodyOwner)
    : mpZone(zone), muEventId(eventId), mpBodyOwner(bodyOwner)
{
    muType = TriggerEventType();
    mpSender = static_cast<CGameObject*>(zone);
}

uintptr_t CTriggerEvent::TriggerEventType()
{
    return reinterpret_cast<uintptr_t>(&suTriggerEventType);
}
