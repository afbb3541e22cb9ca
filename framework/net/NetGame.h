#pragma once
// The framework's front for network play. It owns the lockstep session, the
// lobby and the games list (present only from hosting or browsing up to
// loading the level), and a turn clock of its own that is the game's clock
// only while a network game runs. A small state machine goes from offline
// through hosting, or browsing and joining, to the game room, the level load
// and the game; session messages and lobby failures become calls on the game's
// network hooks. The game's pickup requests travel as packets.
//
// Matchmaking and datagrams go through a LobbyService and this machine's
// endpoint of its loopback network (SetLobbyService); without one the lobby
// gives its fixed answers and the session connects nowhere.
// Main thread only.
#include "engine/net/CPacket.h"

#include <cstdint>

namespace Qorv {
class CNetSession;
class LobbyService;
} // namespace Qorv

class NetGame
{
public:
    enum ENetState : int
    {
        kStateOffline = 0,
        kStateHosting = 1,
        kStateBrowsing = 2,
        kStateJoining = 3,
        kStateJoined = 4,
        kStateMovingToGameRoom = 5,
        kStateLoadingLevel = 6,
        kStateInGame = 7,
    };
    static constexpr float kStartTimeout = 15.0f;      // s from entering the game to the session's start
    static constexpr unsigned kLevelStreamLength = 63; // characters kept of the level stream name
    static constexpr uint8_t kPickupPacketType = 3;
    static constexpr uint8_t kGamePacketType = 4;
    static constexpr uint32_t kPickupPacketSize = 20;
    // A pickup request's payload: the requesting player, then the slot (u16 each).
    static constexpr uint32_t kPickupPlayerOffset = Qorv::CPacket::kHeaderSize;
    static constexpr uint32_t kPickupSlotOffset = Qorv::CPacket::kHeaderSize + 2;

    // Start-up (from Game::Init): the session with a receiver table of packetTypes.
    static void Init(const char* productId, unsigned int packetTypes);
    static void SetLobbyService(Qorv::LobbyService* service, uint16_t localId);
    // Who loads the session's level when the lobby starts the game (the
    // orchestrator installs it); null drops the request. Shared by all machines.
    using LevelRequestHook = void (*)(const char* stream);
    static void SetLevelRequestHook(LevelRequestHook hook);

    // Frame and tick
    static void Update(float dt);
    static void PerTickUpdate();
    static void OnLevelLoadComplete();
    static void SetPause(bool paused);

    // Requests; each returns whether the lobby step succeeded
    static bool StartBrowsing();
    static bool StartServer(unsigned maxPlayers, unsigned minPlayers);
    static bool RequestJoin(int index); // only while browsing, index among the games found
    static bool StartGame();            // only while hosting, with enough players
    static void QueueLeaveGame();
    static void Flush();                          // clears both queues and goes offline at once
    static void SetLevelStream(const char* name); // at most 63 characters
    static const char* GetLevelStream();
    static void RequestPickup(unsigned slot, unsigned player);

    // Queries
    static ENetState GetState();
    static Qorv::CNetSession* GetNetSession();
    static bool InMultiplayerGame();
    static bool IsLocalPlayer(int id);
    static uint16_t GetSenderID();
    static unsigned GetGamesCount();
    static const char16_t* GetGameOwner(int index);  // the empty "unknown" text when out of range
    static const char16_t* GetPlayerName(int index); // likewise
    static bool GetExtraInfo(int index, const void** info, unsigned* size);
    static void SetExtraInfo(const void* info, unsigned size); // only while hosting
    static unsigned GetNumPlayers();
    static bool CanAdvance();
    static bool IsResyncing();
    static float GetResyncTime();

    // A second machine in one process (tests): puts the given machine's whole
    // state in place (null: a fresh one, offline and without a session) and
    // returns the previous one. The game's current clock moves with it.
    struct SMachine;
    static SMachine* SwapMachine(SMachine* machine);
    static void DestroyMachine(SMachine* machine);

    // Frame-loop tests stand in for a running session.
    static void ForceSessionStateForTests(bool inGame, bool canAdvance, unsigned players = 0);
    static void ClearForcedSessionState();

private:
    static bool _changeState(ENetState state);
    static bool _lobbyStep(ENetState previous, ENetState state);
    static void _connectSession();
    static void _readyWhenConnected();
    static void _pollLobby();
    static void _countDownStart(float dt);
};
