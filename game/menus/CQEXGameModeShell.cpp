/*
 * Runs the shell's game mode and, after each base-class tick, disconnects extra remotes that the
 * current page does not allow. Remote 0 is never touched. The mode also owns the shell variable
 * mp_game_type, created in Init and freed in the destructor.
 */
#include "game/menus/CQEXGameModeShell.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/ConsoleController.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "engine/shell/Variable.h"
#include "framework/object/PlaceableClass.h"
#include "platform/Log.h"

#include <cstring>

namespace {

// The caller owns the new object.
void* createQexGameModeShell()
{
    return new CQEXGameModeShell();
}

bool postStuffQexGameModeShell(void*)
{
    return true;
}

// Remote 1 may stay while the current page is one of these.
bool pageKeepsSecondRemote(const char* page)
{
    return page && (std::strcmp(page, "multiplayer") == 0 || std::strcmp(page, "mp_load") == 0);
}

} // namespace

QORV_REGISTER_CLASS(CQEXGameModeShell, createQexGameModeShell, postStuffQexGameModeShell)

CQEXGameModeShell::~CQEXGameModeShell()
{
    // Still null if Init never ran, which delete accepts.
    delete mpGameType;
}

void CQEXGameModeShell::Init()
{
    CGameModeShell::Init();
    // A repeated Init reuses the variable, so nothing leaks.
    if (!mpGameType)
        mpGameType = new Qorv::Shell::Variable();
    mpGameType->Register("mp_game_type", -1);
}

void CQEXGameModeShell::Shutdown()
{
    CGameModeShell::Shutdown();
}

void CQEXGameModeShell::SystemTickUpdate()
{
    CGameModeShell::SystemTickUpdate();
    const Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk();
    // With no chunk the page is null, so no page exception applies and remote 1 is disconnected
    // too.
    const char* page = chunk ? chunk->GetCurrentPageName() : nullptr;
    for (int remote = 1; remote <= 3; ++remote)
    {
        Qorv::Controls::ConsoleController* controller = Qorv::Controls::console_controls_request(remote);
        if (!controller)
            continue;
        const int state = controller->Status();
        if (state != Qorv::Controls::kStatusError && state != Qorv::Controls::kStatusHeld &&
            state != Qorv::Controls::kStatusFresh)
        {
            // Leaving the three states below re-arms the message for the next disconnect.
            mabTold[remote] = false;
            continue;
        }
        // Skips remote 1 only; 2 and 3 are disconnected on these pages as well.
        if (remote == 1 && pageKeepsSecondRemote(page))
            continue;
        controller->Disconnect();
        // A remote that stays in error is asked again every tick but told once.
        if (!mabTold[remote])
            Qorv::Log::Debug("Shell", "remote %d disconnected on page %s", remote, page ? page : "(none)");
        mabTold[remote] = true;
    }
}
