/*
 * Passes datagrams between players through one fixed ring queue per player. The endpoints hold no
 * data of their own: they add their player id and forward to _post, _take and _clear. Datagrams
 * sent through an endpoint pass the drop filter, while Inject goes round it. The queues and
 * endpoints are allocated together or not at all, and without them sends fail and receives find
 * nothing.
 */
#include "engine/net/LoopbackNetwork.h"

#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

namespace {

Memory::Token& loopbackToken()
{
    static Memory::Token token(Memory::kScope, "Net", Memory::kCategoryNone, 0);
    return token;
}

} // namespace

struct LoopbackNetwork::SDatagram
{
    uint16_t muSource;
    uint32_t muSize; // whole size as sent
    uint8_t maBytes[kMaxDatagram];
};

struct LoopbackNetwork::SQueue
{
    SDatagram maItems[kQueueLength];
    uint32_t muHead;
    uint32_t muCount;
};

class LoopbackNetwork::Endpoint : public NetTransport
{
public:
    Endpoint(LoopbackNetwork* network, uint16_t player) : mpNetwork(network), muPlayer(player) {}
    bool Send(uint16_t destination, const uint8_t* bytes, uint32_t size) override
    {
        return mpNetwork->_post(muPlayer, destination, bytes, size, true);
    }
    uint32_t Receive(uint8_t* buffer, uint32_t capacity, uint16_t* source) override
    {
        return mpNetwork->_take(muPlayer, buffer, capacity, source);
    }
    // Empties this player's incoming queue; what it has sent to others stays queued.
    void Flush() override { mpNetwork->_clear(muPlayer); }

private:
    LoopbackNetwork* mpNetwork;
    uint16_t muPlayer;
};

LoopbackNetwork::LoopbackNetwork()
{
    mpQueues = static_cast<SQueue*>(Memory::Malloc(sizeof(SQueue) * kPlayers, &loopbackToken()));
    mpEndpoints = static_cast<Endpoint*>(Memory::Malloc(sizeof(Endpoint) * kPlayers, &loopbackToken()));
    if (!mpQueues || !mpEndpoints)
    {
        Log::Error("LoopbackNetwork", "out of memory for the queues");
        Memory::Free(mpQueues);
        Memory::Free(mpEndpoints);
        mpQueues = nullptr;
        mpEndpoints = nullptr;
        return;
    }
    for (uint16_t i = 0; i < kPlayers; ++i)
    {
        // The memory is raw, so the counters need setting by hand. The items can stay
        // uninitialised because _post fills a slot before _take reads it.
        mpQueues[i].muHead = mpQueues[i].muCount = 0;
        // Placement new gives each endpoint its virtual table and id; the destructor therefore has
        // to end each one explicitly before freeing the block.
        new (&mpEndpoints[i]) Endpoint(this, i);
    }
}

LoopbackNetwork::~LoopbackNetwork()
{
    if (mpEndpoints)
        for (uint32_t i = 0; i < kPlayers; ++i)
            mpEndpoints[i].~Endpoint();
    Memory::Free(mpEndpoints);
    Memory::Free(mpQueues);
}

NetTransport* LoopbackNetwork::GetEndpoint(uint16_t player)
{
    return mpEndpoints && player < kPlayers ? &mpEndpoints[player] : nullptr;
}

void LoopbackNetwork::SetDropFilter(DropFilter filter, void* context)
{
    mpDropFilter = filter;
    mpDropContext = context;
}

bool LoopbackNetwork::Inject(uint16_t source, uint16_t destination, const uint8_t* bytes, uint32_t size)
{
    return _post(source, destination, bytes, size, false);
}

uint32_t LoopbackNetwork::GetQueued(uint16_t player) const
{
    return mpQueues && player < kPlayers ? mpQueues[player].muCount : 0;
}

bool LoopbackNetwork::_post(uint16_t source, uint16_t destination, const uint8_t* bytes, uint32_t size, bool filtered)
{
    if (!mpQueues || destination >= kPlayers || (!bytes && size))
        return false;
    // Runs before the queue is touched, so a dropped datagram takes no slot and is reported as
    // sent even when the queue is full.
    if (filtered && mpDropFilter && mpDropFilter(source, destination, bytes, size, mpDropContext))
        return true; // lost on the way, as far as the sender can tell
    SQueue& queue = mpQueues[destination];
    if (queue.muCount >= kQueueLength)
    {
        Log::Warning("LoopbackNetwork", "queue of player %u full, datagram lost", destination);
        return false;
    }
    // The write position follows from head and count: head 510 with 3 waiting gives 513 % 512,
    // slot 1. The count grows in the same step.
    SDatagram& item = queue.maItems[(queue.muHead + queue.muCount++) % kQueueLength];
    item.muSource = source;
    // Keeps the real size although at most kMaxDatagram bytes are stored, so the receiver can tell
    // that a datagram was cut.
    item.muSize = size;
    if (size)
        std::memcpy(item.maBytes, bytes, size < kMaxDatagram ? size : kMaxDatagram);
    return true;
}

uint32_t LoopbackNetwork::_take(uint16_t player, uint8_t* buffer, uint32_t capacity, uint16_t* source)
{
    if (!mpQueues || player >= kPlayers || mpQueues[player].muCount == 0)
        return 0;
    SQueue& queue = mpQueues[player];
    const SDatagram& item = queue.maItems[queue.muHead];
    // The slot is given up before it is copied out. The reference stays good because nothing can
    // post until this call returns.
    queue.muHead = (queue.muHead + 1) % kQueueLength;
    --queue.muCount;
    // Two limits apply, what was stored and what the buffer holds: a datagram of 600 bytes read
    // into 256 copies 256 and returns 600.
    uint32_t copy = item.muSize < kMaxDatagram ? item.muSize : kMaxDatagram;
    if (copy > capacity)
        copy = capacity;
    if (copy)
        std::memcpy(buffer, item.maBytes, copy);
    if (source)
        *source = item.muSource;
    return item.muSize;
}

void LoopbackNetwork::_clear(uint16_t player)
{
    // Resetting the counters is enough; the old bytes remain but can no longer be reached.
    if (mpQueues && player < kPlayers)
        mpQueues[player].muHead = mpQueues[player].muCount = 0;
}

} // namespace Qorv
