#pragma once
// The saucer-entry menu's ring ("ufo_entry_selector"): its entries stand for
// the menu's choices by their action codes (1 enter the saucer, 2 the
// navigation computer, 3 cancel, 4 research, 5 summon the saucer, 6 summon the
// mech). With the saucer at hand ("ufopresent") the ring offers 1, 2, 3, 4
// and 6; without it 6, 5 and 3. The entry pointed at writes its code into the
// level's CZethUFOEntryMenu, and ACCEPT tells the menu a choice was made.
#include "game/menus/selectors/CRadialWiiSelector.h"

class CZethUFOEntryMenu;

class CUFOEntrySelector : public CRadialWiiSelector
{
public:
    static constexpr int kNumEntries = 5;
    // The menu's entries (CZethUFOEntryMenu::EEntry) the ring may offer.
    enum EAction : int
    {
        kActionNone = 0,
        kActionEnterUfo = 1,
        kActionStarmap = 2,
        kActionCancel = 3,
        kActionResearch = 4,
        kActionSummonUfo = 5,
        kActionSummonGorbo = 6,
    };

    CUFOEntrySelector() = default;
    ~CUFOEntrySelector() override = default;

    // GAINFOCUS marks the codes dirty; ENABLED clears the choice and marks
    // them dirty; ACCEPT sets the menu's chosen flag; then the ring's commands.
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    // "ufopresent" (the instance variables do not carry it).
    void SetSequenceVariables(Qorv::Shell::VariableDictionary& dict) override;

    bool IsUfoPresent() const { return mbUfoPresent; }
    bool IsDirty() const { return mbDirty; }
    // Entry i, 1 to 5; 0 outside.
    int GetActionCode(int i) const { return _validEntry(i) ? maiActions[i - 1] : kActionNone; }

protected:
    Object* _newForClone() const override { return new CUFOEntrySelector; }
    bool _cloneObjectData(Object* copy) const override;
    // By the entry's code: whether the saucer, the navigation computer or a
    // summons is possible now; other codes always.
    bool _isAllowedIndex(int i) const override;
    // The ring's step, then the menu's current index = the entry's code.
    void _setCurrentIndex(int i) override;
    // The menu's cursor sound.
    void _onCurrentIndexChanged() override;
    // The ring's variables, then the codes when dirty.
    void _updateVariables() override;

private:
    static bool _validEntry(int i) { return i >= 1 && i <= kNumEntries; }

    int maiActions[kNumEntries] = {};
    bool mbDirty = false;
    bool mbUfoPresent = false;
};

// The shell's creator of "ufo_entry_selector" rings.
Qorv::Shell::Sequence* CreateUFOEntrySelector(const char* name, unsigned typeId);
