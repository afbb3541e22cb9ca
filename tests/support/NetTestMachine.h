#pragma once
// One machine of a lockstep test game: its turn clock, its session on a
// loopback network, a game receiver that logs the packets it executes and a
// message client that logs what the session tells the game. Time comes from
// a ManualClock the test owns.
#include "engine/core/math/Random.h"
#include "engine/core/system/TimeSync.h"
#include "engine/net/CMessageClient.h"
#include "engine/net/CNetSession.h"
#include "engine/net/CPacketReceiver.h"
#include "engine/net/LoopbackNetwork.h"
#include "tests/support/ManualClock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace QorvTest {

constexpr uint8_t kGamePacketType = 3;
constexpr unsigned kPacketTypes = 5;

struct ExecutedPacket
{
    uint16_t muSender;
    uint8_t muTurn;          // turn byte of the packet
    uint8_t muFirstBuffered; // session's first buffered turn when it ran
    uint32_t muValue;        // payload
    bool operator==(const ExecutedPacket& o) const
    {
        return muSender == o.muSender && muTurn == o.muTurn && muFirstBuffered == o.muFirstBuffered &&
               muValue == o.muValue;
    }
};

class NetTestMachine : public Qorv::CPacketReceiver, public Qorv::CMessageClient
{
public:
    NetTestMachine();
    ~NetTestMachine() override;

    void ReceivePacket(const Qorv::CPacket& packet) override;
    void ReceiveMessage(Qorv::SMessage* message) override;

    // One frame: session update, clock update, then up to two simulation ticks.
    void Frame();
    // A reliable game packet executed at its turn on every machine.
    bool SendGame(uint32_t value, unsigned excludeMask = 0);

    Qorv::TimeSync mClock;
    Qorv::CNetSession* mpSession;
    std::vector<ExecutedPacket> maExecuted;
    std::vector<Qorv::SMessage> maMessages;
    uint32_t muTurnsExecuted = 0;
    uint32_t muTicks = 0;

    // Called on every simulation tick of a started game before the turn advances.
    void (*mpOnTick)(NetTestMachine& machine, void* context) = nullptr;
    void* mpTickContext = nullptr;

    int CountMessages(uint8_t kind) const;
    uint32_t LastMessageValue(uint8_t kind) const;
};

// Machines on one loopback network: player 0 hosts, the others join it.
struct NetTestGame
{
    explicit NetTestGame(unsigned players);

    void Frames(int count); // 1/60 s each
    bool AllStarted() const;
    void Start(); // enumerate, everybody ready, started
    NetTestMachine& operator[](unsigned i) { return *maMachines[i]; }

    ManualClock mClock;
    Qorv::LoopbackNetwork mNetwork;
    std::vector<std::unique_ptr<NetTestMachine>> maMachines;
    bool mbSending = true;
    Qorv::Random mRandom{77}; // for the tests' game traffic
};

} // namespace QorvTest
