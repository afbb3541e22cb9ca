/*
 * Moves packets between a NetTransport and the rest of the session. Receive pulls datagrams,
 * _check compares their fields with what the transport says, and _route passes the survivors to a
 * link, a receiver or Drop. Links call back in through Send, Dispatch and Drop, and time their
 * resends by the packet clock kept here. SetLocalId must match this machine before Receive runs,
 * as packets for another id are dropped.
 */
#include "engine/net/CNetLayer.h"

#include "engine/core/system/SystemTime.h"
#include "engine/net/CNetLink.h"
#include "engine/net/CNetSession.h"
#include "engine/net/CPacket.h"
#include "engine/net/CPacketReceiver.h"
#include "engine/net/NetTransport.h"
#include "platform/HostTime.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// Bounds the work of one Receive when a peer floods us.
constexpr uint32_t kMaxDatagramsPerReceive = 1024;
constexpr uint32_t kControlSize = CPacket::kHeaderSize + CNetSession::kControlPayload;
constexpr uint32_t kDropSummaryInterval = 1000; // ms

// The size is tested before the code byte is read, so a short session packet does not count as a
// control packet.
bool isControl(const CPacket& packet, uint8_t code)
{
    return packet.GetType() == CNetSession::kSessionPacketType && packet.GetSize() >= kControlSize &&
           packet.GetByte(CNetSession::kControlCodeOffset) == code;
}

} // namespace

// The player limit is cut to kMaxPlayers because checked ids index the fixed arrays; a null table
// counts as zero receivers, so no type passes the bounds tests.
CNetLayer::CNetLayer(CNetSession* session, CPacketReceiver** receivers, unsigned receiverCount, unsigned maxPlayers)
    : mpSession(session), mapReceivers(receivers), muReceiverCount(receivers ? receiverCount : 0),
      muMaxPlayers(maxPlayers < kMaxPlayers ? maxPlayers : kMaxPlayers)
{}

CNetLayer::~CNetLayer()
{
    _summariseDrops(true);
}

bool CNetLayer::NetworkIsPresent() const
{
    return mpTransport ? mpTransport->IsPresent() : true;
}

bool CNetLayer::NetworkIsInErrorState(int* code)
{
    if (mpTransport)
        return mpTransport->IsInErrorState(code);
    if (code)
        *code = 0;
    return false;
}

void CNetLayer::RegisterLink(CNetLink* link, unsigned id)
{
    if (id >= muMaxPlayers || !link)
    {
        Log::Warning("CNetLayer", "link for player %u refused (players 0-%u)", id, muMaxPlayers - 1);
        return;
    }
    mapLinks[id] = link;
    // Packets taken before the link existed used up numbers: if 0 and 1 came in that way, the link
    // starts at 2.
    link->SetReceiveSequence(maExpected[id]);
}

void CNetLayer::UnregisterLink(CNetLink* link)
{
    for (uint32_t id = 0; id < kMaxPlayers; ++id)
    {
        if (mapLinks[id] == link)
        {
            mapLinks[id] = nullptr;
            maExpected[id] = 0; // a new link to this player starts a new sequence
        }
    }
}

bool CNetLayer::RegisterPacketHandler(unsigned type, CPacketReceiver* receiver)
{
    if (type >= muReceiverCount)
    {
        Log::Warning("CNetLayer", "packet type %u beyond the %u receivers", type, muReceiverCount);
        return false;
    }
    mapReceivers[type] = receiver;
    return true;
}

bool CNetLayer::Send(const CPacket& packet, bool)
{
    if (!mpTransport)
        return true;
    return mpTransport->Send(packet.GetDestination(), packet.GetData(), packet.GetSize());
}

void CNetLayer::Flush()
{
    if (mpTransport)
        mpTransport->Flush();
    _summariseDrops(true);
}

void CNetLayer::Disconnect()
{
    if (mpTransport)
        mpTransport->Disconnect();
}

uint32_t CNetLayer::GetPacketTime()
{
    SystemTime now;
    SystemTime::GetSystemTime(now);
    if (!mbEpochSet)
    {
        muEpochTicks = now.Ticks();
        mbEpochSet = true;
    }
    // The tick rate is a quarter of the bus clock. At 60,000,000 ticks a second, 90,000,000
    // elapsed ticks give 1500 ms; the 32-bit result wraps after about 49 days.
    const uint64_t ticksPerSecond = Platform::GetBusClock() / 4;
    // A clock reading before the epoch counts as 0, since the unsigned difference would be huge.
    const uint64_t elapsed = now.Ticks() >= muEpochTicks ? now.Ticks() - muEpochTicks : 0;
    return static_cast<uint32_t>(elapsed * 1000u / ticksPerSecond);
}

void CNetLayer::Dispatch(const CPacket& packet)
{
    const unsigned type = packet.GetType();
    if (type >= muReceiverCount || !mapReceivers[type])
    {
        Drop("no receiver for packet type", packet.GetSender(), type);
        return;
    }
    mapReceivers[type]->ReceivePacket(packet);
}

void CNetLayer::Receive()
{
    if (!mpTransport)
        return;
    uint8_t buffer[CPacket::kMaxSize];
    for (uint32_t i = 0; i < kMaxDatagramsPerReceive; ++i)
    {
        // If the transport leaves the source unset, 0xFFFF fails the player test in _check.
        uint16_t source = 0xFFFF;
        const uint32_t size = mpTransport->Receive(buffer, sizeof(buffer), &source);
        if (size == 0)
            break;
        CPacket packet;
        // The returned size is tested against the buffer first, so Assign is not asked to read
        // past it. A bad datagram costs one pass, not the rest of the queue.
        if (size > CPacket::kMaxSize || !packet.Assign(buffer, size))
        {
            Drop("malformed datagram of size", source, size);
            continue;
        }
        if (_check(packet, source))
            _route(packet, source);
    }
    _summariseDrops(false);
}

bool CNetLayer::_check(const CPacket& packet, uint16_t source)
{
    // The source comes first because _route uses it as an index into mapLinks and maExpected.
    if (source >= muMaxPlayers)
        Drop("datagram from unknown player", source, source);
    else if (packet.GetSender() != source)
        Drop("sender field differs from the transport's sender", source, packet.GetSender());
    else if (packet.GetDestination() != muLocalId)
        Drop("packet for another player", source, packet.GetDestination());
    else if (packet.GetDelivery() > kPacketReliable)
        Drop("unknown delivery mode", source, packet.GetDelivery());
    else if (packet.GetType() >= muReceiverCount)
        Drop("unknown packet type", source, packet.GetType());
    else
        return true;
    return false;
}

void CNetLayer::_route(const CPacket& packet, uint16_t source)
{
    CNetLink* link = mapLinks[source];
    // Acknowledgements and resend requests carry the sequence number of the packet they speak of,
    // so they go to the link's send side before the delivery mode is looked at.
    if (isControl(packet, CNetSession::kCodeAck) || isControl(packet, CNetSession::kCodeResendRequest))
    {
        if (!link)
            Drop("acknowledgement without a link", source, packet.GetSequence());
        else if (isControl(packet, CNetSession::kCodeAck))
            link->Ack(packet.GetSequence());
        else
            link->Resend(packet.GetSequence());
        return;
    }
    if (!link)
        _routeWithoutLink(packet, source);
    else if (packet.GetDelivery() == kPacketUnreliable)
        Dispatch(packet);
    else
        _routeReliable(packet, source);
}

void CNetLayer::_routeReliable(const CPacket& packet, uint16_t source)
{
    CNetLink* link = mapLinks[source];
    switch (link->Deliver(packet))
    {
        case CNetLink::kDeliverAccepted:
        {
            // The acknowledgement says the packet is stored, not that a receiver has had it. If
            // the ring waits for 5 and 6 arrives, 6 is acknowledged and 5 is asked for again.
            _sendControl(CNetSession::kCodeAck, source, packet.GetSequence());
            uint16_t missing = 0;
            if (link->GetMissingHead(&missing))
                _sendControl(CNetSession::kCodeResendRequest, source, missing);
            break;
        }
        case CNetLink::kDeliverDuplicate:
            _sendControl(CNetSession::kCodeAck, source, packet.GetSequence()); // our acknowledgement was lost
            break;
        case CNetLink::kDeliverOutOfTurn:
            // Acknowledged all the same: the sequence number is used up.
            _sendControl(CNetSession::kCodeAck, source, packet.GetSequence());
            Drop("packet for a turn outside the turn window", source, packet.GetTurn());
            break;
        case CNetLink::kDeliverOutOfWindow:
            // No acknowledgement goes out, so the sender keeps the packet and can send it again
            // once the window has moved.
            Drop("sequence number outside the receive window", source, packet.GetSequence());
            break;
        case CNetLink::kDeliverRejected:
            Drop("packet rejected by the link", source, packet.GetSender());
            break;
    }
}

void CNetLayer::_routeWithoutLink(const CPacket& packet, uint16_t source)
{
    // Only joining needs packets from a player we have no link to: its hello,
    // and the host's enumeration of the players.
    if (packet.GetDelivery() == kPacketUnreliable)
    {
        if (isControl(packet, CNetSession::kCodeHello))
            Dispatch(packet);
        else
            Drop("unreliable packet from a player without a link", source, packet.GetType());
        return;
    }
    if (!isControl(packet, CNetSession::kCodeEnumeratePlayer))
    {
        Drop("packet from a player without a link", source, packet.GetType());
        return;
    }
    const uint16_t sequence = packet.GetSequence();
    // The distance is modulo 65536. With 5 expected, sequence 3 gives 2: already taken, so it is
    // acknowledged again. Sequence 7 gives 65534: it lies ahead and is dropped without an answer,
    // leaving the peer to resend it.
    const uint16_t behind = static_cast<uint16_t>(maExpected[source] - sequence);
    if (sequence == maExpected[source])
    {
        // Counted before Dispatch, so that a link registered by the receiver starts after this
        // packet and not on it.
        ++maExpected[source];
        _sendControl(CNetSession::kCodeAck, source, sequence);
        Dispatch(packet);
    }
    else if (behind != 0 && behind < 0x8000)
        _sendControl(CNetSession::kCodeAck, source, sequence);
    else
        Drop("out-of-order packet from a player without a link", source, sequence);
}

void CNetLayer::_sendControl(uint8_t code, uint16_t destination, uint16_t sequence)
{
    if (destination == muLocalId)
        return; // our own link acknowledges itself
    // Sent unreliably, so an acknowledgement is not itself acknowledged. If it is lost, the peer's
    // resend arrives as a duplicate and is answered anew.
    CPacket packet(CNetSession::kSessionPacketType, CNetSession::kControlPayload);
    packet.SetDestination(destination);
    packet.SetSender(muLocalId);
    packet.SetDelivery(kPacketUnreliable);
    packet.SetSequence(sequence);
    packet.SetByte(CNetSession::kControlCodeOffset, code);
    Send(packet, false);
}

void CNetLayer::Drop(const char* why, uint16_t source, uint32_t value)
{
    ++muDropped;
    // The first drop of a batch starts the clock that _summariseDrops measures against.
    if (muDropsPending++ == 0)
        muPendingSince = GetPacketTime();
    mpLastDropWhy = why;
    muLastDropSource = source;
    muLastDropValue = value;
    _summariseDrops(false);
}

void CNetLayer::_summariseDrops(bool now)
{
    if (muDropsPending == 0)
        return;
    // Unsigned subtraction stays right when the millisecond counter wraps. Receive calls this on
    // quiet passes too, so the last drops of a burst need not wait for another drop.
    const uint32_t elapsed = GetPacketTime() - muPendingSince;
    if (!now && elapsed < kDropSummaryInterval)
        return;
    Log::Warning("CNetLayer", "dropped %u packet%s in %u ms; the last from %u: %s (%u)", muDropsPending,
                 muDropsPending == 1 ? "" : "s", elapsed, muLastDropSource, mpLastDropWhy, muLastDropValue);
    muDropsPending = 0;
}

} // namespace Qorv
