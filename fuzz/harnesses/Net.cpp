// Delivers arbitrary datagrams to three machines of a started lockstep game
// on the loopback network, as if any of the players had sent them, with
// frames run between them. A datagram is raw bytes or a session packet built
// from the input's fields, so both the packet checks and the links and the
// session behind them are reached.
//
// Input: datagrams of a header byte (bits 0-1 sender, 2-3 receiver, 4 built
// packet), a length byte and that many bytes.
#include "engine/core/system/TimeSync.h"
#include "engine/net/CMessageClient.h"
#include "engine/net/CNetSession.h"
#include "engine/net/CPacket.h"
#include "engine/net/CPacketReceiver.h"
#include "engine/net/LoopbackNetwork.h"
#include "fuzz/Harnesses.h"
#include "platform/HostTime.h"
#include "tools/lib/io/DiscBytes.h"

#include <memory>

namespace QorvFuzz {

namespace {

constexpr unsigned kMachines = 3;
constexpr uint8_t kGamePacketType = 3;
constexpr unsigned kPacketTypes = 5;
constexpr uint8_t kBuiltPacket = 0x10;

uint64_t gTicks = 0;

uint64_t manualTicks()
{
    return gTicks;
}

class Machine : public Qorv::CPacketReceiver, public Qorv::CMessageClient
{
public:
    Machine()
    {
        mClock.Init(0.0333667f, 5, true);
        mpSession.reset(new Qorv::CNetSession(kPacketTypes, &mClock, this));
        mpSession->RegisterPacketHandler(kGamePacketType, this);
    }
    void ReceivePacket(const Qorv::CPacket& packet) override { muGamePackets += packet.GetSize() > 0; }
    void ReceiveMessage(Qorv::SMessage*) override {}

    void Frame()
    {
        mpSession->Update();
        mClock._updateTimer();
        for (int tick = 0; tick < 2 && mClock.muPendingTicks; ++tick)
        {
            mpSession->Pump();
            mpSession->AdvanceTurn();
        }
    }

    Qorv::TimeSync mClock;
    std::unique_ptr<Qorv::CNetSession> mpSession;
    unsigned muGamePackets = 0;
};

struct SGame
{
    SGame()
    {
        for (auto& machine : mapMachines)
            machine.reset(new Machine());
        mapMachines[0]->mpSession->ConnectAsHost(mNetwork.GetEndpoint(0), 0);
        for (uint16_t i = 1; i < kMachines; ++i)
            mapMachines[i]->mpSession->ConnectAsGuest(mNetwork.GetEndpoint(i), i, 0);
        Frames(3);
        for (auto& machine : mapMachines)
            machine->mpSession->Ready();
        Frames(3);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            gTicks += Qorv::Platform::kTicksPerSecond / 60;
            for (auto& machine : mapMachines)
                machine->Frame();
        }
    }

    Qorv::LoopbackNetwork mNetwork;
    std::unique_ptr<Machine> mapMachines[kMachines];
};

// A session packet from the fields: type, flags, turn, delivery, sequence, then payload.
std::vector<uint8_t> buildPacket(uint16_t sender, uint16_t receiver, const uint8_t* fields, size_t size)
{
    auto field = [&](size_t i) -> uint8_t { return i < size ? fields[i] : 0; };
    const size_t payload = size > 6 ? std::min<size_t>(size - 6, Qorv::CPacket::kMaxSize - 16) : 0;
    Qorv::CPacket packet(field(0) % kPacketTypes, static_cast<uint32_t>(payload));
    packet.SetSender(sender);
    packet.SetDestination(receiver);
    packet.SetFlags(field(1));
    packet.SetTurn(field(2));
    packet.SetDelivery(field(3) & 1);
    packet.SetSequence(static_cast<uint16_t>((field(4) << 8) | field(5)));
    for (size_t i = 0; i < payload; ++i)
        packet.SetByte(static_cast<uint32_t>(Qorv::CPacket::kHeaderSize + i), fields[6 + i]);
    return std::vector<uint8_t>(packet.GetData(), packet.GetData() + packet.GetSize());
}

} // namespace

bool Net(const uint8_t* data, size_t size)
{
    gTicks = Qorv::Platform::kTicksPerSecond;
    Qorv::Platform::SetTickSource(manualTicks);
    bool accepted = size > 0;
    {
        SGame game;
        unsigned delivered = 0;
        {
            LogWatch log;
            for (size_t at = 0; at + 2 <= size;)
            {
                const uint8_t header = data[at];
                const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
                const uint8_t* bytes = data + at + 2;
                at += 2 + length;
                const uint16_t sender = (header & 3) % kMachines;
                const uint16_t receiver = ((header >> 2) & 3) % kMachines;
                const std::vector<uint8_t> datagram = (header & kBuiltPacket)
                                                          ? buildPacket(sender, receiver, bytes, length)
                                                          : std::vector<uint8_t>(bytes, bytes + length);
                game.mNetwork.Inject(sender, receiver, datagram.data(), static_cast<uint32_t>(datagram.size()));
                game.Frames(1);
            }
            game.Frames(10);
            accepted = accepted && log.Problems() == 0;
        }
        for (auto& machine : game.mapMachines)
            delivered += machine->muGamePackets;
        accepted = accepted && delivered > 0;
    }
    Qorv::Platform::SetTickSource(nullptr);
    return accepted;
}

std::vector<SSeed> NetSeeds()
{
    // Unreliable game packets between the players, one built from fields and
    // one as the raw bytes of such a packet.
    auto built = [](uint8_t sender, uint8_t receiver, uint32_t value) {
        Qorv::Tools::DiscBytes bytes;
        bytes.PutU8(static_cast<uint8_t>(kBuiltPacket | sender | (receiver << 2)));
        bytes.PutU8(10);
        bytes.PutU8(kGamePacketType);
        bytes.PutU8(0);       // flags: handed over at once
        bytes.PutU8(0);       // turn
        bytes.PutU8(0);       // unreliable
        bytes.PutU16(0xFFFF); // no sequence
        bytes.PutU32(value);
        return bytes.Bytes();
    };
    std::vector<uint8_t> two = built(1, 0, 7);
    const std::vector<uint8_t> second = built(2, 1, 8);
    two.insert(two.end(), second.begin(), second.end());
    const uint8_t fields[] = {kGamePacketType, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 9};
    std::vector<uint8_t> raw = {static_cast<uint8_t>(0 | (2 << 2)), 20};
    const std::vector<uint8_t> packet = buildPacket(0, 2, fields, sizeof fields);
    raw.insert(raw.end(), packet.begin(), packet.end());
    return {{"built", two}, {"raw", raw}};
}

} // namespace QorvFuzz
