/*
 * Draws the lobby's readable games as lines of text and lets commands move the current one. An
 * entry is a position among those games, not a network game index, so GetShownGame translates it
 * before a game is read or selected. The number of games can change between calls, so
 * ExecuteCommand and Render both clamp the entry before using it.
 */
#include "game/menus/lobby/CShellAvailableGamesList.h"

#include <cstring>

#include "engine/core/text/StringTableManager.h"
#include "engine/net/LobbyAnnouncement.h"
#include "engine/shell/Manager.h"
#include "framework/net/NetGame.h"
#include "game/menus/lobby/CShellLobby.h"

namespace {

bool isGamesCommand(const char* name, const char* command)
{
    return name && std::strcmp(name, command) == 0;
}

} // namespace

Qorv::Shell::Sequence* CreateShellAvailableGamesList(const char*, unsigned)
{
    return new CShellAvailableGamesList;
}

// Keeps the entry within 0 to n - 1, or at -1 with no games. With n = 3 an entry of 5 becomes 2;
// with n = 0 it becomes -1, and the first call after a game turns up makes it 0.
void CShellAvailableGamesList::_clampEntry()
{
    const CShellLobby* lobby = CShellLobby::GetInstance();
    const int n = lobby ? lobby->GetShownGameCount() : 0;
    if (miCurrentEntry > n - 1)
        miCurrentEntry = n - 1;
    if (miCurrentEntry < 0)
        miCurrentEntry = n > 0 ? 0 : -1; // UP with no games stays on none
}

int CShellAvailableGamesList::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    _clampEntry();
    if (isGamesCommand(name, "UP") || isGamesCommand(name, "DOWN"))
    {
        miCurrentEntry += isGamesCommand(name, "UP") ? -1 : 1;
        _clampEntry();
    }
    else if (isGamesCommand(name, "GAINFOCUS"))
        mbHasFocus = true;
    else if (isGamesCommand(name, "LOSEFOCUS"))
    {
        // With no entry, GetShownGame(-1) gives -1, which clears the lobby's selection.
        if (CShellLobby* lobby = CShellLobby::GetInstance())
            lobby->SetSelectedGame(lobby->GetShownGame(miCurrentEntry));
        mbHasFocus = false;
    }
    return Sequence::ExecuteCommand(name, argc, argv);
}

void CShellAvailableGamesList::Render(const Qorv::Shell::DrawInfo& parent)
{
    _clampEntry();
    if (const CShellLobby* lobby = CShellLobby::GetInstance())
    {
        const Qorv::Shell::DrawInfo di = _compose(parent);
        const CShellLobby::SListSettings& settings = lobby->GetGamesListSettings();
        const int shown = lobby->GetShownGameCount();
        for (int entry = 0; entry < shown; ++entry)
        {
            const int game = lobby->GetShownGame(entry);
            Qorv::SLobbyAnnouncement announcement;
            // An entry that is no longer found has game -1, which ReadGame refuses.
            if (!lobby->ReadGame(game, announcement))
                continue;
            unsigned short text[kTextSize];
            unsigned n = 0;
            // Stops at 94 characters, which leaves room in the 96 for the space and the
            // terminator.
            for (const char16_t* p = NetGame::GetGameOwner(game); p && *p && n < kTextSize - 2; ++p)
                text[n++] = static_cast<unsigned short>(*p);
            text[n++] = ' ';
            // GetLevel does not check its index, so this must stay behind the ReadGame test, which
            // passes the level count on to Read.
            const char* tag = lobby->GetLevel(static_cast<int>(announcement.muLevel)).macLevelTag;
            for (const unsigned short* p = Qorv::StringTableManager::TextOrEmpty(tag); *p && n < kTextSize - 1; ++p)
                text[n++] = *p;
            text[n] = 0;
            Qorv::Shell::DrawInfo line = CShellLobby::ListLineDrawInfo(di, settings, entry);
            const Qorv::Color& colour =
                entry == miCurrentEntry ? lobby->GetHighlightedColor() : lobby->GetUnhighlightedColor();
            line.muRed = colour.r;
            line.muGreen = colour.g;
            line.muBlue = colour.b;
            line.muAlpha = colour.a;
            Qorv::Shell::Manager::QueueText(line, text, 0, settings.FontSize(), 0, nullptr);
        }
    }
    Sequence::Render(parent);
}
