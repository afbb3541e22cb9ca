/*
 * Steps lockstep sessions by hand, frame by frame. In each Frame a machine updates its session,
 * then its clock, and runs the ticks that are due; packets and messages the session hands over are
 * appended to logs for the tests to read. NetTestGame moves one manual clock and then steps its
 * machines in index order.
 */
#include "tests/support/NetTestMachine.h"

#include "engine/net/CPacket.h"

namespace QorvTest {

NetTestMachine::NetTestMachine()
{
    mClock.Init(0.0333667f, 5, true);
    mpSession = new Qorv::CNetSession(kPacketTypes, &mClock, this);
    mpSession->RegisterPacketHandler(kGamePacketType, this);
}

// The session was given the address of mClock, so it is deleted here in the body, before the
// members are destroyed.
NetTestMachine::~NetTestMachine()
{
    delete mpSession;
}

void NetTestMachine::ReceivePacket(const Qorv::CPacket& packet)
{
    // SendGame writes the value as two 16-bit halves, the high one at 16: 0x00012345 arrives as
    // 0x0001 and 0x2345.
    const uint32_t value = (static_cast<uint32_t>(packet.GetU16(16)) << 16) | packet.GetU16(18);
    maExecuted.push_back({packet.GetSender(), packet.GetTurn(), mpSession->GetFirstBufferedTurn(), value});
}

void NetTestMachine::ReceiveMessage(Qorv::SMessage* message)
{
    maMessages.push_back(*message);
}

void NetTestMachine::Frame()
{
    // Turn numbers are bytes that wrap, so the difference taken below is narrowed to a byte too:
    // from 254 to 1 counts 3 turns. This holds while a frame runs fewer than 256.
    const uint8_t before = mpSession->GetFirstBufferedTurn();
    mpSession->Update();
    mClock._updateTimer();
    for (int tick = 0; tick < 2 && mClock.muPendingTicks; ++tick)
    {
        mpSession->Pump();
        // Pumping and advancing the turn go on before the start and during a resync; only the tick
        // count and the test's hook wait for a running game.
        if (mpSession->IsStarted() && !mpSession->IsResyncing())
        {
            ++muTicks;
            if (mpOnTick)
                mpOnTick(*this, mpTickContext);
        }
        mpSession->AdvanceTurn();
    }
    // Turns run both in AdvanceTurn and when a resync ends in Update.
    muTurnsExecuted += static_cast<uint8_t>(mpSession->GetFirstBufferedTurn() - before);
}

bool NetTestMachine::SendGame(uint32_t value, unsigned excludeMask)
{
    Qorv::CPacket packet(kGamePacketType, 4);
    packet.SetFlags(Qorv::CPacket::kFlagAtTurn);
    packet.SetU16(16, static_cast<uint16_t>(value >> 16));
    packet.SetU16(18, static_cast<uint16_t>(value));
    return mpSession->Send(packet, Qorv::kPacketReliable, excludeMask);
}

int NetTestMachine::CountMessages(uint8_t kind) const
{
    int count = 0;
    for (const Qorv::SMessage& m : maMessages)
        count += m.muKind == kind;
    return count;
}

uint32_t NetTestMachine::LastMessageValue(uint8_t kind) const
{
    // Searches from the newest message back. All ones means none was found, so a message carrying
    // that value looks the same.
    for (auto it = maMessages.rbegin(); it != maMessages.rend(); ++it)
        if (it->muKind == kind)
            return it->muValue;
    return 0xFFFFFFFFu;
}

// Needs at least one player, since machine 0 is taken as the host without a check.
NetTestGame::NetTestGame(unsigned players)
{
    for (unsigned i = 0; i < players; ++i)
        maMachines.push_back(std::make_unique<NetTestMachine>());
    maMachines[0]->mpSession->ConnectAsHost(mNetwork.GetEndpoint(0), 0);
    for (unsigned i = 1; i < players; ++i)
        maMachines[i]->mpSession->ConnectAsGuest(mNetwork.GetEndpoint(static_cast<uint16_t>(i)),
                                                 static_cast<uint16_t>(i), 0);
}

void NetTestGame::Frames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The clock moves once per frame, before the loop, so all machines see the same time in
        // it.
        mClock.Advance(1.0 / 60.0);
        for (auto& machine : maMachines)
            machine->Frame();
    }
}

bool NetTestGame::AllStarted() const
{
    for (auto& machine : maMachines)
        if (!machine->mpSession->IsStarted())
            return false;
    return true;
}

// Does not check that the game started; AllStarted tells that afterwards.
void NetTestGame::Start()
{
    Frames(3);
    for (auto& machine : maMachines)
        machine->mpSession->Ready();
    Frames(3);
}

} // namespace QorvTest
