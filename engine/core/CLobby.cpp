/*
 * Manages the single lobby object, whose memory comes from the engine allocator.
 */
#include "engine/core/CLobby.h"

#include "engine/core/Memory.h"

namespace Qorv {

CLobby* CLobby::spInstance = nullptr;

namespace {

Memory::Token& lobbyToken()
{
    static Memory::Token token(Memory::kScope, "Net", Memory::kCategoryNone, 0);
    return token;
}

const char16_t skEmptyText[1] = {0};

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
    // Resetting the pointer lets Create build a new lobby and makes a repeated Destroy harmless.
    spInstance = nullptr;
}

const char16_t* CLobby::GetNickname(unsigned) const
{
    return skEmptyText;
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void* CLobby::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &lobbyToken(), 16);
}

void CLobby::operator delete(void* block)
{
    Memory::Free(block);
}

} // namespace Qorv
