#pragma once
// Matchmaking above the session. This build has no lobby service: every call
// gives the fixed answer of a lobby where nobody else is (no players, joining
// and starting succeed at once) and does nothing else; sessions are joined
// through their transport (CNetSession::ConnectAsHost / ConnectAsGuest).
#include <cstddef>

namespace Qorv {

class CLobby
{
public:
    enum : int
    {
        kStateIdle = 0,
        kStateConnectionLost = 2,
        kStateJoined = 4,
    };

    // The single lobby; Create returns the existing one when there is one,
    // null when out of memory.
    static CLobby* Create();
    static void Destroy();
    static CLobby* GetInstance() { return spInstance; }

    int GetState() const { return miState; }
    bool BecomeParent(unsigned maxPlayers) { return true; }
    bool BecomeChild() { return true; }
    void Leave() {}
    void SetExtraHelloInfo(const void* info, unsigned size) {}
    bool StartGame() { return true; }
    bool ReadyToStart() const { return true; }
    bool MoveToGameRoom() { return true; }
    bool AllPlayersInGameRoom() const { return true; }
    bool RebuildNetwork() { return true; }
    void Update() {}
    unsigned GetNumberOfPlayers() const { return 0; }
    int GetReply() const { return 0; }
    const char16_t* GetNickname(unsigned player) const; // empty text

    static void* operator new(size_t size) noexcept; // "Net" token
    static void operator delete(void* block);

private:
    CLobby() = default;

    static CLobby* spInstance;
    int miState = kStateIdle;
};

} // namespace Qorv
