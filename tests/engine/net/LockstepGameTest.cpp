/*
 * Runs whole games of two or four machines over an in-memory network and checks that they execute
 * the same packets in the same order. Each machine logs what it executes; the tests advance the
 * game frame by frame, let traffic settle and then compare the logs. Ticks send packets at random
 * through a callback that shares the game object, which also holds the switch that ends sending.
 */
#include "engine/net/CClient.h"
#include "engine/net/CNetLayer.h"
#include "engine/net/LoopbackNetwork.h"
#include "tests/support/NetTestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace QorvTest;
using Qorv::CPacket;
using Qorv::LoopbackNetwork;

namespace {

using Game = NetTestGame;

// Each machine sends a game packet on about a third of its ticks.
void sendSometimes(NetTestMachine& machine, void* context)
{
    Game& game = *static_cast<Game*>(context);
    if (game.mbSending && game.mRandom.urand(3) == 0)
    {
        EXPECT_TRUE(machine.SendGame(game.mRandom.urand(0x7FFFFFFF)));
    }
}

// Loses every fifth datagram between different machines (a machine's
// datagrams to itself never leave it).
bool loseEveryFifth(uint16_t source, uint16_t destination, const uint8_t*, uint32_t, void* context)
{
    // The order of the two tests matters: a datagram to the sender itself never reaches the
    // increment, so it does not shift which ones are lost. Of those counted, numbers 5, 10, 15 and
    // so on are dropped.
    uint32_t& count = *static_cast<uint32_t*>(context);
    return source != destination && ++count % 5 == 0;
}

// Compares only the stretch that both logs have, since one machine may be a little ahead of
// another. Equal length has to be checked separately, once traffic has settled.
void expectSameHistory(const Game& game)
{
    const auto& reference = game.maMachines[0]->maExecuted;
    for (auto& machine : game.maMachines)
    {
        const auto& log = machine->maExecuted;
        const size_t common = std::min(reference.size(), log.size());
        ASSERT_TRUE(std::equal(reference.begin(), reference.begin() + common, log.begin()))
            << "the machines executed different packets";
    }
}

} // namespace

TEST(LockstepGame, HostAndGuestEnumerateEachOtherAndStartWhenBothAreReady)
{
    Game game(2);
    game.Frames(3);
    NetTestMachine& host = game[0];
    NetTestMachine& guest = game[1];
    EXPECT_EQ(2u, host.mpSession->GetClientCount());
    EXPECT_EQ(2u, guest.mpSession->GetClientCount());
    EXPECT_TRUE(guest.mpSession->IsEnumerated());
    EXPECT_EQ(guest.mpSession->GetClient(1), guest.mpSession->GetLocalClient());
    // Two on each side, so a machine is also told of its own player.
    EXPECT_EQ(2, host.CountMessages(Qorv::SMessage::kPlayerJoined));
    EXPECT_EQ(2, guest.CountMessages(Qorv::SMessage::kPlayerJoined));

    host.mpSession->Ready();
    game.Frames(3);
    EXPECT_FALSE(game.AllStarted()) << "the host waits for every player's ready packet, its own included";
    guest.mpSession->Ready();
    game.Frames(3);
    EXPECT_TRUE(game.AllStarted());
    EXPECT_EQ(1, host.CountMessages(Qorv::SMessage::kGameStarted));
    EXPECT_EQ(1, guest.CountMessages(Qorv::SMessage::kGameStarted));

    // A second start packet changes nothing.
    CPacket again(Qorv::CNetSession::kSessionPacketType, 2);
    // Byte 16 is the first payload byte and carries the session code.
    again.SetByte(16, Qorv::CNetSession::kCodeStartGame);
    ASSERT_TRUE(host.mpSession->Send(again, Qorv::kPacketReliable, 0));
    game.Frames(3);
    EXPECT_EQ(1, guest.CountMessages(Qorv::SMessage::kGameStarted));
    EXPECT_TRUE(game.AllStarted());
}

TEST(LockstepGame, TwoMachinesStayInStepForHundredsOfTurns)
{
    Game game(2);
    for (auto& machine : game.maMachines)
    {
        machine->mpOnTick = sendSometimes;
        machine->mpTickContext = &game;
    }
    game.Start();
    ASSERT_TRUE(game.AllStarted());
    // About 1500 ticks at one chance in three make some 500 packets per machine and 1000 in each
    // log, so the limits below leave a wide margin.
    game.Frames(3000); // 50 s: about 300 turns of 5 ticks
    // Packets still on their way are executed during these extra frames; without them the log
    // lengths could differ.
    game.mbSending = false;
    game.Frames(60);
    for (auto& machine : game.maMachines)
    {
        EXPECT_GT(machine->muTurnsExecuted, 250u);
        EXPECT_GT(machine->maExecuted.size(), 400u);
        EXPECT_FALSE(machine->mpSession->IsResyncing());
    }
    expectSameHistory(game);
    EXPECT_EQ(game.maMachines[0]->maExecuted.size(), game.maMachines[1]->maExecuted.size());
    EXPECT_EQ(0u, game.maMachines[0]->mpSession->GetNetLayer()->GetDroppedCount());
}

TEST(LockstepGame, FourMachinesOverALossyNetworkStayInStep)
{
    Game game(4);
    for (auto& machine : game.maMachines)
    {
        machine->mpOnTick = sendSometimes;
        machine->mpTickContext = &game;
    }
    game.Start();
    ASSERT_TRUE(game.AllStarted());
    uint32_t lost = 0;
    // Set only after the start, so joining and getting ready run without loss.
    game.mNetwork.SetDropFilter(loseEveryFifth, &lost);
    game.Frames(3000);
    game.mbSending = false;
    // The loss ends before the settling frames, which give resends time to fill the remaining
    // gaps.
    game.mNetwork.SetDropFilter(nullptr, nullptr);
    game.Frames(600);
    // This is the filter's count of datagrams between machines, so more than 100 means at least 20
    // dropped.
    EXPECT_GT(lost, 100u);
    for (auto& machine : game.maMachines)
    {
        // The bound is far lower than in the test without loss, because a turn has to wait for
        // packets that are sent again.
        EXPECT_GT(machine->muTurnsExecuted, 50u);
        EXPECT_FALSE(machine->mpSession->IsResyncing());
    }
    expectSameHistory(game);
    for (auto& machine : game.maMachines)
        EXPECT_EQ(game.maMachines[0]->maExecuted.size(), machine->maExecuted.size());
}
