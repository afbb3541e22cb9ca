#pragma once
// Matchmaking above the session. A lobby that is not attached to a service
// gives the fixed answers of a lobby where nobody else is (no players,
// joining and starting succeed at once) and does nothing else. Attached to a
// LobbyService it hosts, joins and follows a game of that service; the
// session is then connected through the lobby's transport
// (CNetSession::ConnectAsHost / ConnectAsGuest with GetLocalId, GetHostId).
#include <cstddef>
#include <cstdint>

namespace Qorv {

class LobbyService;
class NetTransport;

class CLobby
{
public:
    enum : int
    {
        kStateIdle = 0,
        kStateConnectionLost = 2,
        kStateJoined = 4,
    };
    static constexpr unsigned kMaxPlayers = 4;

    // The single lobby; Create returns the existing one when there is one,
    // null when out of memory.
    static CLobby* Create();
    static void Destroy();
    static CLobby* GetInstance() { return spInstance; }
    // Puts another lobby in place of the single one and returns the previous
    // one (a second machine in one process; tests).
    static CLobby* ExchangeInstance(CLobby* lobby);

    void Attach(LobbyService* service, uint16_t localId);
    LobbyService* GetService() const { return mpService; }
    NetTransport* GetTransport() const; // null when not attached
    uint16_t GetLocalId() const { return muLocalId; }
    uint16_t GetHostId() const; // the local id when not in a game
    bool IsParent() const;

    int GetState() const;
    bool BecomeParent(unsigned maxPlayers);
    bool BecomeChild();
    void Leave();
    void SetExtraHelloInfo(const void* info, unsigned size);
    bool StartGame();
    bool ReadyToStart() const;
    bool MoveToGameRoom();
    bool AllPlayersInGameRoom() const;
    bool RebuildNetwork() const;
    void Update() {}
    unsigned GetNumberOfPlayers() const;
    int GetReply() const;
    // The player's name in join order of ids; an empty text when out of range.
    const char16_t* GetNickname(unsigned player) const;

    static void* operator new(size_t size) noexcept; // "Net" token
    static void operator delete(void* block);

private:
    CLobby() = default;

    static CLobby* spInstance;
    LobbyService* mpService = nullptr;
    uint16_t muLocalId = 0;
    mutable char16_t maNames[kMaxPlayers][16] = {};
};

} // namespace Qorv
