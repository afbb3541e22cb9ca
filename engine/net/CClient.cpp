/*
 * Pairs the link to one player with that player's id and takes its memory from the engine heap.
 */
#include "engine/net/CClient.h"

#include "engine/core/memory/Memory.h"

namespace Qorv {

namespace {

Memory::Token& clientToken()
{
    static Memory::Token token(Memory::kScope, "Net", Memory::kCategoryNone, 0);
    return token;
}

} // namespace

CClient::CClient(CNetLayer* layer, unsigned short id, CPacketReceiver**, unsigned turnDelay, unsigned resendBase)
    : mLink(layer, turnDelay, resendBase), muId(id)
{}

// The id kept here is the peer's; passing both on also registers the link with the net layer.
void CClient::SetIds(unsigned short own, unsigned short peer)
{
    muId = peer;
    mLink.SetIds(own, peer);
}

void* CClient::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &clientToken(), 16);
}

void CClient::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
