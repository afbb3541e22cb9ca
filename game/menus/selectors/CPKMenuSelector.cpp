/*
 * Fills the entries of a radial selector with the powers the player's Zeth can use on its target,
 * and passes the choice to that player's CZethPKMenuWii. Init and SetLocalContextID bind the entry
 * texts to shell variables. After that _updateVariables rebuilds the entries when needed, before
 * the base class's own update. Reset, focus changes and ENABLED only set mbDirty, so their effect
 * shows at the next update.
 */
#include "game/menus/selectors/CPKMenuSelector.h"

#include <cstdio>
#include <cstring>

#include "engine/core/text/StringTableManager.h"
#include "framework/render/RenderSys.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CZethPKMenuWii.h"

Qorv::Shell::Sequence* CreatePKMenuSelector(const char*, unsigned)
{
    return new CPKMenuSelector;
}

CPKMenuSelector::CPKMenuSelector()
{
    for (bool& allowed : mabAllowed)
        allowed = true;
}

int CPKMenuSelector::Init()
{
    CRadialWiiSelector::Init();
    char name[Qorv::Shell::VariableData::kNameSize];
    for (int i = 0; i < kNumEntries; ++i)
    {
        // Names count from 1 and the array from 0, the same shift _setEntry makes: entry 1 is
        // maStrings[0] and pk_string_1.
        std::snprintf(name, sizeof name, "pk_string_%i", i + 1);
        maStrings[i].Register(name, -1);
    }
    // Until this is set _updateVariables does nothing, so no entry is written before its variable
    // is registered.
    mbInitialised = true;
    return 1;
}

void CPKMenuSelector::SetLocalContextID(int id)
{
    CRadialWiiSelector::SetLocalContextID(id);
    char name[Qorv::Shell::VariableData::kNameSize];
    for (int i = 0; i < kNumEntries; ++i)
    {
        // The names must match those Init registered under -1; only the context differs.
        std::snprintf(name, sizeof name, "pk_string_%i", i + 1);
        maStrings[i].Register(name, id);
    }
}

void CPKMenuSelector::SetSequenceVariables(Qorv::Shell::VariableDictionary& dict)
{
    CRadialWiiSelector::SetSequenceVariables(dict);
    if (dict.HasKey("forhumantarget"))
        mbForHumanTarget = dict.GetS32("forhumantarget", 0) != 0;
}

void CPKMenuSelector::SetInstanceVariables(Qorv::Shell::VariableDictionary& dict)
{
    CRadialWiiSelector::SetInstanceVariables(dict);
    // A missing key leaves the flag as it was; reading it with the default 0 would clear a value
    // set by the sequence.
    if (dict.HasKey("forhumantarget"))
        mbForHumanTarget = dict.GetS32("forhumantarget", 0) != 0;
}

void CPKMenuSelector::Reset()
{
    mbDirty = true;
    // A split screen puts the views side by side when wide, one above the other else.
    const bool split = CPlayerManager::smiNumLocalPlayers >= 2;
    const bool wide = RenderSys::IsWideScreen();
    // Only the axis along which the views are split stops following. Split and wide gives X false
    // and Z true, split and not wide the reverse, and a single player has both true.
    mbFollowX = !(split && wide);
    mbFollowZ = !(split && !wide);
    CRadialWiiSelector::Reset();
}

int CPKMenuSelector::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    bool handled = true;
    if (std::strcmp(name, "GAINFOCUS") == 0)
    {
        mbDirty = true;
        mbHasFocus = true;
    }
    else if (std::strcmp(name, "LOSEFOCUS") == 0)
    {
        mbDirty = true;
        mbHasFocus = false;
    }
    else if (std::strcmp(name, "ENABLED") == 0)
        mbDirty = true;
    else
        handled = false;
    // The base class gets the commands handled above too, and either side handling one makes the
    // result 1.
    const int bank = Sequence::ExecuteCommand(name, argc, argv);
    return handled || bank ? 1 : 0;
}

// Callers test the result for null.
CZethPKMenuWii* CPKMenuSelector::_menu() const
{
    return CZethPKMenuWii::GetInstance(GetPlayer());
}

Qorv::Vector3 CPKMenuSelector::GetTargetPoint() const
{
    const CZethPKMenuWii* menu = _menu();
    return menu ? menu->GetTargetPoint() : Qorv::Vector3(0.0f, 0.0f, 0.0f);
}

void CPKMenuSelector::_setCurrentIndex(int i)
{
    CRadialWiiSelector::_setCurrentIndex(i);
    // The menu is given the action code because an entry's meaning varies: entry 2 is cancel
    // without a human target and can be body snatch with one.
    if (CZethPKMenuWii* menu = _menu())
        menu->SetSelectedValue(GetActionCode(i));
}

void CPKMenuSelector::_onCurrentIndexChanged()
{
    if (CZethPKMenuWii* menu = _menu())
        menu->OnCurrentIndexChanged();
}

void CPKMenuSelector::_setEntry(int i, const char* tag, bool allowed, int action)
{
    if (!_validEntry(i))
        return;
    static const unsigned short kEmpty = 0;
    const Qorv::StringTableManager* tables =
        Qorv::StringTableManager::IsInitialised() ? Qorv::StringTableManager::Instance() : nullptr;
    const unsigned short* text = tables && tag ? tables->Lookup(tag) : nullptr;
    // A null tag, a missing string table and an unknown tag all give an empty text, never a null
    // pointer.
    maStrings[i - 1].SetStringValue(text ? text : &kEmpty);
    mabAllowed[i - 1] = allowed;
    maiActions[i - 1] = action;
}

void CPKMenuSelector::_rebuildEntries()
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(GetPlayer());
    const CGameOidZeth* zeth = player ? player->GetZeth() : nullptr;
    // Leaves before mbDirty is cleared, so the rebuild stays due and is tried again at the next
    // update.
    if (!zeth || player->GetAvatarMode() != CPlayer::kAvatarModeZeth)
        return;
    // Cancel follows the powers: a human target has two, any other has one.
    const int cancelEntry = mbForHumanTarget ? 3 : 2;
    _setEntry(cancelEntry, "HUD_PKMENU_CANCEL", true, GetActionCode(cancelEntry));
    const int mode = zeth->GetZethMode();
    // The >= takes in each mode numbered from kModePKHypnotize up, so the order of the mode values
    // matters. In other modes the power entries keep what they last held.
    if (mode == CGameOidZeth::kModePKTarget || mode >= CGameOidZeth::kModePKHypnotize)
    {
        if (mbForHumanTarget)
        {
            // A power that cannot be used keeps its place without text, and its code becomes
            // cancel, so none is left over from an earlier target.
            if (zeth->CanHypnotiseTarget())
                _setEntry(1, "HUD_PKMENU_PKHYPNOTIZE", true, CZethPKMenuWii::kValueHypnotise);
            else
                _setEntry(1, nullptr, false, CZethPKMenuWii::kValueCancel);
            if (zeth->CanBodySnatchTarget())
                _setEntry(2, "HUD_PKMENU_BODYSNATCH", true, CZethPKMenuWii::kValueBodySnatch);
            else
                _setEntry(2, nullptr, false, CZethPKMenuWii::kValueCancel);
        }
        else if (zeth->CanPKTransmogrifyTarget())
            _setEntry(1, "HUD_PKMENU_TRANSMOGRIFY", true, CZethPKMenuWii::kValueTransmogrify);
        else
            _setEntry(1, nullptr, false, CZethPKMenuWii::kValueCancel);
    }
    mbDirty = false;
}

void CPKMenuSelector::_updateVariables()
{
    if (!mbInitialised)
        return;
    // With two or more local players the entries are rebuilt at each update; a single player's
    // only when marked dirty.
    if (CPlayerManager::smiNumLocalPlayers >= 2 || mbDirty)
        _rebuildEntries();
    CRadialWiiSelector::_updateVariables();
}

bool CPKMenuSelector::_cloneObjectData(Object* copy) const
{
    if (!CRadialWiiSelector::_cloneObjectData(copy))
        return false;
    // The cast needs the copy to be a CPKMenuSelector.
    static_cast<CPKMenuSelector*>(copy)->mbForHumanTarget = mbForHumanTarget;
    return true;
}
