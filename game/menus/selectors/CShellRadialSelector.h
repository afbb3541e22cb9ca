#pragma once
// A shell ring of up to eight entries stepped with LEFT and RIGHT (or set by
// "radialSelect" with the entry's digit), inside the in-game weapon menus.
// Entries count from 1. It publishes the current index in "weap_desc" and
// each entry's look in "weap<N>" (1 plain, 2 current, 3 not allowed), in its
// player's shell-variable context. Subclasses tie it to a weapon menu: which
// entries are allowed, where the current index lives and what a change does.
// Not registered itself.
#include "engine/shell/Objects.h"
#include "engine/shell/Variable.h"

class CShellRadialSelector : public Qorv::Shell::Sequence
{
public:
    static constexpr int kMaxEntries = 8;
    enum EEntryLook : int
    {
        kLookPlain = 1,
        kLookCurrent = 2,
        kLookNotAllowed = 3,
    };

    CShellRadialSelector() = default;
    ~CShellRadialSelector() override = default;

    // Binds the variables in the current context and publishes them; 1.
    int Init() override;
    void Reset() override;
    void Update(float dt) override;
    // LEFT, RIGHT, radialSelect, GAINFOCUS, LOSEFOCUS; then the sequence's own commands.
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    // "numweapons" (limited to 8).
    void SetSequenceVariables(Qorv::Shell::VariableDictionary& dict) override;
    void SetInstanceVariables(Qorv::Shell::VariableDictionary& dict) override;
    // The group id is the local player the ring serves.
    void SetGroupID(int id) override;
    // The variables move to the player's context.
    void SetLocalContextID(int id) override;

    int GetEntryCount() const { return miEntryCount; }
    bool HasFocus() const { return mbHasFocus; }
    int GetPlayer() const { return miPlayer; }
    // The index the ring shows (the menu's, for a subclass tied to one).
    int GetCurrentIndex() const { return _getCurrentIndex(); }

protected:
    Object* _newForClone() const override { return new CShellRadialSelector; }
    bool _cloneObjectData(Object* copy) const override;

    virtual bool _isAllowedIndex(int) const { return true; }
    virtual int _getCurrentIndex() const { return miCurrentIndex; }
    // Nothing when i is the current index; else it becomes current and the change hook runs.
    virtual void _setCurrentIndex(int i);
    virtual void _onCurrentIndexChanged() {}
    virtual void _updateVariables();

    // The next allowed entry from the published index that way (-1 or +1),
    // wrapping; the published index when no other entry is allowed.
    int _stepIndex(int direction) const;

private:
    void _readVariables(Qorv::Shell::VariableDictionary& dict);
    void _setEntryCount(int count);
    void _registerVariables(int contextId);

    int miEntryCount = 0;
    int miCurrentIndex = 1;
    bool mbHasFocus = false;
    int miPlayer = 0;
    Qorv::Shell::Variable maEntries[kMaxEntries];
    Qorv::Shell::Variable mIndex;
};
