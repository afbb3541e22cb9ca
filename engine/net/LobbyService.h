#pragma once
// An in-process matchmaking directory for the machines of one loopback
// network: a machine hosts a game under its own player id, others find it,
// join it, follow the host into the game room and connect their sessions
// through their endpoints of the network. Player ids are the machines' ids on
// the network (0-3). A lobby that is not attached to a service keeps the fixed
// answers of a lobby where nobody else is. Main thread only.
#include <cstdint>

namespace Qorv {

class LoopbackNetwork;
class NetTransport;

class LobbyService
{
public:
    static constexpr unsigned kPlayers = 4;
    static constexpr unsigned kMaxExtraInfo = 128; // bytes of a game's extra information (the game announces 65)
    enum EReply : int
    {
        kReplyNone = 0,
        kReplyAccepted = 1,
        kReplyFull = 2,
        kReplyRefused = 3, // the game is gone or has started
    };

    explicit LobbyService(LoopbackNetwork* network);
    LobbyService(const LobbyService&) = delete;
    LobbyService& operator=(const LobbyService&) = delete;

    // Null for a player beyond the network.
    NetTransport* GetTransport(uint16_t player) const;

    // A player hosts or belongs to at most one game; hosting or joining leaves
    // the previous one. False for an id beyond the players.
    bool Host(uint16_t host, unsigned maxPlayers);
    bool Join(uint16_t player, uint16_t host); // the reply says why not
    // A host closes its game (its guests lose it); a guest leaves. Clears the
    // player's lost flag and reply.
    void Leave(uint16_t player);

    bool SetExtraInfo(uint16_t host, const void* info, unsigned size); // cut at kMaxExtraInfo
    bool GetExtraInfo(uint16_t host, const void** info, unsigned* size) const;
    bool Start(uint16_t host);
    bool EnterGameRoom(uint16_t player);

    int GetGameOf(uint16_t player) const; // the host's id, or -1
    bool IsHosting(uint16_t player) const;
    bool IsLost(uint16_t player) const; // the game was closed or the join refused
    int GetReply(uint16_t player) const;
    bool IsStarted(uint16_t player) const; // the player's game has started
    bool AllInGameRoom(uint16_t player) const;
    unsigned GetMembers(uint16_t player) const; // mask of the player's game's members
    // Open games (not started, hosted by others than except); returns the count.
    unsigned ListOpenGames(uint16_t except, uint16_t* hosts, unsigned capacity) const;

    // "Player N", N = id + 1, into a text of at least 16 units.
    static void GetPlayerName(uint16_t player, char16_t* text);

private:
    struct SGame
    {
        bool mbOpen = false;
        bool mbStarted = false;
        unsigned muMaxPlayers = 0;
        unsigned muMembers = 0;
        unsigned muInRoom = 0;
        uint8_t maExtra[kMaxExtraInfo] = {};
        unsigned muExtraSize = 0;
    };
    struct SPlayer
    {
        int miGame = -1;
        int miReply = kReplyNone;
        bool mbLost = false;
    };

    const SGame* _gameOf(uint16_t player) const;

    LoopbackNetwork* mpNetwork;
    SGame maGames[kPlayers];
    SPlayer maPlayers[kPlayers];
};

} // namespace Qorv
