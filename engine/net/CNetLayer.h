#pragma once
// The transport end of a session: sends datagrams through a NetTransport,
// checks every datagram received before it believes any field of it, and
// routes it: acknowledgements and resend requests to the sender's link,
// reliable packets into the link's receive ring (answered by an
// acknowledgement), unreliable ones straight to the packet receivers.
//
// A peer's first reliable packets can arrive before this machine has a link
// to that peer (the host enumerates the players before the joiner knows the
// host). Those are handed over at once if they come in sequence, and a link
// made later starts at the next expected sequence number.
//
// Without a transport every call gives the fixed answers of a machine without
// a network: sending succeeds and nothing ever arrives.
//
// Packets dropped because of what a peer sent are counted, and the count goes
// to the log in one summary line a second at most, so a flooding peer cannot
// flood the log.
#include <cstdint>

namespace Qorv {

class CNetLink;
class CNetSession;
class CPacket;
class CPacketReceiver;
class NetTransport;

class CNetLayer
{
public:
    static constexpr uint32_t kMaxPlayers = 4;

    CNetLayer(CNetSession* session, CPacketReceiver** receivers, unsigned receiverCount, unsigned maxPlayers);
    ~CNetLayer();
    CNetLayer(const CNetLayer&) = delete;
    CNetLayer& operator=(const CNetLayer&) = delete;

    bool Init(bool, bool) { return true; }
    bool NetworkIsPresent() const;
    bool NetworkIsInErrorState(int* code);

    void RegisterLink(CNetLink* link, unsigned id);
    void UnregisterLink(CNetLink* link);
    CNetLink* GetLink(unsigned id) const { return id < kMaxPlayers ? mapLinks[id] : nullptr; }
    bool RegisterPacketHandler(unsigned type, CPacketReceiver* receiver);

    bool Send(const CPacket& packet, bool reliable);
    void Receive();
    void Flush();
    void Disconnect();
    // Milliseconds since this layer first asked (its epoch).
    uint32_t GetPacketTime();

    // Hands a packet to the receiver of its type; unknown types are dropped.
    void Dispatch(const CPacket& packet);
    // Counts a packet dropped for what its sender put in it (why: a literal).
    void Drop(const char* why, uint16_t source, uint32_t value);

    void SetTransport(NetTransport* transport) { mpTransport = transport; }
    NetTransport* GetTransport() const { return mpTransport; }
    uint16_t GetLocalId() const { return muLocalId; }
    void SetLocalId(uint16_t id) { muLocalId = id; }
    bool IsReady() const { return mbReady; }
    void SetReady(bool ready) { mbReady = ready; }
    CNetSession* GetSession() const { return mpSession; }
    uint32_t GetDroppedCount() const { return muDropped; }

private:
    void _route(const CPacket& packet, uint16_t source);
    void _routeReliable(const CPacket& packet, uint16_t source);
    void _routeWithoutLink(const CPacket& packet, uint16_t source);
    bool _check(const CPacket& packet, uint16_t source);
    void _sendControl(uint8_t code, uint16_t destination, uint16_t sequence);
    void _summariseDrops(bool now);

    CNetSession* mpSession;
    CPacketReceiver** mapReceivers;
    unsigned muReceiverCount;
    unsigned muMaxPlayers;
    NetTransport* mpTransport = nullptr;
    CNetLink* mapLinks[kMaxPlayers] = {};
    uint16_t maExpected[kMaxPlayers] = {}; // next sequence number from a peer without a link
    uint16_t muLocalId = 0;
    bool mbReady = false;
    bool mbEpochSet = false;
    uint64_t muEpochTicks = 0;
    uint32_t muDropped = 0;
    // Drops since the last summary line, and the latest of them.
    uint32_t muDropsPending = 0;
    uint32_t muPendingSince = 0; // ms
    const char* mpLastDropWhy = nullptr;
    uint16_t muLastDropSource = 0;
    uint32_t muLastDropValue = 0;
};

} // namespace Qorv
