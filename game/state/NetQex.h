#pragma once
// The game's side of the two-player session: its packet types (5-28, all to
// one receiver that ignores them), a session clock in milliseconds, the
// session facts the game asks for, and named events told to the host's
// scripts. This build has no transport, so the clock and the events are what
// runs.
#include "engine/net/CPacketReceiver.h"

#include <cstdint>

class CGameObject;

class CNetQexPacketReceiver : public Qorv::CPacketReceiver
{
public:
    void ReceivePacket(const Qorv::CPacket& packet) override;
};

namespace NetQex {

constexpr unsigned int kNumPacketTypes = 29;
constexpr unsigned int kFirstGamePacketType = 5;

struct SSessionClock
{
    int32_t miMilliseconds; // simulated time since the level loaded
    int32_t miTick;         // milliseconds / tick length
    int32_t miTickRemainder;
    uint32_t muTurn; // tick modulo the session's players
    uint8_t mbValid; // 1 once the clock has run
};

// Registers the receiver for packet types 5..28 with the session.
void Init();
unsigned int GetNumPacketTypes();
// Starts the network-id init phase and zeroes the clock.
void PreLoadStream();
// Ends the network-id init phase.
void PostLevelLoad();
void SystemTickUpdate();
// Advances the clock by dt seconds (truncated to whole milliseconds).
void PostCollideUpdate(float dt);
void GameRunUpdate(float dt);

bool InMultiplayerGame();
// At least 1.
unsigned int GetNumPlayers();
// The low 16 bits of the session's sender id.
unsigned int GetLocalMachineId();
// The clock's tick length in milliseconds: the simulation clock's largest step.
int GetTickLengthMs();
const SSessionClock& GetSessionClock();

// Outside a session game calls "OnFirstMessage_<name>" and then
// "OnLastMessage_<name>" with the object, or with the argument (the empty
// string when null); in a session game does nothing.
void InformHostOfNetMessage(const char* name, const char* argument);
void InformHostOfNetMessage(const char* name, CGameObject* object);

} // namespace NetQex
