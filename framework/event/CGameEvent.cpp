/*
 * Tags each event with the address of a private static word; the word's value is not used.
 */
#include "framework/event/CGameEvent.h"

uintptr_t CGameEvent::sGenericGameEventType = 0;

CGameEvent::CGameEvent(CGameObject* sender, uint64_t eventId) : muEventId(eventId)
{
    muType = GenericGameEventType();
    mpSender = sender;
}

uintptr_t CGameEvent::GenericGameEventType()
{
    return reinterpret_cast<uintptr_t>(&sGenericGameEventType);
}
