/*
 * A game mode with empty Init and Shutdown that makes itself the current mode when constructed.
 */
#include "framework/CGameModeNull.h"

#include "engine/core/Memory.h"
#include "framework/Game.h"

CGameModeNull* CGameModeNull::spNull = nullptr;

CGameModeNull::CGameModeNull()
{
    spNull = this;
    Game::SetGameMode(this);
}

CGameModeNull::~CGameModeNull()
{
    // Inside a destructor this runs this class's Shutdown, not an override in a derived class.
    Shutdown();
    // An older instance must not clear the pointer to a newer one.
    if (spNull == this)
        spNull = nullptr;
}

// View 0 and camera 0 arrive with the view and camera classes.
void CGameModeNull::Init()
{
}

void CGameModeNull::Shutdown()
{
}

void* CGameModeNull::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CGameModeNull::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

CGameMode* CreateGameModeNull()
{
    return new CGameModeNull();
}
