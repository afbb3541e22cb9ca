/*
 * Keeps two tables indexed by player id: the game each player may host and each player's own
 * record. Membership is stored on both sides, as a bit in the game's mask and as the host's id in
 * the record, and Host, Join and Leave change the two together. A game opens with Host, takes
 * guests through Join until Start, and collects its members' room bits through EnterGameRoom.
 */
#include "engine/net/LobbyService.h"

#include "engine/net/LoopbackNetwork.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

namespace {

unsigned countBits(unsigned mask)
{
    unsigned count = 0;
    // Each step clears the lowest set bit: 1011 becomes 1010, then 1000, then 0, which counts 3.
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

} // namespace

LobbyService::LobbyService(LoopbackNetwork* network) : mpNetwork(network)
{}

NetTransport* LobbyService::GetTransport(uint16_t player) const
{
    return mpNetwork && player < kPlayers ? mpNetwork->GetEndpoint(player) : nullptr;
}

bool LobbyService::Host(uint16_t host, unsigned maxPlayers)
{
    if (host >= kPlayers)
        return false;
    // Closes a game this player already hosts, or leaves the one it had joined, before the slot is
    // reused.
    Leave(host);
    SGame& game = maGames[host];
    game = SGame();
    game.mbOpen = true;
    // The host counts as a member, so a limit of 2 leaves room for one guest.
    game.muMaxPlayers = maxPlayers < kPlayers ? maxPlayers : kPlayers;
    game.muMembers = 1u << host;
    maPlayers[host].miGame = host;
    return true;
}

bool LobbyService::Join(uint16_t player, uint16_t host)
{
    if (player >= kPlayers || host >= kPlayers || player == host)
        return false;
    // Happens before the new game is looked at, so a refused player has still lost its previous
    // game.
    Leave(player);
    SGame& game = maGames[host];
    SPlayer& record = maPlayers[player];
    if (!game.mbOpen || game.mbStarted)
        record.miReply = kReplyRefused;
    else if (countBits(game.muMembers) >= game.muMaxPlayers)
        record.miReply = kReplyFull;
    else
    {
        game.muMembers |= 1u << player;
        record.miGame = host;
        record.miReply = kReplyAccepted;
        return true;
    }
    // Must come after Leave, which resets the whole record. A full game sets this flag as well as
    // a refusal.
    record.mbLost = true;
    return false;
}

void LobbyService::Leave(uint16_t player)
{
    if (player >= kPlayers)
        return;
    SPlayer& record = maPlayers[player];
    // A record that holds the player's own id marks a host.
    if (record.miGame == player)
    {
        SGame& game = maGames[player];
        for (unsigned id = 0; id < kPlayers; ++id)
        {
            if (id != player && (game.muMembers & (1u << id)))
            {
                // Only these two fields change: a guest keeps its earlier reply and learns of the
                // closing through the lost flag.
                maPlayers[id].miGame = -1;
                maPlayers[id].mbLost = true;
            }
        }
        game = SGame();
    }
    else if (record.miGame >= 0)
    {
        SGame& game = maGames[record.miGame];
        // Both bits go, so that AllInGameRoom neither waits for a departed guest nor counts it.
        game.muMembers &= ~(1u << player);
        game.muInRoom &= ~(1u << player);
    }
    record = SPlayer();
}

bool LobbyService::SetExtraInfo(uint16_t host, const void* info, unsigned size)
{
    if (!IsHosting(host))
        return false;
    SGame& game = maGames[host];
    if (!info)
        size = 0;
    if (size > kMaxExtraInfo)
    {
        Log::Warning("LobbyService", "extra information of %u bytes cut to %u", size, kMaxExtraInfo);
        size = kMaxExtraInfo;
    }
    if (size)
        std::memcpy(game.maExtra, info, size);
    game.muExtraSize = size;
    return true;
}

bool LobbyService::GetExtraInfo(uint16_t host, const void** info, unsigned* size) const
{
    const bool found = host < kPlayers && maGames[host].mbOpen;
    // Points into the game's own buffer, so a later SetExtraInfo or the closing of the game
    // changes what the caller sees.
    if (info)
        *info = found ? maGames[host].maExtra : nullptr;
    if (size)
        *size = found ? maGames[host].muExtraSize : 0;
    return found;
}

bool LobbyService::Start(uint16_t host)
{
    if (!IsHosting(host))
        return false;
    maGames[host].mbStarted = true;
    return true;
}

bool LobbyService::EnterGameRoom(uint16_t player)
{
    if (player >= kPlayers || maPlayers[player].miGame < 0)
        return false;
    maGames[maPlayers[player].miGame].muInRoom |= 1u << player;
    return true;
}

const LobbyService::SGame* LobbyService::_gameOf(uint16_t player) const
{
    if (player >= kPlayers || maPlayers[player].miGame < 0)
        return nullptr;
    return &maGames[maPlayers[player].miGame];
}

int LobbyService::GetGameOf(uint16_t player) const
{
    return player < kPlayers ? maPlayers[player].miGame : -1;
}

bool LobbyService::IsHosting(uint16_t player) const
{
    return player < kPlayers && maPlayers[player].miGame == player;
}

bool LobbyService::IsLost(uint16_t player) const
{
    return player < kPlayers && maPlayers[player].mbLost;
}

int LobbyService::GetReply(uint16_t player) const
{
    return player < kPlayers ? maPlayers[player].miReply : kReplyNone;
}

bool LobbyService::IsStarted(uint16_t player) const
{
    const SGame* game = _gameOf(player);
    return game && game->mbStarted;
}

bool LobbyService::AllInGameRoom(uint16_t player) const
{
    const SGame* game = _gameOf(player);
    // Room bits are set for members only and cleared with membership, so equal masks mean that
    // everybody has arrived. Members 0101 with room 0001 still wait for player 2.
    return game && game->muInRoom == game->muMembers;
}

unsigned LobbyService::GetMembers(uint16_t player) const
{
    const SGame* game = _gameOf(player);
    return game ? game->muMembers : 0;
}

unsigned LobbyService::ListOpenGames(uint16_t except, uint16_t* hosts, unsigned capacity) const
{
    unsigned count = 0;
    for (uint16_t id = 0; id < kPlayers && count < capacity; ++id)
    {
        if (id != except && maGames[id].mbOpen && !maGames[id].mbStarted)
            hosts[count++] = id;
    }
    return count;
}

void LobbyService::GetPlayerName(uint16_t player, char16_t* text)
{
    static const char kPrefix[] = "Player ";
    unsigned length = 0;
    for (const char* c = kPrefix; *c; ++c)
        text[length++] = static_cast<char16_t>(*c);
    // Player id 0 becomes "Player 1" and id 3 "Player 4", nine units with the terminator.
    text[length++] = static_cast<char16_t>('1' + (player % 10));
    text[length] = 0;
}

} // namespace Qorv
