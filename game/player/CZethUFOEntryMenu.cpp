/*
 * Runs the open and closed state of the saucer-entry menu and chooses the page it starts on.
 * SetActive acts only on a change: opening resets the pick and then enables, closing only
 * disables. The constructor makes the newest menu the shared instance.
 */
#include "game/player/CZethUFOEntryMenu.h"

#include <cstdio>

#include "engine/core/system/CallTrace.h"
#include "game/player/CGameOidZeth.h"
#include "game/player/CLocalPlayer.h"
#include "game/player/CPlayerManager.h"

CZethUFOEntryMenu* CZethUFOEntryMenu::spInstance = nullptr;

namespace {

void entryMenuCopyName(char (&field)[CZethUFOEntryMenu::kPageNameSize], const char* name)
{
    // A long name is cut to kPageNameSize - 1 characters plus the terminator; null gives an empty
    // name.
    std::snprintf(field, sizeof field, "%s", name ? name : "");
}

} // namespace

CZethUFOEntryMenu::CZethUFOEntryMenu()
{
    spInstance = this;
}

CZethUFOEntryMenu::~CZethUFOEntryMenu()
{
    // A newer menu may hold the pointer by now, and destroying an older one must not clear it.
    if (spInstance == this)
        spInstance = nullptr;
}

void CZethUFOEntryMenu::SetActive(bool open)
{
    if (open == mbActive)
        return;
    mbActive = open;
    if (open)
    {
        _onActivate();
        _onEnable();
    }
    else
    {
        // The index and the chosen flag are left alone, so the pick can still be read after
        // closing.
        _onDisable();
    }
}

void CZethUFOEntryMenu::_onActivate()
{
    miCurrentIndex = 0;
    mbChosen = false;
}

void CZethUFOEntryMenu::_onEnable()
{
    Qorv::CallTrace::Record("CZethUFOEntryMenu::_onEnable");
}

void CZethUFOEntryMenu::_onDisable()
{
    Qorv::CallTrace::Record("CZethUFOEntryMenu::_onDisable");
}

void CZethUFOEntryMenu::OnCurrentIndexChanged()
{
    Qorv::CallTrace::Record("CZethUFOEntryMenu::OnCurrentIndexChanged");
}

void CZethUFOEntryMenu::SetUfoPageName(const char* name)
{
    entryMenuCopyName(macUfoPageName, name);
}

void CZethUFOEntryMenu::SetEmptyPageName(const char* name)
{
    entryMenuCopyName(macEmptyPageName, name);
}

const char* CZethUFOEntryMenu::GetStartingPageName() const
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    const CGameOidZeth* zeth = player ? player->GetZeth() : nullptr;
    // Without a first player or its alien the empty page is used.
    return zeth && zeth->GetFlagsB().mbInSaucerActionZone ? macUfoPageName : macEmptyPageName;
}
