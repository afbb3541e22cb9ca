/*
 * Runs several sessions in one process over a simulated network and checks what the machines end
 * up with: link sequence numbers, messages, executed turns and dropped packets. Apart from the
 * first, the tests build a game of two to four machines, let a few frames pass so that the players
 * connect, and start it where turns matter. Machine 0 is the host, and a machine's index is also
 * its player id. Packets take effect on the other machines once frames run, so a check made before
 * the next frame sees local effects and a later one sees the peers' reactions.
 */
#include "engine/core/system/TimeSync.h"
#include "engine/net/CClient.h"
#include "engine/net/CNetLayer.h"
#include "engine/net/CNetSession.h"
#include "engine/net/CPacket.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace QorvTest;
using Qorv::CNetSession;
using Qorv::CPacket;
using Qorv::SMessage;

namespace {

// Reads the sequence the machine's next reliable packet to that player will carry. Taken before
// and after a send, the difference tells how many packets went onto that one link. The player must
// be connected, because the client pointer is used unchecked.
uint16_t nextSequence(NetTestMachine& machine, unsigned player)
{
    return machine.mpSession->GetClient(player)->GetNextSequence();
}

// Searching backwards from position 0 can match at the very start of the text and nowhere else, so
// a warning that merely mentions the prefix further on is left out and does not disturb the line
// counts.
std::vector<std::string> netWarnings(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const std::string& text : log.Texts(Qorv::Log::kWarning))
        if (text.rfind("CNetLayer: ", 0) == 0)
            lines.push_back(text);
    return lines;
}

} // namespace

TEST(NetSession, WithoutATransportSendingSucceedsAndNothingEverArrives)
{
    ManualClock clock;
    NetTestMachine machine;
    Qorv::CNetLayer& layer = *machine.mpSession->GetNetLayer();
    EXPECT_TRUE(layer.NetworkIsPresent());
    int code = -1;
    EXPECT_FALSE(layer.NetworkIsInErrorState(&code));
    // With no transport the layer still reports a present network and accepts packets, so callers
    // need no special path for playing without one.
    EXPECT_TRUE(layer.Send(CPacket(kGamePacketType, 4), true));
    machine.mpSession->ConnectAsHost(nullptr, 0);
    machine.mpSession->Ready();
    // Ten frames of 0.1 s give the host a full second in which a client, a start or a message
    // could turn up by mistake.
    for (int i = 0; i < 10; ++i)
    {
        clock.Advance(0.1);
        machine.Frame();
    }
    EXPECT_EQ(0u, machine.mpSession->GetClientCount());
    EXPECT_FALSE(machine.mpSession->IsStarted());
    EXPECT_TRUE(machine.maMessages.empty());
}

TEST(NetSession, BroadcastSkipsExcludedPlayersAndNumbersEachCopyOnItsOwnLink)
{
    NetTestGame game(4);
    game.Frames(3);
    ASSERT_EQ(4u, game[0].mpSession->GetClientCount());
    ASSERT_EQ(4u, game[3].mpSession->GetClientCount());
    uint16_t before[4];
    for (unsigned id = 0; id < 4; ++id)
        before[id] = nextSequence(game[0], id);
    CPacket packet(kGamePacketType, 4);
    // The last argument is a mask of players to leave out, one bit per id: 0b0010 has bit 1 set
    // and skips player 1. The host's link to itself counts like the others, hence the step of 1
    // for id 0.
    ASSERT_TRUE(game[0].mpSession->Send(packet, Qorv::kPacketReliable, 0b0010));
    const uint16_t step[4] = {1, 0, 1, 1};
    for (unsigned id = 0; id < 4; ++id)
        EXPECT_EQ(before[id] + step[id], nextSequence(game[0], id)) << "player " << id;
    game.Frames(2);
    const size_t received[4] = {1, 0, 1, 1};
    for (unsigned id = 0; id < 4; ++id)
        EXPECT_EQ(received[id], game[id].maExecuted.size()) << "player " << id;

    // A send to one player uses only that player's link.
    packet.SetDestination(2);
    ASSERT_TRUE(game[0].mpSession->Send(packet, Qorv::kPacketReliable, 0));
    // Link 2 has now carried the broadcast and the direct packet, so it stands 2 above its start,
    // while link 3 still stands at the 1 from the broadcast.
    EXPECT_EQ(before[2] + 2, nextSequence(game[0], 2));
    EXPECT_EQ(before[3] + 1, nextSequence(game[0], 3));
    // There is no player 9, and a send to an unknown destination reports failure instead of
    // falling back to a broadcast.
    packet.SetDestination(9);
    EXPECT_FALSE(game[0].mpSession->Send(packet, Qorv::kPacketReliable, 0));
}

TEST(NetSession, FullLinkRefusesTheSendAndRestoresItsSequence)
{
    NetTestGame game(2);
    game.Frames(3);
    // The guest stops answering: nothing is acknowledged.
    CPacket packet(kGamePacketType, 4);
    const uint16_t first = nextSequence(game[0], 1);
    // No frame runs inside this loop, so no acknowledgement can free a place. A link holds 128
    // unacknowledged reliable packets, which makes the 129th the first to be refused.
    for (int i = 0; i < 128; ++i)
    {
        packet.SetDestination(1);
        ASSERT_TRUE(game[0].mpSession->Send(packet, Qorv::kPacketReliable, 0)) << i;
    }
    packet.SetDestination(1);
    EXPECT_FALSE(game[0].mpSession->Send(packet, Qorv::kPacketReliable, 0));
    // The refused packet must give its number back, or the receiver would wait for a packet that
    // was never sent. The cast is needed because the sum is an int, which would not wrap at 65,536
    // as the sequence does.
    EXPECT_EQ(static_cast<uint16_t>(first + 128), nextSequence(game[0], 1));
    // A refused broadcast has already gone to the players before the full link.
    const uint16_t own = nextSequence(game[0], 0);
    packet.SetDestination(CPacket::kEveryPlayer);
    EXPECT_FALSE(game[0].mpSession->Send(packet, Qorv::kPacketReliable, 0));
    // The broadcast reached player 0 before it failed at player 1, so a false result does not mean
    // that nobody got the packet.
    EXPECT_EQ(own + 1, nextSequence(game[0], 0));
    EXPECT_EQ(static_cast<uint16_t>(first + 128), nextSequence(game[0], 1));
}

// The message value is made of two bits seen from the receiving machine: 1 for the local player
// and 2 for another player. The same pause therefore reads 2 on the host and 1 on the guest, and 3
// appears when both hold one.
TEST(NetSession, PauseStateTellsWhoIsPausedAndStopsTheClock)
{
    NetTestGame game(2);
    game.Start();
    ASSERT_TRUE(game.AllStarted());
    NetTestMachine& host = game[0];
    game[1].mpSession->SetPause(true);
    game.Frames(2);
    EXPECT_EQ(2u, host.LastMessageValue(SMessage::kPauseState)) << "only another player";
    EXPECT_EQ(1u, game[1].LastMessageValue(SMessage::kPauseState)) << "only the local player";
    EXPECT_TRUE(host.mClock.mbPaused);
    host.mpSession->SetPause(true);
    game.Frames(2);
    EXPECT_EQ(3u, host.LastMessageValue(SMessage::kPauseState));
    game[1].mpSession->SetPause(false);
    game.Frames(2);
    EXPECT_EQ(1u, host.LastMessageValue(SMessage::kPauseState));
    // The guest has let go but the host has not, and the clock stays paused until the last player
    // releases it.
    EXPECT_TRUE(host.mClock.mbPaused);
    host.mpSession->SetPause(false);
    game.Frames(2);
    EXPECT_EQ(0u, host.LastMessageValue(SMessage::kPauseState));
    EXPECT_FALSE(host.mClock.mbPaused);
    // The turn count is taken after the release, so the growth checked below proves that the game
    // runs again and not merely that the flag was cleared.
    const uint32_t turns = host.muTurnsExecuted;
    game.Frames(60);
    EXPECT_GT(host.muTurnsExecuted, turns + 3);
}

TEST(NetSession, SlowPeerMakesTheOtherResyncUntilItsTurnCompleteArrives)
{
    NetTestGame game(2);
    game.Start();
    game.Frames(30);
    NetTestMachine& host = game[0];
    // The guest stalls: only the host runs.
    int frames = 0;
    // Frames would run both machines, so the clock and the host are moved by hand here. The limit
    // of 60 rounds, one second of game time, ends the loop if the host never starts to resync; the
    // assertion after it then reports the failure.
    while (!host.mpSession->IsResyncing() && frames++ < 60)
    {
        game.mClock.Advance(1.0 / 60.0);
        host.Frame();
    }
    ASSERT_TRUE(host.mpSession->IsResyncing());
    EXPECT_TRUE(host.mClock.mbPaused);
    const uint8_t current = host.mpSession->GetCurrentTurn();
    // Turn numbers are bytes and wrap, so the difference is cut back to a byte: current turn 1
    // with first buffered turn 255 gives -254 as an int and 2 as a byte.
    EXPECT_EQ(2, static_cast<uint8_t>(current - host.mpSession->GetFirstBufferedTurn()));
    const float early = host.mpSession->GetResyncTime();
    game.mClock.Advance(0.5);
    host.Frame();
    EXPECT_TRUE(host.mpSession->IsResyncing());
    // Resync time follows the clock and not the number of frames: a single frame after a jump of
    // 0.5 s adds the whole half second.
    EXPECT_NEAR(early + 0.5f, host.mpSession->GetResyncTime(), 0.01f);
    EXPECT_EQ(current, host.mpSession->GetCurrentTurn()) << "no turn runs while resyncing";

    // Now the guest runs again and its overdue turn complete reaches the host, which ends the
    // resync and sets its time back to zero.
    game.Frames(10);
    EXPECT_FALSE(host.mpSession->IsResyncing());
    EXPECT_EQ(0.0f, host.mpSession->GetResyncTime());
    const uint32_t turns = host.muTurnsExecuted;
    game.Frames(60);
    EXPECT_GT(host.muTurnsExecuted, turns + 3);
    // Equal counts show that the stall cost neither machine a turn; both have gone through the
    // same number.
    EXPECT_EQ(host.muTurnsExecuted, game[1].muTurnsExecuted);
}

TEST(NetSession, LeavingAndResettingReturnToNotStarted)
{
    NetTestGame game(2);
    game.Start();
    ASSERT_TRUE(game.AllStarted());
    game[1].mpSession->LeaveGame();
    // Leaving works on the guest at once, before another frame runs. The host learns of it in the
    // next two frames, through a message whose value is the id of the player who left.
    EXPECT_FALSE(game[1].mpSession->IsStarted());
    EXPECT_FALSE(game[1].mClock.mbRunning);
    game.Frames(2);
    EXPECT_EQ(1u, game[0].LastMessageValue(SMessage::kPlayerLeft));
    game[0].mpSession->ResetSession();
    EXPECT_EQ(0u, game[0].mpSession->GetClientCount());
    // The reset has to remove the links along with the clients, since the guest's packets may
    // still be on their way and must find nothing to attach to.
    EXPECT_EQ(nullptr, game[0].mpSession->GetNetLayer()->GetLink(1));
    EXPECT_FALSE(game[0].mpSession->IsHost());
    game.Frames(2); // packets still arriving for the reset host are dropped
    EXPECT_EQ(0u, game[0].mpSession->GetClientCount());
}

namespace {

// One injected datagram and the machine it is aimed at. The transport's idea of the source is kept
// apart from the sender field inside the bytes, so that a case can make the two disagree.
struct HostilePacket
{
    const char* what;
    unsigned target; // machine receiving it
    uint16_t source; // who the transport says sent it
    std::vector<uint8_t> bytes;
    // False marks packets that get far enough to use up the sequence the real peer would send
    // next. The game cannot be expected to go on after those, so the test stops at the checks on
    // the target.
    bool peerKeepsPlaying; // the real peer's sequence is untouched
};

// Builds a raw packet with a 16-byte header, followed by a control code and its argument. The
// declared size goes into the header while the actual size sets the length of the buffer, so the
// two can contradict each other. Bytes that are not set here stay zero.
std::vector<uint8_t> datagram(uint8_t type, uint16_t destination, uint16_t sender, uint8_t delivery, uint16_t sequence,
                              uint16_t declaredSize, uint32_t actualSize, uint8_t code = 0, uint8_t argument = 0)
{
    std::vector<uint8_t> b(actualSize, 0);
    // Stores the high byte first, so 600 (0x0258) at offset 12 becomes 0x02, 0x58. A field that
    // does not fit whole is skipped, which lets the same code build datagrams shorter than a
    // header.
    auto put16 = [&](size_t at, uint16_t v) {
        if (at + 1 < b.size())
        {
            b[at] = static_cast<uint8_t>(v >> 8);
            b[at + 1] = static_cast<uint8_t>(v);
        }
    };
    if (!b.empty())
        b[0] = type;
    put16(2, destination);
    put16(4, sender);
    if (b.size() > 6)
        b[6] = delivery;
    put16(12, declaredSize);
    put16(14, sequence);
    // Code and argument need 18 bytes. A 16-byte packet is a complete header with neither of them,
    // which is what the case of the missing code relies on.
    if (b.size() > 17)
    {
        b[16] = code;
        b[17] = argument;
    }
    return b;
}

} // namespace

TEST(NetSession, MalformedAndHostilePacketsAreDroppedWithoutEffect)
{
    // The guest's next reliable packet to the host carries sequence 0, the
    // host's next to the guest sequence 2 (two enumerations went before).
    const uint8_t game3 = kGamePacketType;
    const uint8_t control = CNetSession::kSessionPacketType;
    // Columns are the name, target, source, bytes and whether play goes on. Delivery 1 is reliable
    // and takes part in the sequence; the two cases with delivery 0 carry 0xFFFF in its place. The
    // enumeration of player 200 uses sequence 2 because that is the host's next number, so it is
    // refused for its content and not for its order.
    const HostilePacket cases[] = {
        {"shorter than a header", 0, 1, datagram(game3, 0, 1, 1, 0, 12, 12), true},
        {"longer than any packet", 0, 1, datagram(game3, 0, 1, 1, 0, 600, 600), true},
        {"size field larger than the datagram", 0, 1, datagram(game3, 0, 1, 1, 0, 40, 20), true},
        {"size field smaller than the datagram", 0, 1, datagram(game3, 0, 1, 1, 0, 16, 20), true},
        {"empty datagram", 0, 1, {}, true},
        {"sender field is not the sending player", 0, 1, datagram(control, 0, 3, 1, 0, 18, 18, 9), true},
        {"player beyond the four", 0, 9, datagram(control, 0, 9, 1, 0, 18, 18, 9), true},
        {"for another player", 0, 1, datagram(control, 2, 1, 1, 0, 18, 18, 9), true},
        {"unknown delivery mode", 0, 1, datagram(control, 0, 1, 7, 0, 18, 18, 9), true},
        {"unknown packet type", 0, 1, datagram(200, 0, 1, 1, 0, 18, 18), true},
        {"sequence far ahead of the window", 0, 1, datagram(control, 0, 1, 1, 4000, 18, 18, 9), true},
        {"pause from a player without a link", 0, 3, datagram(control, 0, 3, 1, 0, 18, 18, 9), true},
        {"hello from a player without a link, reliable", 0, 3, datagram(control, 0, 3, 1, 0, 18, 18, 2), true},
        {"hello to a machine that is not the host", 1, 2, datagram(control, 1, 2, 0, 0xFFFF, 18, 18, 2), true},
        {"enumeration from a player who is not the host", 0, 1, datagram(control, 0, 1, 0, 0xFFFF, 18, 18, 3, 3), true},
        {"enumeration of player 200", 1, 0, datagram(control, 1, 0, 1, 2, 18, 18, 3, 200), false},
        {"control packet without its code", 0, 1, datagram(control, 0, 1, 1, 0, 16, 16), false},
        {"turn complete far outside the buffered turns", 0, 1, datagram(control, 0, 1, 1, 0, 18, 18, 8, 100), false},
        {"start of the game from a guest", 0, 1, datagram(control, 0, 1, 1, 0, 18, 18, 5), false},
    };
    for (const HostilePacket& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new game for each case keeps the sequence numbers at the values the table counts on
        // and stops one case from hiding the effect of another.
        NetTestGame game(2);
        game.Frames(3);
        NetTestMachine& target = game[c.target];
        // Connecting has already produced clients and messages, so the checks compare with these
        // counts and not with zero.
        const unsigned clients = target.mpSession->GetClientCount();
        const size_t messages = target.maMessages.size();
        ASSERT_TRUE(game.mNetwork.Inject(c.source, static_cast<uint16_t>(c.target), c.bytes.data(),
                                         static_cast<uint32_t>(c.bytes.size())));
        target.Frame();
        EXPECT_EQ(clients, target.mpSession->GetClientCount());
        EXPECT_EQ(messages, target.maMessages.size());
        EXPECT_EQ(0u, target.mpSession->GetPauseMask());
        EXPECT_FALSE(target.mpSession->IsStarted());
        EXPECT_TRUE(target.maExecuted.empty());
        // Ids from 4 up lie beyond the four players, and asking for them must give null.
        for (unsigned id = 4; id < 8; ++id)
            EXPECT_EQ(nullptr, target.mpSession->GetClient(id));
        if (!c.peerKeepsPlaying)
            continue;
        // The injected packet must not have damaged the connection either: the game still starts
        // and runs turns.
        game.Start();
        game.Frames(60);
        EXPECT_TRUE(game.AllStarted());
        EXPECT_GT(game[0].muTurnsExecuted, 3u);
        EXPECT_EQ(0u, game[0].mpSession->GetPauseMask());
    }
}

TEST(NetSession, GuestStartIsIgnoredUntilTheHostStarts)
{
    NetTestGame game(3);
    game.Frames(3);
    // Assembles by hand the control packet that starts a game, because here it has to come from a
    // machine that is not the host.
    CPacket start(CNetSession::kSessionPacketType, CNetSession::kControlPayload);
    start.SetDestination(CPacket::kEveryPlayer);
    start.SetByte(CNetSession::kControlCodeOffset, CNetSession::kCodeStartGame);
    // The mask is 0, so the packet goes to all three machines, the sending guest included, and
    // none of them may act on it.
    ASSERT_TRUE(game[1].mpSession->Send(start, Qorv::kPacketReliable, 0));
    game.Frames(3);
    for (unsigned i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(game[i].mpSession->IsStarted()) << "machine " << i;
        EXPECT_EQ(0, game[i].CountMessages(SMessage::kGameStarted)) << "machine " << i;
    }
    game.Start();
    // Exactly one start message per machine shows that the guest's earlier packet was discarded
    // and not kept for later.
    ASSERT_TRUE(game.AllStarted());
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(1, game[i].CountMessages(SMessage::kGameStarted)) << "machine " << i;
}

TEST(NetSession, PacketForAFarTurnIsDroppedAndTheGameRunsOn)
{
    NetTestGame game(3);
    game.Start();
    ASSERT_TRUE(game.AllStarted());
    game.Frames(30);
    // The guest puts a turn byte far from its own into a packet for the host,
    // then a proper one behind it.
    Qorv::CClient* toHost = game[1].mpSession->GetClient(0);
    // The packet goes straight to the link and not through the session's Send, so that its turn
    // byte can be chosen freely. The sender, delivery mode and sequence must then be filled in by
    // hand.
    CPacket crafted(kGamePacketType, 4);
    crafted.SetFlags(CPacket::kFlagAtTurn);
    crafted.SetDestination(0);
    crafted.SetSender(1);
    crafted.SetDelivery(Qorv::kPacketReliable);
    // Adding 128, half the range of a byte, gives the turn farthest from the current one in both
    // directions: from turn 200 the sum 328 wraps to 72.
    crafted.SetTurn(static_cast<uint8_t>(game[1].mpSession->GetCurrentTurn() + 128));
    crafted.SetU16(18, 0xBAD);
    const uint16_t sequence = toHost->GetNextSequence();
    crafted.SetSequence(sequence);
    // Without this step the proper packet sent next would carry the same sequence as the crafted
    // one.
    toHost->SetNextSequence(static_cast<uint16_t>(sequence + 1));
    ASSERT_TRUE(toHost->GetLink().Send(crafted));
    ASSERT_TRUE(game[1].SendGame(0x600D));

    // The capture begins after the start of the game, so the single line expected below can come
    // from nothing but this drop.
    LogCapture log;
    const uint32_t turns = game[0].muTurnsExecuted;
    const uint32_t dropped = game[0].mpSession->GetNetLayer()->GetDroppedCount();
    game.Frames(120);
    EXPECT_GT(game[0].muTurnsExecuted, turns + 8);
    EXPECT_FALSE(game[0].mpSession->IsResyncing());
    EXPECT_EQ(dropped + 1, game[0].mpSession->GetNetLayer()->GetDroppedCount());
    for (unsigned i = 0; i < 3; ++i)
    {
        // The good packet runs on all three machines, so the dropped one did not hold up those
        // behind it on the link.
        ASSERT_EQ(1u, game[i].maExecuted.size()) << "machine " << i;
        EXPECT_EQ(0x600Du, game[i].maExecuted[0].muValue) << "machine " << i;
        EXPECT_EQ(game[0].maExecuted[0], game[i].maExecuted[0]) << "machine " << i;
    }
    const std::vector<std::string> lines = netWarnings(log);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("dropped 1 packet in")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find("turn window")) << lines[0];
}

TEST(NetSession, DroppedDatagramsAreSummarisedOncePerSecond)
{
    NetTestGame game(2);
    game.Start();
    LogCapture log;
    const std::vector<uint8_t> bad = datagram(200, 0, 1, 1, 0, 18, 18);
    size_t lines = 0;
    for (int second = 1; second <= 3; ++second)
    {
        for (int frame = 0; frame < 60; ++frame)
        {
            // Ten bad datagrams per frame, 60 frames a second for 3 seconds, make the 1,800 drops
            // expected below.
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(game.mNetwork.Inject(1, 0, bad.data(), static_cast<uint32_t>(bad.size())));
            game.Frames(1);
        }
        const size_t now = netWarnings(log).size();
        // A second may add one line at most, however many drops fall into it.
        EXPECT_LE(now, lines + 1) << "second " << second;
        lines = now;
    }
    game.Frames(70); // the last second's drops are summarised after it
    EXPECT_EQ(1800u, game[0].mpSession->GetNetLayer()->GetDroppedCount());
    const std::vector<std::string> summaries = netWarnings(log);
    // The summary intervals need not line up with the seconds counted here, so the drops may be
    // spread over three lines or four.
    EXPECT_GE(summaries.size(), 3u);
    EXPECT_LE(summaries.size(), 4u);
    unsigned long summed = 0;
    for (const std::string& line : summaries)
    {
        const size_t at = line.find("dropped ");
        ASSERT_NE(std::string::npos, at) << line;
        // The number starts 8 characters on, after "dropped " with its space, and parsing stops at
        // the first character that is not a digit: "dropped 600 packets" gives 600.
        summed += std::strtoul(line.c_str() + at + 8, nullptr, 10);
        EXPECT_NE(std::string::npos, line.find("unknown packet type (200)")) << line;
    }
    // The lines together must account for all the drops, so none may be lost between two
    // summaries.
    EXPECT_EQ(1800u, summed);
    EXPECT_EQ(0u, game[1].mpSession->GetNetLayer()->GetDroppedCount());
    EXPECT_TRUE(game.AllStarted());
}
