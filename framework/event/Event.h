#pragma once
// Base of every event payload handed to event handlers and trigger handlers.
// The sender fills both fields; a handler that needs more than the sender
// compares the type tag before casting to the payload class.
#include <cstdint>

namespace Qorv {

class Event
{
public:
    Event() {}

    uintptr_t muType = 0;     // 0 for a plain event; else the payload class's unique tag
    void* mpSender = nullptr; // the announcing object, or null
};

// Handler of events and triggers: (payload, the subscriber's own data).
using EventHandler = void (*)(Event& event, void* data);

} // namespace Qorv
