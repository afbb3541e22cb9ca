#pragma once
// The two-player lobby screen. A least body: none exists unless one is made
// (the front end's shell data will make it); it holds its shell chunk.
#include "engine/core/system/CallTrace.h"

namespace Qorv {
namespace Shell {
class Chunk;
}
} // namespace Qorv

class CShellLobby
{
public:
    static CShellLobby* GetInstance() { return spInstance; }
    static CShellLobby* CreateInstance(Qorv::Shell::Chunk* chunk);
    static void DestroyInstance();

    Qorv::Shell::Chunk* GetChunk() const { return mpChunk; }
    // The lobby pages' steps, taken and recorded.
    void OnExitLobby() { Qorv::CallTrace::Record("CShellLobby::OnExitLobby"); }
    void OnServerChooseLevel() { Qorv::CallTrace::Record("CShellLobby::OnServerChooseLevel"); }
    void AvailableGamesPageEnter() { Qorv::CallTrace::Record("CShellLobby::AvailableGamesPageEnter"); }
    void OnClientChooseJoin() { Qorv::CallTrace::Record("CShellLobby::OnClientChooseJoin"); }

private:
    explicit CShellLobby(Qorv::Shell::Chunk* chunk) : mpChunk(chunk) {}

    Qorv::Shell::Chunk* mpChunk;
    static CShellLobby* spInstance;
};
