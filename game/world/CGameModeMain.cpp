#include "game/world/CGameModeMain.h"

#include "engine/core/Memory.h"
#include "engine/core/PropertyObjectFactory.h"
#include "framework/CUpdateManager.h"
#include "framework/Game.h"

namespace {

void* createOb()
{
    return new CGameModeMain();
}

bool postStuff(void*)
{
    return true;
}

// Level streams that play make this game mode by name.
Qorv::PropertyObjectFactory::ClassInfo CGameModeMain_ClassInfo("CGameModeMain", createOb, postStuff);

} // namespace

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
