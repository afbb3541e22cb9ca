/*
 * Draws one line of text for each network player and starts the game on ACCEPT. Names and settings
 * are fetched again at each Render and nothing is stored. Without a lobby no names are drawn, but
 * the base class still renders.
 */
#include "game/menus/lobby/CShellJoinedPlayersList.h"

#include <cstring>

#include "engine/shell/Manager.h"
#include "framework/net/NetGame.h"
#include "game/menus/lobby/CShellLobby.h"

Qorv::Shell::Sequence* CreateShellJoinedPlayersList(const char*, unsigned)
{
    return new CShellJoinedPlayersList;
}

void CShellJoinedPlayersList::Render(const Qorv::Shell::DrawInfo& parent)
{
    if (const CShellLobby* lobby = CShellLobby::GetInstance())
    {
        const Qorv::Shell::DrawInfo di = _compose(parent);
        const unsigned players = NetGame::GetNumPlayers();
        for (unsigned i = 0; i < players; ++i)
        {
            const char16_t* name = NetGame::GetPlayerName(static_cast<int>(i));
            Qorv::Shell::Manager::QueueText(
                CShellLobby::ListLineDrawInfo(di, lobby->GetJoinedListSettings(), static_cast<int>(i)),
                reinterpret_cast<const unsigned short*>(name), 0, lobby->GetJoinedListSettings().FontSize(), 0,
                nullptr);
        }
    }
    Sequence::Render(parent);
}

int CShellJoinedPlayersList::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    const bool accept = name && std::strcmp(name, "ACCEPT") == 0;
    // The start is requested before the base class sees the command.
    if (accept)
        NetGame::StartGame();
    const int handled = Sequence::ExecuteCommand(name, argc, argv);
    // ACCEPT counts as handled even when the base class returns 0.
    return accept || handled ? 1 : 0;
}
