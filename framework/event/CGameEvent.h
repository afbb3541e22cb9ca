#pragma once
// Payload of the events game objects announce: the sender and the event id.
#include "framework/event/Event.h"

class CGameObject;

class CGameEvent : public Qorv::Event
{
public:
    // Tag CGameEvent::GenericGameEventType(), the given sender and id.
    CGameEvent(CGameObject* sender, uint64_t eventId);

    // The tag of this payload class: the address of a static word, unique among tags.
    static uintptr_t GenericGameEventType();

    uint64_t muEventId;

private:
    static uintptr_t sGenericGameEventType;
};
