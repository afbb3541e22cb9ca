/*
 * Lists the unlockables with their on or off state, lets ACCEPT flip one, and opens the code-entry
 * box after a long stick hold. The selection itself lives in the inventory manager, so a row's
 * text is read from there and a change is followed by MarkDirty. The hold timer runs from Update
 * and is separate from the list's own handling.
 */
#include "game/menus/CUnlockablesScreen.h"

#include <cstdio>

#include "engine/core/text/StringTableManager.h"
#include "game/hud/CConfirmBox.h"
#include "game/state/CInventoryManager.h"
#include "game/state/ProtoControls.h"

int CUnlockablesScreen::_getNumberOfRows()
{
    return static_cast<int>(CInventoryManager::kUnlockables);
}

bool CUnlockablesScreen::_isEntryUnlocked(int row)
{
    return row >= 0 && row < _getNumberOfRows() &&
           CInventoryManager::Instance()->IsUnlockableUnlocked(static_cast<unsigned>(row), false);
}

const unsigned short* CUnlockablesScreen::_getUnlockedLabel(int row)
{
    char tag[24];
    // Rows count from 0 but the tags from 1, so row 0 reads UNLOCK_NAME_1.
    std::snprintf(tag, sizeof tag, "UNLOCK_NAME_%i", row + 1);
    return Qorv::StringTableManager::TextOrEmpty(tag);
}

const unsigned short* CUnlockablesScreen::_getRowDataString(int row)
{
    if (!_isEntryUnlocked(row))
        return kEmptyText;
    const bool on = CInventoryManager::Instance()->IsUnlockableSelected(static_cast<unsigned>(row));
    return Qorv::StringTableManager::TextOrEmpty(on ? "UNLOCK_ON" : "UNLOCK_OFF");
}

void CUnlockablesScreen::ToggleSelection(unsigned u)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    const bool on = inventory->IsUnlockableSelected(u);
    // Switching on 9 first clears 8 to 11, and switching on 13 clears 12 to 15. Switching off
    // skips this, so a group may end up with none on.
    if (!on && u >= 8 && u <= 15)
    {
        const unsigned first = u < 12 ? 8 : 12;
        for (unsigned g = first; g < first + 4; ++g)
            inventory->SetUnlockSelection(g, false);
    }
    inventory->SetUnlockSelection(u, !on);
}

void CUnlockablesScreen::_onAcceptEntry(int row)
{
    ToggleSelection(static_cast<unsigned>(row));
    MarkDirty();
}

void CUnlockablesScreen::Update(float dt)
{
    CArrowTextList::Update(dt);
    UpdateCodeEntryHold(ProtoControls::GetAnalogValue(0, 1), dt);
}

void CUnlockablesScreen::UpdateCodeEntryHold(float axis, float dt)
{
    if (axis < kHoldAxis)
    {
        mbHolding = true;
        mfHoldTime += dt;
    }
    else
    {
        mbHolding = false;
        mfHoldTime = 0.0f;
    }
    if (!mbHolding || mfHoldTime <= kHoldSeconds)
        return;
    // Restarting the time means a stick that stays down must be held for the full period again
    // before the box is opened once more.
    mfHoldTime = 0.0f;
    if (CConfirmBox* box = CConfirmBox::GetInstance())
    {
        box->SetPageKind(CConfirmBox::PAGE_UNLOCK_ENTRY);
        // The box takes its controller as it opens.
        box->SetController(0);
        box->SetActive(true);
        box->SetController(0);
        MarkDirty();
    }
}
