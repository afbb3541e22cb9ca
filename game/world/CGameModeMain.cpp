#include "game/world/CGameModeMain.h"

#include "engine/core/Memory.h"
#include "framework/CUpdateManager.h"
#include "framework/Game.h"

CGameModeMain::CGameModeMain()
{
    Game::SetGameMode(this);
}

// Spline followers, spawning, the motion pass and the actors join these passes
// with their subsystems.
void CGameModeMain::PreCollideUpdate(float dt)
{
    if (CUpdateManager* updates = Game::GetUpdateManager())
        updates->PreCollideUpdate(dt);
}

void CGameModeMain::PostCollideUpdate(float dt)
{
    if (dt == 0.0f)
        return;
    if (CUpdateManager* updates = Game::GetUpdateManager())
        updates->PostCollideUpdate(dt);
}

void* CGameModeMain::operator new(std::size_t size)
{
    return Qorv::Memory::Malloc(size, &Qorv::Memory::DefaultToken);
}

void CGameModeMain::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}
