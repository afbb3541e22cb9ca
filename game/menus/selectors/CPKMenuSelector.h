#pragma once
// The psychokinesis menu's ring ("pk_menu_selector"): up to four entries
// whose texts ("pk_string_<i>"), allowed flags and menu values it rebuilds
// from the alien's target and its contest rules, and writes the value of the
// entry pointed at into the player's psychokinesis menu. It is drawn around
// the target's screen point; in a split screen it does not follow the target
// along the screen's long side. Entries beyond the fourth are never allowed.
#include "game/menus/selectors/CRadialWiiSelector.h"

class CZethPKMenuWii;

class CPKMenuSelector : public CRadialWiiSelector
{
public:
    static constexpr int kNumEntries = 4;

    CPKMenuSelector();
    ~CPKMenuSelector() override = default;

    // The ring's steps, then the texts bound in the global context.
    int Init() override;
    // Dirty; which axes follow the target by the screen's split; then the ring's reset.
    void Reset() override;
    // GAINFOCUS, LOSEFOCUS and ENABLED mark it dirty; no stepping by LEFT and RIGHT.
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    // "forhumantarget".
    void SetSequenceVariables(Qorv::Shell::VariableDictionary& dict) override;
    void SetInstanceVariables(Qorv::Shell::VariableDictionary& dict) override;
    void SetLocalContextID(int id) override;
    // The player's psychokinesis menu's target point; zero without the menu.
    Qorv::Vector3 GetTargetPoint() const override;

    bool IsForHumanTarget() const { return mbForHumanTarget; }
    bool IsDirty() const { return mbDirty; }
    // Entry i, 1 to 4; false and 0 outside.
    bool IsEntryAllowed(int i) const { return _validEntry(i) && mabAllowed[i - 1]; }
    int GetActionCode(int i) const { return _validEntry(i) ? maiActions[i - 1] : 0; }

protected:
    Object* _newForClone() const override { return new CPKMenuSelector; }
    bool _cloneObjectData(Object* copy) const override;
    bool _isAllowedIndex(int i) const override { return IsEntryAllowed(i); }
    // The ring's step, then the menu's choice becomes the entry's value.
    void _setCurrentIndex(int i) override;
    void _onCurrentIndexChanged() override;
    // Once initialised: the entries rebuilt from the alien when dirty or split, then the ring's variables.
    void _updateVariables() override;

private:
    static bool _validEntry(int i) { return i >= 1 && i <= kNumEntries; }
    CZethPKMenuWii* _menu() const;
    void _rebuildEntries();
    // The entry's text by string-table tag (null empties it), allowed flag and value.
    void _setEntry(int i, const char* tag, bool allowed, int action);

    Qorv::Shell::Variable maStrings[kNumEntries];
    bool mabAllowed[kNumEntries];
    int maiActions[kNumEntries] = {};
    bool mbDirty = false;
    bool mbForHumanTarget = false;
    bool mbInitialised = false;
};

// The shell's creator of "pk_menu_selector" rings.
Qorv::Shell::Sequence* CreatePKMenuSelector(const char* name, unsigned typeId);
