/*
 * Offers saucer, star map and summoning actions on a pointer ring whose entries change meaning
 * with the saucer's presence. A table maps each entry to an action code; the code decides whether
 * the entry is allowed and is what the entry menu receives in place of the ring's index. Focus or
 * enabling marks the table dirty, and the next _updateVariables rebuilds it. ACCEPT only flags the
 * choice in the menu; nothing here carries the action out.
 */
#include "game/menus/selectors/CUFOEntrySelector.h"

#include <cstring>

#include "game/hud/CStarmap.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CZethUFOEntryMenu.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"

Qorv::Shell::Sequence* CreateUFOEntrySelector(const char*, unsigned)
{
    return new CUFOEntrySelector;
}

namespace {

// Where local player 0's alien stands; false without one. The summons are
// asked for there, whoever holds the ring.
bool entrySelectorOnFootPos(Qorv::Vector3& out)
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    const CGameOidZeth* zeth = player ? player->GetZeth() : nullptr;
    if (!zeth)
        return false;
    zeth->GetProvidedPos(out);
    return true;
}

} // namespace

void CUFOEntrySelector::SetSequenceVariables(Qorv::Shell::VariableDictionary& dict)
{
    CRadialWiiSelector::SetSequenceVariables(dict);
    // A new value reaches the action table only at the next rebuild, after GAINFOCUS or ENABLED.
    if (dict.HasKey("ufopresent"))
        mbUfoPresent = dict.GetS32("ufopresent", 0) != 0;
}

int CUFOEntrySelector::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    bool handled = true;
    if (std::strcmp(name, "GAINFOCUS") == 0)
        mbDirty = true;
    else if (std::strcmp(name, "ENABLED") == 0)
    {
        // A fresh opening chooses nothing until the pointer or a step does.
        _clearCurrentIndex();
        mbDirty = true;
    }
    else if (std::strcmp(name, "ACCEPT") == 0)
    {
        if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
            menu->SetChosen(true);
    }
    else
        handled = false;
    // The base needs these commands too: it keeps the focus flag, steps on LEFT and RIGHT and
    // passes the rest to the sequence.
    const int ring = CRadialWiiSelector::ExecuteCommand(name, argc, argv);
    return handled || ring ? 1 : 0;
}

bool CUFOEntrySelector::_isAllowedIndex(int i) const
{
    const CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    Qorv::Vector3 pos;
    switch (GetActionCode(i))
    {
        case kActionEnterUfo:
            return shared->IsSwitchToUfoAllowed();
        case kActionStarmap:
            return shared->IsSwitchToUfoAllowed() && CStarmap::IsStarmapAllowed();
        case kActionSummonUfo:
        {
            const CGameOidUfo* ufo = shared->GetUfo();
            // The order matters: pos is filled by entrySelectorOnFootPos before CanBeSummoned
            // reads it, and without an alien the summons is refused.
            return ufo && entrySelectorOnFootPos(pos) && ufo->CanBeSummoned(pos);
        }
        case kActionSummonGorbo:
        {
            const CGameOidGorbo* gorbo = shared->GetGorbo();
            return gorbo && entrySelectorOnFootPos(pos) && gorbo->CanBeSummoned(pos);
        }
        default:
            return true;
    }
}

void CUFOEntrySelector::_setCurrentIndex(int i)
{
    CRadialWiiSelector::_setCurrentIndex(i);
    if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
        menu->SetCurrentIndex(GetActionCode(i));
}

void CUFOEntrySelector::_onCurrentIndexChanged()
{
    if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
        menu->OnCurrentIndexChanged();
}

void CUFOEntrySelector::_updateVariables()
{
    CRadialWiiSelector::_updateVariables();
    if (!mbDirty)
        return;
    // Entry i uses slot i - 1. Cancel is entry 3 in both layouts, while summoning the mech moves
    // from entry 5 to entry 1 without the saucer.
    static const int kWithUfo[kNumEntries] = {kActionEnterUfo, kActionStarmap, kActionCancel, kActionResearch,
                                              kActionSummonGorbo};
    static const int kWithoutUfo[kNumEntries] = {kActionSummonGorbo, kActionSummonUfo, kActionCancel, kActionNone,
                                                 kActionNone};
    // The size comes from the destination, so maiActions must not be larger than these tables of
    // kNumEntries ints.
    std::memcpy(maiActions, mbUfoPresent ? kWithUfo : kWithoutUfo, sizeof maiActions);
    mbDirty = false;
}

bool CUFOEntrySelector::_cloneObjectData(Object* copy) const
{
    if (!CRadialWiiSelector::_cloneObjectData(copy))
        return false;
    // The action table is not copied, so the copy fills its own when it is marked dirty.
    static_cast<CUFOEntrySelector*>(copy)->mbUfoPresent = mbUfoPresent;
    return true;
}
