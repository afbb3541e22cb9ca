#pragma once
// What carries datagrams between the machines of a session. The net layer
// checks everything a datagram says before it believes it; the transport only
// has to say truthfully which player a datagram came from.
#include <cstdint>

namespace Qorv {

class NetTransport
{
public:
    virtual ~NetTransport() = default;

    // Queues one datagram for a player (the sender's own id included); false
    // when it could not be queued.
    virtual bool Send(uint16_t destination, const uint8_t* bytes, uint32_t size) = 0;
    // Takes the next datagram: copies at most capacity bytes into buffer and
    // returns the datagram's whole size, or 0 when none is waiting. *source is
    // the sending player as the transport knows it.
    virtual uint32_t Receive(uint8_t* buffer, uint32_t capacity, uint16_t* source) = 0;
    // Drops whatever is queued for this machine.
    virtual void Flush() {}
    virtual void Disconnect() {}
    virtual bool IsPresent() const { return true; }
    // False when the transport works; else true with a transport-defined code.
    virtual bool IsInErrorState(int* code) const
    {
        if (code)
            *code = 0;
        return false;
    }
};

} // namespace Qorv
