/*
 * Drives the saucer-entry menu from activation to close. Activation clears the previous pick.
 * Enabling then runs the split menu's step, plays the opening sound and hands the shell the page
 * that fits local player 0's alien at that moment. A single static pointer names the menu that
 * others look up; the default constructor claims it and the player constructor, used for clones,
 * does not. The page names come from the property list or the setters, and cloning carries them to
 * the copy.
 */
#include "game/player/zeth/CZethUFOEntryMenu.h"

#include <cstddef>
#include <cstdio>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/shell/CShellObject.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CZethUFOEntryMenu, CSplitFlashMenu)
QORV_REGISTER_PROPERTY_LIST(CZethUFOEntryMenu)

CZethUFOEntryMenu* CZethUFOEntryMenu::spInstance = nullptr;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CZethUFOEntryMenu::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // Longer names are cut to the field.
    if (Qorv::Property* page = l.AddNewProperty(Qorv::kPropertyTypeString, "UFO Selector Page Name",
                                                offsetof(CZethUFOEntryMenu, macUfoPageName)))
        static_cast<Qorv::StringProperty*>(page)->SetCapacity(kPageNameSize);
    if (Qorv::Property* page = l.AddNewProperty(Qorv::kPropertyTypeString, "Empty Selector Page Name",
                                                offsetof(CZethUFOEntryMenu, macEmptyPageName)))
        static_cast<Qorv::StringProperty*>(page)->SetCapacity(kPageNameSize);
    if (!l.AllAdded())
        Qorv::Log::Warning("CZethUFOEntryMenu", "a property type is not registered or a name repeats; not all "
                                                "properties are read");
}
#pragma GCC diagnostic pop

namespace {

void entryMenuCopyName(char (&field)[CZethUFOEntryMenu::kPageNameSize], const char* name)
{
    // The size bound makes snprintf cut and still terminate: a 40-character name keeps its first
    // 31. The "%s" format keeps a percent sign in a name from being read as a conversion.
    std::snprintf(field, sizeof field, "%s", name ? name : "");
}

} // namespace

CZethUFOEntryMenu::CZethUFOEntryMenu()
{
    if (!spInstance)
        spInstance = this;
}

CZethUFOEntryMenu::CZethUFOEntryMenu(int player) : CSplitFlashMenu(player)
{}

CZethUFOEntryMenu::~CZethUFOEntryMenu()
{
    // Clones and later menus run this too, so the comparison keeps them from clearing a pointer
    // that isn't theirs.
    if (spInstance == this)
        spInstance = nullptr;
}

void CZethUFOEntryMenu::_onActivate()
{
    miCurrentIndex = kEntryNone;
    mbChosen = false;
}

void CZethUFOEntryMenu::_onEnable()
{
    CSplitFlashMenu::_onEnable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kEntryMenuEnter);
    // Chosen anew at each enable, because the alien may have entered or left the action zone since
    // the last one.
    if (CShellObject* shell = GetShellObject())
        shell->SetStartingPage(GetStartingPageName());
}

void CZethUFOEntryMenu::_onDisable()
{
    CSplitFlashMenu::_onDisable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kEntryMenuExit);
}

void CZethUFOEntryMenu::OnCurrentIndexChanged()
{
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kEntryMenuCursorOver);
}

CSplitFlashMenu* CZethUFOEntryMenu::_newForClone(int player) const
{
    return new CZethUFOEntryMenu(player);
}

void CZethUFOEntryMenu::_cloneData(CSplitFlashMenu* copy) const
{
    CSplitFlashMenu::_cloneData(copy);
    // The cast holds because _newForClone makes this class; a derived class that overrides one
    // must keep the pair matched.
    auto* menu = static_cast<CZethUFOEntryMenu*>(copy);
    entryMenuCopyName(menu->macUfoPageName, macUfoPageName);
    entryMenuCopyName(menu->macEmptyPageName, macEmptyPageName);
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
    // With no local player or no alien the empty page is the answer.
    return zeth && zeth->GetFlagsB().mbInSaucerActionZone ? macUfoPageName : macEmptyPageName;
}
