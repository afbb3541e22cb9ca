/*
 * Takes a snapshot of a lobby service's open games so that a player can browse them by index.
 * Attach comes first, then Populate fills the entries and their count together, and the accessors
 * and RequestJoin work from that copy. An index therefore holds only until the next Populate,
 * which may put another game in its place.
 */
#include "engine/net/CAvailableGames.h"

#include "engine/core/memory/Memory.h"
#include "engine/net/LobbyService.h"

namespace Qorv {

namespace {

Memory::Token& gamesToken()
{
    static Memory::Token token(Memory::kScope, "Net", Memory::kCategoryNone, 0);
    return token;
}

const char16_t skEmptyText[1] = {0};

} // namespace

void CAvailableGames::Attach(LobbyService* service, uint16_t localId)
{
    mpService = service;
    muLocalId = localId;
}

unsigned CAvailableGames::Populate()
{
    if (!mpService)
        return muCount;
    uint16_t hosts[kMaxGames];
    muCount = mpService->ListOpenGames(muLocalId, hosts, kMaxGames);
    for (unsigned i = 0; i < muCount; ++i)
    {
        SGame& game = maGames[i];
        game.muHost = hosts[i];
        LobbyService::GetPlayerName(hosts[i], game.maOwner);
        // Only a pointer to the extra info is stored, so GetExtraInfo hands out that same pointer,
        // not a copy.
        mpService->GetExtraInfo(hosts[i], &game.mpExtraInfo, &game.muExtraSize);
    }
    return muCount;
}

bool CAvailableGames::RequestJoin(unsigned index, const void*, unsigned)
{
    if (index >= muCount)
        return false;
    return !mpService || mpService->Join(muLocalId, maGames[index].muHost);
}

const char16_t* CAvailableGames::GetGameOwner(unsigned index) const
{
    return index < muCount ? maGames[index].maOwner : skEmptyText;
}

bool CAvailableGames::GetExtraInfo(unsigned index, const void** info, unsigned* size) const
{
    const bool found = index < muCount;
    // Either out pointer may be null; the other is still written, also on failure.
    if (info)
        *info = found ? maGames[index].mpExtraInfo : nullptr;
    if (size)
        *size = found ? maGames[index].muExtraSize : 0;
    return found;
}

void* CAvailableGames::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &gamesToken(), 16);
}

void CAvailableGames::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
