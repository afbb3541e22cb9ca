#pragma once
// The event registry: maps 64-bit event ids to native receivers (a handler and
// the receiver's data pointer) and to one script callback name, and maps each
// data pointer back to its registrations so either side is removed in one call.
//
// An event id is (sender handle << 32) | event number: the high half is the
// sender's 32-bit game-object handle, never an address, so ids of a destroyed
// object are not reused by an object allocated at the same address.
//
// Sending is synchronous and newest registration first. Receivers removed
// while a send runs (by any handler, including ones of other receivers) are
// only marked and are freed when the outermost send ends, so a send never walks
// freed records and never calls a receiver after its removal. Main thread only.
#include "framework/event/Event.h"

#include <cstdint>

namespace Qorv {

namespace Memory {
class Token;
}
extern Memory::Token EventToken; // "Event Sys"

// False when no memory was left for the registration (nothing is then registered).
bool RegisterForEvent(uint64_t id, EventHandler handler, void* data);
// Removes the newest matching registration; an unknown triple changes nothing.
void UnregisterForEvent(uint64_t id, EventHandler handler, void* data);
// Removes every receiver of the id and the id's script callback.
void UnregisterAllReceiversForEvent(uint64_t id);
// Removes every registration made with data, from all events.
void UnregisterAllEventsForReceiver(void* data);
// Calls every receiver of the id. scriptCallback (when given) receives the id's
// script callback name, valid until that callback is changed, or null.
void SendEvent(uint64_t id, Event& event, const char** scriptCallback);
// Keeps a private copy of functionName as the id's only callback; null clears it.
// False when no memory was left.
bool RegisterScriptCallback(uint64_t id, const char* functionName);
void UnRegisterScriptCallback(uint64_t id);
void DisableEventSending();
void EnableEventSending();
bool IsEventSendingDisabled();
// Frees every registration and callback name.
void FlushEvents();

// Number of live receivers of an id (for checks and tests).
uint32_t GetReceiverCount(uint64_t id);
// The id's script callback name, or null.
const char* GetScriptCallback(uint64_t id);

} // namespace Qorv
