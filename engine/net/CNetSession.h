#pragma once
// A lockstep game for up to four players. Every machine simulates the same
// turns; packets that change the simulation are tagged with the turn in which
// they were sent and executed `depth` turns later on every machine, once every
// player has confirmed that it received everything for that turn. The session
// owns a client (a reliable link) per player, its own included, and drives the
// shared turn clock: paused while any player is paused or while it waits for a
// slow player (resync), started when the host starts the game.
//
// Every field a peer sends is checked before it indexes anything: player ids
// beyond the four players and short control packets are dropped and counted
// by the net layer, and so are enumerations and starts of the game from a
// player who is not the host.
// Main thread only.
#include "engine/core/system/StopWatch.h"
#include "engine/net/CPacket.h"
#include "engine/net/CPacketReceiver.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Qorv {

class CClient;
class CMessageClient;
class CNetLayer;
class NetTransport;
class TimeSync;

class CNetSession : public CPacketReceiver
{
public:
    static constexpr unsigned kMaxPlayers = 4;
    static constexpr uint8_t kSessionPacketType = 1;
    // A control packet's payload: the code, then one argument byte.
    static constexpr uint32_t kControlPayload = 2;
    static constexpr uint32_t kControlCodeOffset = CPacket::kHeaderSize;
    static constexpr uint32_t kControlArgumentOffset = CPacket::kHeaderSize + 1;
    enum ECode : uint8_t
    {
        kCodeAck = 0,
        kCodeResendRequest = 1,
        kCodeHello = 2,
        kCodeEnumeratePlayer = 3,
        kCodeReady = 4,
        kCodeStartGame = 5,
        kCodePlayerLeft = 6,
        kCodeTurnSent = 7,
        kCodeTurnComplete = 8,
        kCodePause = 9,
        kCodeResume = 10,
    };

    CNetSession(unsigned numPacketTypes, TimeSync* clock, CMessageClient* client);
    ~CNetSession() override;
    CNetSession(const CNetSession&) = delete;
    CNetSession& operator=(const CNetSession&) = delete;

    void ReceivePacket(const CPacket& packet) override;
    void RegisterPacketHandler(unsigned type, CPacketReceiver* receiver);

    // Fills in the turn, the sender and the delivery. A broadcast goes to every
    // client whose bit is not in excludeMask. False when a link's send buffer
    // is full: copies before it have gone, that link's sequence is restored.
    bool Send(CPacket& packet, EPacketSend mode, unsigned excludeMask);
    void Pump();        // every simulation tick
    void Update();      // every frame
    bool AdvanceTurn(); // every tick of a network game: whether a turn was executed

    void Ready();
    void SetPause(bool pause);
    void LeaveGame();
    void ResetSession();
    bool IsResyncing() const { return mbResyncing; }
    float GetResyncTime() const { return mbResyncing ? mResyncWatch.GetSeconds() : 0.0f; }

    // The transport's part: makes this machine the host, or a player joining
    // the host, and says hello to the host (the host says it to itself).
    void ConnectAsHost(NetTransport* transport, uint16_t localId);
    void ConnectAsGuest(NetTransport* transport, uint16_t localId, uint16_t hostId);

    CNetLayer* GetNetLayer() const { return mpLayer; }
    CClient* GetClient(unsigned id) const { return id < kMaxPlayers ? mapClients[id].get() : nullptr; }
    CClient* GetLocalClient() const { return mpLocalClient; }
    unsigned GetClientCount() const { return muClientCount; }
    bool IsHost() const { return mbHost; }
    bool IsEnumerated() const { return mbEnumerated; }
    bool IsStarted() const { return mbStarted; }
    uint8_t GetCurrentTurn() const { return muCurrentTurn; }
    uint8_t GetFirstBufferedTurn() const { return muFirstBufferedTurn; }
    unsigned GetPauseMask() const { return muPauseMask; }
    unsigned GetExpectedMask() const { return muExpectedMask; }

    static void* operator new(size_t size) noexcept; // "Net" token; null when out of memory
    static void operator delete(void* block);

private:
    static constexpr unsigned kDepth = 2;

    bool _broadcastControl(uint8_t code, uint8_t argument, uint16_t flags);
    bool _sendControl(uint8_t code, uint8_t argument, uint16_t flags, uint16_t destination);
    void _sayHello(NetTransport* transport, uint16_t localId, uint16_t hostId);
    void _receiveAndUpdateLinks();
    void _pollTurnComplete();
    void _executeBufferedTurn();
    void _consumeTick();
    void _updateResyncAndPause();
    CClient* _createClient(uint16_t id);
    void _tell(uint8_t kind, uint32_t value);
    void _drop(const char* why, uint16_t sender, uint32_t value);
    unsigned _presentMask() const;

    void _onHello(uint16_t sender);
    void _onEnumerate(uint16_t sender, uint16_t player);
    void _onReady(uint16_t sender);
    void _onStart();
    void _onTurnComplete(uint16_t sender, uint8_t turn);
    void _onPause(uint16_t sender, bool pause);

    CMessageClient* mpMessageClient;
    CPacketReceiver** mapReceivers;
    unsigned muReceiverCount;
    CNetLayer* mpLayer = nullptr;
    CClient* mpLocalClient = nullptr;
    std::unique_ptr<CClient> mapClients[kMaxPlayers];
    unsigned muClientCount = 0;
    TimeSync* mpClock;
    bool mbHost = false;
    uint16_t muHostId = 0;
    bool mbEnumerated = false;
    bool mbStarted = false;
    bool mbTurnCompleteSent = false;
    bool mbResyncing = false;
    uint8_t muCurrentTurn = 0;
    uint8_t muFirstBufferedTurn = 0;
    unsigned muPauseMask = 0;
    unsigned muReadyMask = 0;
    unsigned muExpectedMask = 0;
    unsigned maTurnComplete[kDepth + 1] = {};
    StopWatch mResyncWatch;
};

} // namespace Qorv
