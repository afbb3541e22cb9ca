/*
 * Makes delivery to one peer reliable, with a send ring and a receive ring that are freed only
 * from their heads. Send keeps a reliable packet until Ack; Update resends overdue ones and hands
 * over stored packets that need not wait for a turn. The rest wait for ProcessPacketsForTurn, and
 * IsTurnReady tells whether both sides have what that turn needs. SetIds must come before traffic,
 * since it sets the peer id that Deliver checks and registers the link.
 */
#include "engine/net/CNetLink.h"

#include "engine/core/memory/Memory.h"
#include "engine/net/CNetLayer.h"
#include "engine/net/CNetSession.h"

namespace Qorv {

namespace {

Memory::Token& netToken()
{
    static Memory::Token token(Memory::kScope, "Net", Memory::kCategoryNone, 0);
    return token;
}

uint8_t slotFlags(const CPacket& packet)
{
    const uint16_t flags = packet.GetFlags();
    uint8_t slot = CNetLink::kSlotReceived;
    if (flags & CPacket::kFlagAtTurn)
        slot |= CNetLink::kSlotAtTurn;
    if (flags & CPacket::kFlagHoldUntilReady)
        slot |= CNetLink::kSlotHoldUntilReady;
    if (flags & CPacket::kFlagHandOverAtOnce)
        slot |= CNetLink::kSlotAtOnce;
    return slot;
}

bool isTurnSent(const CPacket& packet, unsigned turn)
{
    return packet.GetType() == CNetSession::kSessionPacketType &&
           packet.GetByte(CNetSession::kControlCodeOffset) == CNetSession::kCodeTurnSent &&
           packet.GetSize() >= CPacket::kHeaderSize + CNetSession::kControlPayload &&
           packet.GetByte(CNetSession::kControlArgumentOffset) == (turn & 0xFF);
}

// True when a turn byte lies after the given turn (modulo 256).
bool isLaterTurn(uint8_t packetTurn, unsigned turn)
{
    // With turn 254, packet turn 2 gives 4 and is later; 250 gives 252 and is not.
    const uint8_t ahead = static_cast<uint8_t>(packetTurn - turn);
    return ahead != 0 && ahead < 0x80;
}

} // namespace

CNetLink::CNetLink(CNetLayer* layer, unsigned turnDelay, unsigned resendBase)
    : mpLayer(layer), muTurnDelay(turnDelay), muResendBase(resendBase), muNextTurn(static_cast<uint8_t>(turnDelay))
{}

CNetLink::~CNetLink()
{
    if (mbRegistered)
        mpLayer->UnregisterLink(this);
}

void CNetLink::SetIds(uint16_t own, uint16_t peer)
{
    muOwnId = own;
    muPeerId = peer;
    mpLayer->RegisterLink(this, peer);
    // RegisterLink can refuse the id, so the result is read back; the destructor unregisters only
    // what was registered.
    mbRegistered = mpLayer->GetLink(peer) == this;
}

bool CNetLink::Send(const CPacket& packet)
{
    if (packet.GetDelivery() == kPacketUnreliable)
        return mpLayer->Send(packet, false);
    // A full ring refuses the packet before anything is sent.
    if (muSendCount >= kSendSlots)
        return false;
    // A failed first send is covered by the resend timer.
    mpLayer->Send(packet, true);
    SSendSlot& slot = _sendSlot(muSendCount++);
    slot.mPacket = packet;
    // The layer sends no acknowledgement to its own id, so a packet to ourselves counts as
    // acknowledged from the start.
    slot.mbAcknowledged = packet.GetDestination() == muOwnId;
    slot.muLastSend = mpLayer->GetPacketTime();
    slot.muSendCount = 1;
    _dropAcknowledged();
    return true;
}

void CNetLink::Update()
{
    _handOverDue();
    _resendOverdue();
}

bool CNetLink::Ack(uint16_t sequence)
{
    for (uint32_t i = 0; i < muSendCount; ++i)
    {
        SSendSlot& slot = _sendSlot(i);
        if (slot.mPacket.GetSequence() != sequence)
            continue;
        slot.mbAcknowledged = true;
        // Acknowledgements may come in any order. With 5, 6 and 7 stored, 6 frees nothing; 5 then
        // frees both 5 and 6.
        _dropAcknowledged();
        return true;
    }
    return false;
}

bool CNetLink::Resend(uint16_t sequence)
{
    for (uint32_t i = 0; i < muSendCount; ++i)
    {
        const SSendSlot& slot = _sendSlot(i);
        if (slot.mPacket.GetSequence() != sequence)
            continue;
        if (slot.mbAcknowledged)
            return false;
        mpLayer->Send(slot.mPacket, true);
        return true;
    }
    return false;
}

void CNetLink::_dropAcknowledged()
{
    while (muSendCount && _sendSlot(0).mbAcknowledged)
    {
        _sendSlot(0).mbAcknowledged = false;
        muSendHead = (muSendHead + 1) % kSendSlots;
        --muSendCount;
    }
}

void CNetLink::_resendOverdue()
{
    const uint32_t now = mpLayer->GetPacketTime();
    for (uint32_t i = 0; i < muSendCount; ++i)
    {
        SSendSlot& slot = _sendSlot(i);
        if (slot.mbAcknowledged)
            continue;
        // With a base of 300, the first three sends each wait 100 ms; from the fourth on the wait
        // is 2400 ms.
        const uint32_t timeout = slot.muSendCount <= 3 ? muResendBase / 3 : 8 * muResendBase;
        if (now - slot.muLastSend <= timeout)
            continue;
        mpLayer->Send(slot.mPacket, true);
        slot.muLastSend = now;
        ++slot.muSendCount;
    }
}

CNetLink::EDeliver CNetLink::Deliver(const CPacket& packet)
{
    if (packet.GetSender() != muPeerId || packet.GetDelivery() != kPacketReliable)
        return kDeliverRejected;
    const uint16_t offset = static_cast<uint16_t>(packet.GetSequence() - muHeadSequence);
    if (offset >= kReceiveSlots)
    {
        // With 10 at the head, sequence 8 is 2 behind: the ring has moved past it, so it is a
        // duplicate. A distance of 0x8000 or more means ahead of the ring.
        const uint16_t behind = static_cast<uint16_t>(muHeadSequence - packet.GetSequence());
        return behind < 0x8000 ? kDeliverDuplicate : kDeliverOutOfWindow;
    }
    SReceiveSlot& slot = _receiveSlot(offset);
    if (slot.muFlags & kSlotReceived)
        return kDeliverDuplicate;
    slot.mPacket = packet;
    slot.muFlags = slotFlags(packet);
    // The count spans gaps: offset 3 in an empty ring makes it 4, with slots 0 to 2 still marked
    // as not received.
    if (offset >= muReceiveCount)
        muReceiveCount = offset + 1u;
    // The distance is modulo 256, so a turn just gone by does not look near: one turn behind wraps
    // to 255.
    if ((slot.muFlags & kSlotAtTurn) && !(slot.muFlags & kSlotAtOnce) &&
        static_cast<uint8_t>(_executionTurn(packet) - muNextTurn) >= kTurnWindow)
    {
        // The sequence number is used up, so the ring moves on past it.
        slot.muFlags |= kSlotHandedOver;
        return kDeliverOutOfTurn;
    }
    return kDeliverAccepted;
}

bool CNetLink::GetMissingHead(uint16_t* sequence) const
{
    if (muReceiveCount == 0 || (_receiveSlot(0).muFlags & kSlotReceived))
        return false;
    *sequence = muHeadSequence;
    return true;
}

void CNetLink::_handOverDue()
{
    bool held = false;
    for (uint32_t i = 0; i < muReceiveCount; ++i)
    {
        SReceiveSlot& slot = _receiveSlot(i);
        if (!(slot.muFlags & kSlotReceived))
        {
            // Until the layer is ready, a gap holds back the packets behind it that ask to wait;
            // others may overtake it.
            held = held || !mpLayer->IsReady();
            continue;
        }
        if (slot.muFlags & kSlotHandedOver)
            continue;
        if ((slot.muFlags & kSlotAtTurn) && !(slot.muFlags & kSlotAtOnce))
            continue;
        if ((slot.muFlags & kSlotHoldUntilReady) && held)
            continue;
        slot.muFlags |= kSlotHandedOver;
        mpLayer->Dispatch(slot.mPacket);
    }
    // Slots are freed after the loop because moving the head would shift the indices it walks.
    _dropHandedOver();
}

void CNetLink::_dropHandedOver()
{
    while (muReceiveCount && (_receiveSlot(0).muFlags & kSlotHandedOver))
    {
        // Deliver reads these flags when the slot is used again; left set, they would make a new
        // packet look like a duplicate.
        _receiveSlot(0).muFlags = 0;
        muReceiveHead = (muReceiveHead + 1) % kReceiveSlots;
        ++muHeadSequence;
        --muReceiveCount;
    }
}

void CNetLink::ProcessPacketsForTurn(unsigned turn)
{
    for (uint32_t i = 0; i < muReceiveCount; ++i)
    {
        SReceiveSlot& slot = _receiveSlot(i);
        const uint8_t flags = slot.muFlags;
        if (!(flags & kSlotReceived) || (flags & kSlotHandedOver) || !(flags & kSlotAtTurn))
            continue;
        // Without kSlotAtOnce, at turn 10 an execution turn of 12 gives 2 and ends the walk, 10
        // gives 0 and is dispatched, and 9 gives 255 and is dropped.
        const uint8_t ahead = static_cast<uint8_t>(_executionTurn(slot.mPacket) - turn);
        if (ahead != 0 && (ahead < 0x80 || (flags & kSlotAtOnce)))
            break;
        slot.muFlags |= kSlotHandedOver;
        if (ahead == 0)
            mpLayer->Dispatch(slot.mPacket);
        else // its turn has gone by: a peer out of order
            mpLayer->Drop("packet for a turn already executed", muPeerId, slot.mPacket.GetTurn());
    }
    muNextTurn = static_cast<uint8_t>(turn + 1);
    _dropHandedOver();
}

bool CNetLink::_peerHasSentTurn(unsigned turn) const
{
    for (uint32_t i = 0; i < muReceiveCount; ++i)
    {
        const SReceiveSlot& slot = _receiveSlot(i);
        // A gap before the marker may be a packet of this turn, so the turn is not ready even if
        // the marker has come.
        if (!(slot.muFlags & kSlotReceived))
            return false;
        if ((slot.muFlags & kSlotAtTurn) && isTurnSent(slot.mPacket, turn))
            return true;
    }
    return false;
}

bool CNetLink::_ownTurnAcknowledged(unsigned turn) const
{
    for (uint32_t i = 0; i < muSendCount; ++i)
    {
        const SSendSlot& slot = _sendSlot(i);
        // The ring is in sending order, so reaching a later turn means the older packets were all
        // acknowledged; an empty ring means the same.
        if (isLaterTurn(slot.mPacket.GetTurn(), turn))
            return true;
        if (!slot.mbAcknowledged)
            return false;
        if (isTurnSent(slot.mPacket, turn))
            return true;
    }
    return true;
}

bool CNetLink::IsTurnReady(unsigned turn) const
{
    return _peerHasSentTurn(turn) && _ownTurnAcknowledged(turn);
}

// As this is noexcept, a null from Malloc makes the new expression give null without running the
// constructor.
void* CNetLink::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &netToken(), 16);
}

void CNetLink::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
