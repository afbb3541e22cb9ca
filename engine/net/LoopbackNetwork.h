#pragma once
// An in-process network for up to four players: each player's endpoint is a
// NetTransport whose datagrams land in the destination's queue, its own id
// included, in the order they were sent. Used for local sessions, headless
// runs and tests; tests may also lose datagrams on purpose or inject raw
// bytes as if a player had sent them. Main thread only.
#include "engine/net/NetTransport.h"

#include <cstdint>

namespace Qorv {

class LoopbackNetwork
{
public:
    static constexpr uint32_t kPlayers = 4;
    static constexpr uint32_t kQueueLength = 512; // datagrams waiting per player
    static constexpr uint32_t kMaxDatagram = 512; // bytes kept of one datagram

    // Returns true to lose the datagram.
    using DropFilter = bool (*)(uint16_t source, uint16_t destination, const uint8_t* bytes, uint32_t size,
                                void* context);

    LoopbackNetwork();
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    // Null for an id beyond the players or when out of memory.
    NetTransport* GetEndpoint(uint16_t player);
    void SetDropFilter(DropFilter filter, void* context);
    // Queues bytes for destination as if source had sent them; size may
    // exceed what is kept (the receiver is told the whole size).
    bool Inject(uint16_t source, uint16_t destination, const uint8_t* bytes, uint32_t size);
    uint32_t GetQueued(uint16_t player) const;

private:
    struct SDatagram;
    struct SQueue;
    class Endpoint;
    friend class Endpoint;

    bool _post(uint16_t source, uint16_t destination, const uint8_t* bytes, uint32_t size, bool filtered);
    uint32_t _take(uint16_t player, uint8_t* buffer, uint32_t capacity, uint16_t* source);
    void _clear(uint16_t player);

    SQueue* mpQueues = nullptr;
    Endpoint* mpEndpoints = nullptr;
    DropFilter mpDropFilter = nullptr;
    void* mpDropContext = nullptr;
};

} // namespace Qorv
