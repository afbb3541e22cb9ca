#include "game/world/CGameModeMain.h"

#include "engine/core/Memory.h"
#include "framework/Game.h"

CGameModeMain::CGameModeMain()
{
    Game::SetGameMode(this);
}

// The actors' passes arrive with the update and motion managers.
void CGameModeMain::PreCollideUpdate(float)
{
}

void CGameModeMain::PostCollideUpdate(float)
{
}

void* CGameModeMain::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CGameModeMain::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}
