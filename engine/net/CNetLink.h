#pragma once
// The reliable packet link to one player (the local player has one to
// itself). Sent reliable packets are kept until the peer acknowledges them and
// resent on a timer; received packets are kept in sequence order and handed
// to the packet receivers at once, or, when they are executed at a turn, when
// that turn is executed. Main thread only.
//
// A packet executed at a turn must be for one of the next kTurnWindow turns
// to execute; one for any other turn could never run and would hold up every
// later packet of the peer, so it is taken off the ring and dropped.
//
// A receiver called from Update or ProcessPacketsForTurn may send packets and
// create links, but must not delete this link (the session's reset is queued
// by its owner, never run from a packet handler).
#include "engine/net/CPacket.h"

#include <cstddef>
#include <cstdint>

namespace Qorv {

class CNetLayer;

class CNetLink
{
public:
    static constexpr uint32_t kSendSlots = 128;
    static constexpr uint32_t kReceiveSlots = 256;
    // Peers in step are at most a few turns apart; the rest is slack.
    static constexpr uint32_t kTurnWindow = 16;
    enum : uint8_t
    {
        kSlotReceived = 1,
        kSlotAtTurn = 2,
        kSlotHoldUntilReady = 4, // held after a gap while the net layer is not ready
        kSlotHandedOver = 8,
        kSlotAtOnce = 16, // handed over at once even when executed at a turn
    };
    enum EDeliver
    {
        kDeliverAccepted,
        kDeliverDuplicate,   // already received: the peer missed our acknowledgement
        kDeliverOutOfWindow, // not within 256 of the head
        kDeliverRejected,    // not a reliable packet from our peer
        kDeliverOutOfTurn,   // in sequence, but for a turn outside the turn window: used up unseen
    };

    CNetLink(CNetLayer* layer, unsigned turnDelay, unsigned resendBase);
    ~CNetLink();
    CNetLink(const CNetLink&) = delete;
    CNetLink& operator=(const CNetLink&) = delete;

    // Registers the link with the net layer under the peer's id.
    void SetIds(uint16_t own, uint16_t peer);
    // Unreliable: straight to the transport. Reliable: kept for resending;
    // false when 128 packets wait for acknowledgement.
    bool Send(const CPacket& packet);
    void Update(); // hands over due packets, then resends overdue ones
    bool Ack(uint16_t sequence);
    bool Resend(uint16_t sequence);
    void ProcessPacketsForTurn(unsigned turn);
    bool IsTurnReady(unsigned turn) const;

    // Transport side: places a reliable packet from the peer by its sequence
    // number relative to the head.
    EDeliver Deliver(const CPacket& packet);
    // The head sequence number of the receive ring (set when the link is made
    // after packets of the peer were already handed over).
    void SetReceiveSequence(uint16_t sequence) { muHeadSequence = sequence; }
    // True with the head's sequence number when later packets have arrived
    // but the head has not.
    bool GetMissingHead(uint16_t* sequence) const;

    uint16_t GetOwnId() const { return muOwnId; }
    uint16_t GetPeerId() const { return muPeerId; }
    uint32_t GetWaitingCount() const { return muSendCount; }
    uint32_t GetReceiveCount() const { return muReceiveCount; }
    uint16_t GetHeadSequence() const { return muHeadSequence; }
    uint8_t GetNextTurn() const { return muNextTurn; } // the next turn ProcessPacketsForTurn expects

    static void* operator new(size_t size) noexcept; // "Net" token; null when out of memory
    static void operator delete(void* block);

private:
    struct SSendSlot
    {
        CPacket mPacket;
        bool mbAcknowledged = false;
        uint32_t muLastSend = 0; // ms
        uint32_t muSendCount = 0;
    };
    struct SReceiveSlot
    {
        CPacket mPacket;
        uint8_t muFlags = 0;
    };

    void _handOverDue();
    void _resendOverdue();
    void _dropAcknowledged();
    void _dropHandedOver();
    uint8_t _executionTurn(const CPacket& packet) const { return static_cast<uint8_t>(packet.GetTurn() + muTurnDelay); }
    bool _peerHasSentTurn(unsigned turn) const;
    bool _ownTurnAcknowledged(unsigned turn) const;
    SSendSlot& _sendSlot(uint32_t i) { return maSend[(muSendHead + i) % kSendSlots]; }
    const SSendSlot& _sendSlot(uint32_t i) const { return maSend[(muSendHead + i) % kSendSlots]; }
    SReceiveSlot& _receiveSlot(uint32_t i) { return maReceive[(muReceiveHead + i) % kReceiveSlots]; }
    const SReceiveSlot& _receiveSlot(uint32_t i) const { return maReceive[(muReceiveHead + i) % kReceiveSlots]; }

    CNetLayer* mpLayer;
    uint16_t muOwnId = 0;
    uint16_t muPeerId = 0;
    bool mbRegistered = false;
    unsigned muTurnDelay;
    unsigned muResendBase; // ms
    SSendSlot maSend[kSendSlots];
    uint32_t muSendHead = 0;
    uint32_t muSendCount = 0;
    SReceiveSlot maReceive[kReceiveSlots];
    uint32_t muReceiveHead = 0;
    uint32_t muReceiveCount = 0;
    uint16_t muHeadSequence = 0;
    uint8_t muNextTurn; // packets sent in turn 0 run first, at the turn delay
};

} // namespace Qorv
