/*
 * Forwards lobby requests to a LobbyService under this machine's local id and keeps no game state
 * of its own. State, host, members and replies are asked for afresh on each call, so two calls in
 * a row can differ. Attach has to come before calls that are meant to reach a service.
 */
#include "engine/net/CLobby.h"

#include "engine/core/memory/Memory.h"
#include "engine/net/LobbyService.h"

namespace Qorv {

CLobby* CLobby::spInstance = nullptr;

namespace {

Memory::Token& lobbyToken()
{
    static Memory::Token token(Memory::kScope, "Net", Memory::kCategoryNone, 0);
    return token;
}

const char16_t skLobbyEmptyText[1] = {0};

} // namespace

CLobby* CLobby::Create()
{
    if (!spInstance)
        spInstance = new CLobby();
    return spInstance;
}

void CLobby::Destroy()
{
    delete spInstance;
    spInstance = nullptr;
}

// Ownership moves with the pointers: the caller now holds the previous lobby, and Destroy would
// delete the one just put in.
CLobby* CLobby::ExchangeInstance(CLobby* lobby)
{
    CLobby* previous = spInstance;
    spInstance = lobby;
    return previous;
}

void CLobby::Attach(LobbyService* service, uint16_t localId)
{
    mpService = service;
    muLocalId = localId;
}

NetTransport* CLobby::GetTransport() const
{
    return mpService ? mpService->GetTransport(muLocalId) : nullptr;
}

uint16_t CLobby::GetHostId() const
{
    // A negative game means none, so the local id stands in for the host.
    const int host = mpService ? mpService->GetGameOf(muLocalId) : -1;
    return host >= 0 ? static_cast<uint16_t>(host) : muLocalId;
}

bool CLobby::IsParent() const
{
    return !mpService || mpService->IsHosting(muLocalId);
}

int CLobby::GetState() const
{
    if (!mpService)
        return kStateIdle;
    // Loss is tested before membership, so a lost connection is reported even while the service
    // still names a game.
    if (mpService->IsLost(muLocalId))
        return kStateConnectionLost;
    return mpService->GetGameOf(muLocalId) >= 0 ? kStateJoined : kStateIdle;
}

bool CLobby::BecomeParent(unsigned maxPlayers)
{
    return !mpService || mpService->Host(muLocalId, maxPlayers);
}

bool CLobby::BecomeChild()
{
    if (mpService)
        mpService->Leave(muLocalId);
    return true;
}

void CLobby::Leave()
{
    if (mpService)
        mpService->Leave(muLocalId);
}

void CLobby::SetExtraHelloInfo(const void* info, unsigned size)
{
    if (mpService)
        mpService->SetExtraInfo(muLocalId, info, size);
}

bool CLobby::StartGame()
{
    return !mpService || mpService->Start(muLocalId);
}

bool CLobby::ReadyToStart() const
{
    return !mpService || mpService->IsStarted(muLocalId);
}

bool CLobby::MoveToGameRoom()
{
    return !mpService || mpService->EnterGameRoom(muLocalId);
}

bool CLobby::AllPlayersInGameRoom() const
{
    return !mpService || mpService->AllInGameRoom(muLocalId);
}

bool CLobby::RebuildNetwork() const
{
    return !mpService || (mpService->GetGameOf(muLocalId) >= 0 && GetTransport() != nullptr);
}

unsigned CLobby::GetNumberOfPlayers() const
{
    unsigned count = 0;
    // Each pass clears the lowest set bit: 1011 becomes 1010, 1000, then 0, which counts three
    // players.
    for (unsigned mask = mpService ? mpService->GetMembers(muLocalId) : 0; mask; mask &= mask - 1)
        ++count;
    return count;
}

int CLobby::GetReply() const
{
    return mpService ? mpService->GetReply(muLocalId) : 0;
}

const char16_t* CLobby::GetNickname(unsigned player) const
{
    const unsigned members = mpService ? mpService->GetMembers(muLocalId) : 0;
    unsigned index = 0;
    for (uint16_t id = 0; id < kMaxPlayers; ++id)
    {
        if (!(members & (1u << id)))
            continue;
        // The argument counts set bits, not ids: with members 0 and 2, player 1 is id 2.
        if (index++ == player)
        {
            // One buffer per id lets the names of different players be held at once; a later call
            // for the same id rewrites its buffer.
            char16_t* name = maNames[id];
            LobbyService::GetPlayerName(id, name);
            return name;
        }
    }
    return skLobbyEmptyText;
}

void* CLobby::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &lobbyToken(), 16);
}

void CLobby::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
