/*
 * Holds at most one lobby: creating frees the previous one first, and a failed allocation leaves
 * none.
 */
#include "game/menus/CShellLobby.h"

#include <new>

CShellLobby* CShellLobby::spInstance = nullptr;

CShellLobby* CShellLobby::CreateInstance(Qorv::Shell::Chunk* chunk)
{
    DestroyInstance();
    spInstance = new (std::nothrow) CShellLobby(chunk);
    return spInstance;
}

void CShellLobby::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}
