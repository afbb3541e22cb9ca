#pragma once
// One player of a session as this machine sees it: the link to that player
// and the next sequence number for reliable packets to it.
#include "engine/net/CNetLink.h"

#include <cstddef>
#include <cstdint>

namespace Qorv {

class CNetLayer;
class CPacketReceiver;

class CClient
{
public:
    // The receiver table is reached through the net layer.
    CClient(CNetLayer* layer, unsigned short id, CPacketReceiver** receivers, unsigned turnDelay, unsigned resendBase);
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    void SetIds(unsigned short own, unsigned short peer);
    uint16_t GetId() const { return muId; }
    CNetLink& GetLink() { return mLink; }
    const CNetLink& GetLink() const { return mLink; }

    uint16_t GetNextSequence() const { return muNextSequence; }
    void SetNextSequence(uint16_t sequence) { muNextSequence = sequence; }

    static void* operator new(size_t size) noexcept; // "Net" token; null when out of memory
    static void operator delete(void* block);

private:
    CNetLink mLink;
    uint16_t muId;
    uint16_t muNextSequence = 0;
};

} // namespace Qorv
