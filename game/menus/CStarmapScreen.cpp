/*
 * Drives the map selection menu: commands move a selection over three map lines and an exit, and
 * Update publishes it to the shell variables. The lines are filled at the first Update after Init
 * or Reset, leaving out the map the player is on. Accepting a line saves the game and requests the
 * level load, then marks the starmap done; accepting exit only marks it done.
 */
#include "game/menus/CStarmapScreen.h"

#include <cstdio>
#include <cstring>

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/hud/CStarmap.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "platform/Log.h"

namespace {

const unsigned short kStarmapNoText[] = {0};

} // namespace

void CStarmapScreen::_bindVariables()
{
    char name[32];
    mCurLocation.Register("cur_location_string", -1);
    for (int i = 0; i < kLineCount; ++i)
    {
        std::snprintf(name, sizeof(name), "line%d_text", i + 1);
        maLineText[i].Register(name, -1);
        std::snprintf(name, sizeof(name), "slider_nav_line%d", i + 1);
        maLineSlider[i].Register(name, -1);
        maLineSlider[i].SetIntegerValue(1);
    }
    mExitSlider.Register("slider_exit", -1);
    mExitSlider.SetIntegerValue(1);
    mMapSlider.Register("slider_map", -1);
    mMapSlider.SetIntegerValue(1);
    mHintIconL.Register("hint_icon_L", -1);
    mHintTextL.Register("hint_text_L", -1);
    mHintIconR.Register("hint_icon_R", -1);
    mHintTextR.Register("hint_text_R", -1);
}

int CStarmapScreen::Init()
{
    const int result = Sequence::Init();
    _bindVariables();
    // Makes the next Update read the maps again, since the current map may have changed.
    mbStringsReady = false;
    return result;
}

void CStarmapScreen::Reset()
{
    Sequence::Reset();
    mbStringsReady = false;
}

void CStarmapScreen::_readMaps()
{
    miCurrentMap = CMapID::GetCurrentMapID();
    mCurLocation.SetStringValue(CMapID::GetDisplayStringForCurMapName());
    int line = 0;
    // Packs the other maps into the lines in id order. Skipping the current one does not advance
    // the line, so no gap is left where it would have been.
    for (int map = CMapID::kMapHarbor; map <= CMapID::kMapAtoll && line < kLineCount; ++map)
    {
        if (map == miCurrentMap)
            continue;
        maiLineMap[line] = map;
        maLineText[line].SetStringValue(CMapID::GetDisplayStringForMapName(map));
        ++line;
    }
    mbStringsReady = true;
}

// None and exit are allowed whatever is unlocked, and other values outside the lines are not. A
// line with map 0 passes too, but _travel stops there if that map has no stream name.
bool CStarmapScreen::IsSelectionAllowed(int selection) const
{
    if (selection < kSelectLine1 || selection > kSelectLine3)
        return selection == kSelectNone || selection == kSelectExit;
    const int map = maiLineMap[selection - 1];
    return map == 0 || CInventoryManager::Instance()->IsMapUnlocked(static_cast<unsigned int>(map), false);
}

void CStarmapScreen::_setSelection(int selection)
{
    miSelection = selection;
    const bool line = selection >= kSelectLine1 && selection <= kSelectLine3;
    // The slider is the map id plus 1, which keeps 1 for no map: a line holding map 3 gives 4.
    mMapSlider.SetIntegerValue(line ? maiLineMap[selection - 1] + 1 : 1);
}

void CStarmapScreen::_step(int delta)
{
    // Exit and none are always allowed, so at most four steps find one.
    int selection = miSelection;
    for (int tries = 0; tries < kSelectExit; ++tries)
    {
        selection += delta;
        if (selection < kSelectLine1)
            selection = kSelectExit;
        else if (selection > kSelectExit)
            selection = kSelectLine1;
        if (IsSelectionAllowed(selection))
            break;
    }
    _setSelection(selection);
}

void CStarmapScreen::_travel(int map)
{
    const char* stream = CMapID::GetStreamNameFromMapID(map);
    if (!stream[0])
        return; // a line without a map goes nowhere
    if (CStarmap* starmap = CStarmap::GetInstance())
        starmap->SetDestinationMap(map);
    // The autosave runs with asynchronous writing off. It is switched on again before the storage
    // check, so the early return there does not leave it off.
    Qorv::SaveDataManager::SetAsynchronousWrite(false);
    CSaveData::AutoSave();
    Qorv::SaveDataManager::SetAsynchronousWrite(true);
    if (Qorv::Kernel::IsNANDSystemMemoryCorrupt())
    {
        Qorv::Log::Warning("Starmap", "the console's storage is corrupt: no travel to map %d", map);
        return;
    }
    Game::RequestLoadLevel(stream, kLoadingScreen, false);
    // Reached only once a load has been requested; both early returns leave the initial unlocks as
    // they were.
    InventoryParams::CParamBlockInitUnlockState::EnableInitialUnlocks(false);
}

void CStarmapScreen::_accept()
{
    // With nothing selected the button neither closes the menu nor plays the sound.
    if (miSelection == kSelectNone)
        return;
    if (miSelection == kSelectExit)
    {
        if (CStarmap* starmap = CStarmap::GetInstance())
            starmap->SetDone(true);
    }
    else
    {
        _travel(maiLineMap[miSelection - 1]);
        // The menu closes on a map chosen as on exit, whether or not the load was allowed.
        if (CStarmap* starmap = CStarmap::GetInstance())
            starmap->SetDone(true);
    }
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kAcceptOK);
}

int CStarmapScreen::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    bool handled = true;
    if (!std::strcmp(name, "UP"))
        _step(-1);
    else if (!std::strcmp(name, "DOWN"))
        _step(1);
    else if (!std::strcmp(name, "ACCEPT"))
        _accept();
    else if (!std::strcmp(name, "setSelection"))
    {
        // Takes the first character as a digit; a wrong argument count or a null argument gives
        // -1, which the range test below refuses.
        const int selection = argc == 1 && argv[0] ? argv[0][0] - '0' : -1;
        if (selection >= kSelectNone && selection <= kSelectExit && IsSelectionAllowed(selection))
            _setSelection(selection);
    }
    else
        handled = false;
    const int base = Sequence::ExecuteCommand(name, argc, argv);
    return handled || base ? 1 : 0;
}

void CStarmapScreen::Update(float dt)
{
    Sequence::Update(dt);
    // Done before the sliders are set, because they depend on which map each line holds.
    if (!mbStringsReady)
        _readMaps();
    for (int i = 0; i < kLineCount; ++i)
    {
        const int map = maiLineMap[i];
        // The slider is 1 for a plain line, 2 for the selected one and 3 for a locked one.
        // Selection is tested first, so it wins over locked.
        int value = 1;
        if (miSelection == i + 1)
            value = 2;
        else if (map != 0 && !CInventoryManager::Instance()->IsMapUnlocked(static_cast<unsigned int>(map), false))
            value = 3;
        maLineSlider[i].SetIntegerValue(value);
    }
    mExitSlider.SetIntegerValue(miSelection == kSelectExit ? 2 : 1);
    // Checked again here rather than trusting the stored selection, so the select hint follows the
    // inventory's current unlocks.
    const bool select = miSelection != kSelectNone && IsSelectionAllowed(miSelection);
    mHintIconL.SetStringValue(select ? Qorv::StringTableManager::TextOrEmpty("HINT_LABEL_A") : kStarmapNoText);
    mHintTextL.SetStringValue(select ? Qorv::StringTableManager::TextOrEmpty("HINT_SELECT") : kStarmapNoText);
    if (!select)
    {
        mHintIconR.SetStringValue(kStarmapNoText);
        mHintTextR.SetStringValue(kStarmapNoText);
    }
}
