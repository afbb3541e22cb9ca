/*
 * Tests one link between two players without a real network: outgoing packets land in a recording
 * transport, and incoming ones are handed straight to Deliver. The sending side is checked for its
 * ring of unacknowledged packets and its resend times, the receiving side for its window, for gaps
 * and for the moment a packet reaches its receiver. Update hands over packets that are not bound
 * to a turn, and ProcessPacketsForTurn those that are. Sequence numbers order both sides, and a
 * manual clock makes resend times exact.
 */
#include "engine/net/CNetLayer.h"
#include "engine/net/CNetLink.h"
#include "engine/net/CNetSession.h"
#include "engine/net/CPacket.h"
#include "engine/net/CPacketReceiver.h"
#include "engine/net/NetTransport.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qorv;

namespace {

// Records what the link sends and when.
class RecordingTransport : public NetTransport
{
public:
    bool Send(uint16_t, const uint8_t* bytes, uint32_t size) override
    {
        CPacket packet;
        packet.Assign(bytes, size);
        sent.push_back(packet);
        // Times are the layer's packet time in milliseconds, or 0 while no layer is attached.
        times.push_back(mpLayer ? mpLayer->GetPacketTime() : 0);
        return true;
    }
    uint32_t Receive(uint8_t*, uint32_t, uint16_t*) override { return 0; }

    CNetLayer* mpLayer = nullptr;
    std::vector<CPacket> sent;
    std::vector<uint32_t> times;
};

// Keeps the sequence numbers in the order of hand-over, which may differ from their numeric order.
class Receiver : public CPacketReceiver
{
public:
    void ReceivePacket(const CPacket& packet) override { sequences.push_back(packet.GetSequence()); }
    std::vector<uint16_t> sequences;
};

constexpr uint8_t kType = 3;

// A link from player 0 to player 1, with its layer and a receiver of type 3.
struct LinkFixture
{
    QorvTest::ManualClock mClock;
    CPacketReceiver* maReceivers[5] = {};
    Receiver mReceiver;
    RecordingTransport mTransport;
    // Members are built from top to bottom and destroyed in reverse, so the receiver table exists
    // before the layer that is given it, and the link is gone before the layer it points to.
    // Moving them would break this.
    CNetLayer mLayer{nullptr, maReceivers, 5, 4};
    std::unique_ptr<CNetLink> mpLink;

    explicit LinkFixture(unsigned resendBase = 166)
    {
        maReceivers[kType] = &mReceiver;
        mTransport.mpLayer = &mLayer;
        mLayer.SetTransport(&mTransport);
        // The 2 is the turn delay: a packet sent for turn 10 is due when turn 12 is executed. The
        // resend base is in milliseconds.
        mpLink.reset(new CNetLink(&mLayer, 2, resendBase));
        mpLink->SetIds(0, 1);
    }

    // A reliable packet to the peer.
    static CPacket outgoing(uint16_t sequence, uint8_t turn = 0, uint8_t type = kType)
    {
        CPacket packet(type, 2);
        packet.SetDestination(1);
        packet.SetSender(0);
        packet.SetDelivery(kPacketReliable);
        packet.SetSequence(sequence);
        packet.SetTurn(turn);
        return packet;
    }

    // A reliable packet from the peer.
    static CPacket incoming(uint16_t sequence, uint8_t turn = 0, uint16_t flags = 0)
    {
        CPacket packet(kType, 2);
        packet.SetDestination(0);
        packet.SetSender(1);
        packet.SetDelivery(kPacketReliable);
        packet.SetSequence(sequence);
        packet.SetTurn(turn);
        packet.SetFlags(flags);
        return packet;
    }

    // The marker by which a player tells that it has sent all its packets of a turn. The turn
    // stands both in the header and in payload byte 17.
    static CPacket turnSent(uint16_t sequence, uint8_t turn, bool fromPeer)
    {
        CPacket packet = fromPeer ? incoming(sequence, turn, CPacket::kFlagAtTurn) : outgoing(sequence, turn, 1);
        packet.SetType(CNetSession::kSessionPacketType);
        packet.SetFlags(CPacket::kFlagAtTurn);
        packet.SetByte(16, CNetSession::kCodeTurnSent);
        packet.SetByte(17, turn);
        return packet;
    }
};

} // namespace

TEST(NetLink, The129thUnacknowledgedPacketIsRefusedUntilTheHeadIsAcknowledged)
{
    LinkFixture f;
    for (uint16_t i = 0; i < CNetLink::kSendSlots; ++i)
        ASSERT_TRUE(f.mpLink->Send(LinkFixture::outgoing(i)));
    EXPECT_FALSE(f.mpLink->Send(LinkFixture::outgoing(128)));
    // The refused packet did not reach the transport either, so the caller has to offer it again.
    EXPECT_EQ(128u, f.mTransport.sent.size());
    EXPECT_TRUE(f.mpLink->Ack(0));
    // One acknowledgement at the head frees exactly one slot: 128 fits and 129 is refused again.
    EXPECT_TRUE(f.mpLink->Send(LinkFixture::outgoing(128)));
    EXPECT_FALSE(f.mpLink->Send(LinkFixture::outgoing(129)));

    // Unreliable packets are never held.
    CPacket unreliable = LinkFixture::outgoing(CPacket::kNoSequence);
    unreliable.SetDelivery(kPacketUnreliable);
    EXPECT_TRUE(f.mpLink->Send(unreliable));
}

TEST(NetLink, UnacknowledgedPacketIsResentThreeTimesQuicklyThenEveryEightBases)
{
    LinkFixture f(166);
    ASSERT_TRUE(f.mpLink->Send(LinkFixture::outgoing(0)));
    // Steps of 1 ms show that the limit must be exceeded and not just reached: 55 ms gives a
    // resend at 56, and 1328 ms gives 168 + 1329 = 1497 and then 2826.
    for (int ms = 0; ms < 3000; ++ms)
    {
        f.mClock.Advance(0.001);
        f.mpLink->Update();
    }
    // 166 / 3 = 55 ms, then 8 x 166 = 1328 ms, each time once more than that has passed.
    EXPECT_EQ((std::vector<uint32_t>{0, 56, 112, 168, 1497, 2826}), f.mTransport.times);
    f.mpLink->Ack(0);
    const size_t sends = f.mTransport.sent.size();
    f.mClock.Advance(10.0);
    f.mpLink->Update();
    EXPECT_EQ(sends, f.mTransport.sent.size()) << "acknowledged packets are never resent";
}

TEST(NetLink, AcknowledgingTheMiddlePacketKeepsTheHeadUntilItIsAcknowledged)
{
    LinkFixture f;
    for (uint16_t i = 0; i < 3; ++i)
        f.mpLink->Send(LinkFixture::outgoing(i));
    // Slots are released from the head only. Packet 1 is marked but the count stays at 3;
    // acknowledging 0 then releases both 0 and 1 and leaves packet 2.
    EXPECT_TRUE(f.mpLink->Ack(1));
    EXPECT_EQ(3u, f.mpLink->GetWaitingCount());
    EXPECT_TRUE(f.mpLink->Ack(1)) << "a second acknowledgement of a waiting packet changes nothing";
    EXPECT_EQ(3u, f.mpLink->GetWaitingCount());
    EXPECT_FALSE(f.mpLink->Resend(1)) << "acknowledged";
    EXPECT_TRUE(f.mpLink->Resend(2));
    EXPECT_EQ(2u, f.mTransport.sent.back().GetSequence());
    EXPECT_TRUE(f.mpLink->Ack(0));
    EXPECT_EQ(1u, f.mpLink->GetWaitingCount());
    EXPECT_FALSE(f.mpLink->Ack(0)) << "no longer waiting";
    EXPECT_FALSE(f.mpLink->Ack(7)) << "never sent";
    EXPECT_FALSE(f.mpLink->Resend(7));
}

TEST(NetLink, PacketForTheOwnPlayerIsAcknowledgedAtOnce)
{
    LinkFixture f;
    CNetLink self(&f.mLayer, 2, 166);
    // Own and peer id are the same, so nothing stays in the ring although Ack is not called.
    self.SetIds(0, 0);
    CPacket packet = LinkFixture::outgoing(0);
    packet.SetDestination(0);
    ASSERT_TRUE(self.Send(packet));
    EXPECT_EQ(0u, self.GetWaitingCount());
}

TEST(NetLink, TurnPacketIsHandedOverWhenItsTurnIsExecutedEvenBehindAGap)
{
    LinkFixture f;
    CNetLink& link = *f.mpLink;
    ASSERT_EQ(CNetLink::kDeliverAccepted, link.Deliver(LinkFixture::incoming(0, 10, CPacket::kFlagAtTurn)));
    // Sequence 1 is missing; 2 and 3 are for turn 11.
    ASSERT_EQ(CNetLink::kDeliverAccepted, link.Deliver(LinkFixture::incoming(2, 11, CPacket::kFlagAtTurn)));
    ASSERT_EQ(CNetLink::kDeliverAccepted, link.Deliver(LinkFixture::incoming(3, 11, CPacket::kFlagAtTurn)));
    // Update leaves packets bound to a turn alone; with a delay of 2, turn 10 is due at 12 and
    // turn 11 at 13.
    link.Update();
    link.ProcessPacketsForTurn(11);
    EXPECT_TRUE(f.mReceiver.sequences.empty());
    link.ProcessPacketsForTurn(12);
    EXPECT_EQ((std::vector<uint16_t>{0}), f.mReceiver.sequences);
    // The head is the next sequence number awaited, so it stops at the missing 1.
    EXPECT_EQ(1u, link.GetHeadSequence());
    // Packet 1 still arrives in time for turn 13, where it is handed over ahead of 2 and 3.
    ASSERT_EQ(CNetLink::kDeliverAccepted, link.Deliver(LinkFixture::incoming(1, 11, CPacket::kFlagAtTurn)));
    link.ProcessPacketsForTurn(13);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3}), f.mReceiver.sequences);
    EXPECT_EQ(0u, link.GetReceiveCount());
    EXPECT_EQ(4u, link.GetHeadSequence());
}

TEST(NetLink, ImmediatePacketsPassAGapButHeldOnesWaitForTheLayerToBeReady)
{
    LinkFixture f;
    CNetLink& link = *f.mpLink;
    // Packet 0 stays missing until near the end. Packet 1 has no flags and passes the gap, while 2
    // and 3 also need the layer to be ready.
    link.Deliver(LinkFixture::incoming(1));
    link.Deliver(LinkFixture::incoming(2, 0, CPacket::kFlagHoldUntilReady));
    // Sent before the game started: at a turn, but handed over at once once ready.
    link.Deliver(LinkFixture::incoming(
        3, 0, CPacket::kFlagAtTurn | CPacket::kFlagHoldUntilReady | CPacket::kFlagHandOverAtOnce));
    uint16_t missing = 0;
    ASSERT_TRUE(link.GetMissingHead(&missing));
    EXPECT_EQ(0u, missing);
    link.Update();
    EXPECT_EQ((std::vector<uint16_t>{1}), f.mReceiver.sequences);
    f.mLayer.SetReady(true);
    link.Update();
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3}), f.mReceiver.sequences);
    // The count spans the slots from the head to the newest packet, so it includes the missing 0
    // and the three already handed over. Once 0 arrives, all four are released together.
    EXPECT_EQ(4u, link.GetReceiveCount()) << "the head is still missing";
    link.Deliver(LinkFixture::incoming(0));
    link.Update();
    EXPECT_EQ(0u, link.GetReceiveCount());
    EXPECT_EQ(4u, link.GetHeadSequence());
}

TEST(NetLink, DeliveryChecksTheWindowTheSenderAndDuplicates)
{
    LinkFixture f;
    CNetLink& link = *f.mpLink;
    link.SetReceiveSequence(0xFFF0); // the window wraps through 0xFFFF
    struct Case
    {
        CPacket packet;
        CNetLink::EDeliver expected;
        const char* what;
    };
    // Both refused packets carry sequence numbers inside the window, so only the sender or the
    // delivery kind can be the reason.
    CPacket stranger = LinkFixture::incoming(0xFFF1);
    stranger.SetSender(2);
    CPacket unreliable = LinkFixture::incoming(0xFFF2);
    unreliable.SetDelivery(kPacketUnreliable);
    // The window is 256 long: 0xFFF0 + 255 wraps to 0x00EF, and 0x00F0 is the first number
    // outside. The rows share one link, so their order counts: the head is a duplicate only after
    // it has been accepted.
    const Case cases[] = {
        {LinkFixture::incoming(0xFFF0), CNetLink::kDeliverAccepted, "head"},
        {LinkFixture::incoming(0xFFF0), CNetLink::kDeliverDuplicate, "head again"},
        {LinkFixture::incoming(0x00EF), CNetLink::kDeliverAccepted, "last slot of the window"},
        {LinkFixture::incoming(0x00F0), CNetLink::kDeliverOutOfWindow, "one past the window"},
        {LinkFixture::incoming(0x7000), CNetLink::kDeliverOutOfWindow, "far ahead"},
        {LinkFixture::incoming(0xFFE0), CNetLink::kDeliverDuplicate, "behind the head"},
        {stranger, CNetLink::kDeliverRejected, "another player's packet"},
        {unreliable, CNetLink::kDeliverRejected, "unreliable"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, link.Deliver(c.packet)) << c.what;
    // Only two packets were accepted, but the span from the head to the last slot is full length.
    EXPECT_EQ(256u, link.GetReceiveCount());
    link.Update();
    EXPECT_EQ((std::vector<uint16_t>{0xFFF0, 0x00EF}), f.mReceiver.sequences);
    // The head moves past 0xFFF0 and stops at 0xFFF1, because the refused stranger did not take
    // that slot.
    EXPECT_EQ(0xFFF1u, link.GetHeadSequence());
}

TEST(NetLink, TurnIsReadyOnceThePeerSentItAndOurPacketsOfItAreAcknowledged)
{
    LinkFixture f;
    CNetLink& link = *f.mpLink;
    EXPECT_FALSE(link.IsTurnReady(5));
    link.Deliver(LinkFixture::incoming(1, 5, CPacket::kFlagAtTurn));
    link.Deliver(LinkFixture::turnSent(2, 5, true));
    EXPECT_FALSE(link.IsTurnReady(5)) << "the peer's turn marker lies behind a gap";
    // Filling sequence 0 closes the gap up to the marker at 2. Turn 6 stays unready, as no marker
    // for it has come.
    link.Deliver(LinkFixture::incoming(0, 5, CPacket::kFlagAtTurn));
    EXPECT_TRUE(link.IsTurnReady(5)) << "an empty send ring counts as acknowledged";
    EXPECT_FALSE(link.IsTurnReady(6));

    link.Send(LinkFixture::outgoing(0, 5));
    link.Send(LinkFixture::turnSent(1, 5, false));
    // Sequence 2 belongs to turn 6 and is left unacknowledged to the end, to show that it does not
    // hold back turn 5.
    link.Send(LinkFixture::outgoing(2, 6));
    EXPECT_FALSE(link.IsTurnReady(5));
    link.Ack(0);
    EXPECT_FALSE(link.IsTurnReady(5)) << "our turn marker is not acknowledged yet";
    link.Ack(1);
    EXPECT_TRUE(link.IsTurnReady(5)) << "packets of later turns do not count";
}

TEST(NetLink, TurnPacketsOutsideTheTurnWindowOrOutOfTurnOrderAreDropped)
{
    LinkFixture f;
    CNetLink& link = *f.mpLink;
    // Turn delay 2: the first turn executed is 2, so turns 0 to 15 fit the window.
    EXPECT_EQ(CNetLink::kDeliverOutOfTurn, link.Deliver(LinkFixture::incoming(0, 16, CPacket::kFlagAtTurn)));
    // Turn numbers are 8 bits wide and wrap, so 255 is the turn just before 0 and already too old.
    EXPECT_EQ(CNetLink::kDeliverOutOfTurn, link.Deliver(LinkFixture::incoming(1, 255, CPacket::kFlagAtTurn)));
    // Sent before the game started: handed over at once, whatever its turn.
    EXPECT_EQ(CNetLink::kDeliverAccepted,
              link.Deliver(LinkFixture::incoming(2, 200, CPacket::kFlagAtTurn | CPacket::kFlagHandOverAtOnce)));
    EXPECT_EQ(CNetLink::kDeliverAccepted, link.Deliver(LinkFixture::incoming(3, 13, CPacket::kFlagAtTurn)));
    // Turn 10 is within the window, so Deliver accepts it; that it stands behind turn 13 in
    // sequence only matters at hand-over.
    EXPECT_EQ(CNetLink::kDeliverAccepted, link.Deliver(LinkFixture::incoming(4, 10, CPacket::kFlagAtTurn)));
    link.Update();
    EXPECT_EQ((std::vector<uint16_t>{2}), f.mReceiver.sequences);
    EXPECT_EQ(3u, link.GetHeadSequence()) << "the dropped packets used up their sequence numbers";
    // Turn 13's packet is due at 15 and blocks the head until then. Only after it has gone is turn
    // 10's packet reached, three turns after it was due at 12, and it is dropped and counted.
    for (unsigned turn = 12; turn <= 15; ++turn)
        link.ProcessPacketsForTurn(turn);
    // Turn 10's packet came after turn 13's: its turn had gone by when it was reached.
    EXPECT_EQ((std::vector<uint16_t>{2, 3}), f.mReceiver.sequences);
    EXPECT_EQ(0u, link.GetReceiveCount());
    EXPECT_EQ(1u, f.mLayer.GetDroppedCount()) << "the out-of-order one; the layer counts refused deliveries";
    EXPECT_EQ(16, link.GetNextTurn());
    // The window has moved on with the executed turns: turn 14 is due at 16, which is the next
    // one, so it is just in time.
    EXPECT_EQ(CNetLink::kDeliverAccepted, link.Deliver(LinkFixture::incoming(5, 14, CPacket::kFlagAtTurn)));
    link.ProcessPacketsForTurn(16);
    EXPECT_EQ((std::vector<uint16_t>{2, 3, 5}), f.mReceiver.sequences);
}
