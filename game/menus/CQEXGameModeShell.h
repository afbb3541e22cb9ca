#pragma once
// The front end's game mode: the framework's shell mode, plus the shell
// variable "mp_game_type" and the remotes. Only the first remote stays
// connected in the front end; the second may stay on the pages
// "multiplayer" and "mp_load", where the second player joins.
#include "framework/shell/CGameModeShell.h"

namespace Qorv {
namespace Shell {
class Variable;
}
} // namespace Qorv

class CQEXGameModeShell : public CGameModeShell
{
public:
    CQEXGameModeShell() = default;
    ~CQEXGameModeShell() override;

    // The shell mode's start, then "mp_game_type" in the global context.
    void Init() override;
    void Shutdown() override;
    // Disconnects remotes 1-3 that are present, but for remote 1 on the two joining pages.
    void SystemTickUpdate() override;

    const Qorv::Shell::Variable* GetGameTypeVariable() const { return mpGameType; }

private:
    Qorv::Shell::Variable* mpGameType = nullptr;
    bool mabTold[4] = {}; // per remote: its disconnection is logged until it is seen gone
};
