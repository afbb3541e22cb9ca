#pragma once
// Sequence kinds that react to focus and commands and show shell variables.
// Each picks the frame of its frame array to show from its focus and its
// variable and handles a few command names itself before its own command
// bank runs; a command counts as handled when either did.
#include "engine/shell/Objects.h"
#include "engine/shell/Variable.h"

namespace Qorv {
namespace Shell {

// Frames: 1 not focused, 2 focused.
class Button : public Sequence
{
public:
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    bool IsFocused() const { return muFocused != 0; }

protected:
    Object* _newForClone() const override { return new Button; }
    // "GAINFOCUS" and "LOSEFOCUS" (exact names); true when it was one of them.
    bool _handleFocus(const char* name);
    // The frame's own update or render, when the frame exists.
    void _updateFrame(int n, float dt);
    void _renderFrame(int n, const DrawInfo& parent);

    uint8_t muFocused = 0;
};

// Two frames per state s (from 0): 2s+1 not focused, 2s+2 focused. Game code
// or scripts set the state variable; the button only reads it.
class CMultiStateButton : public Sequence
{
public:
    ~CMultiStateButton() override;
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    void SetSequenceVariables(VariableDictionary& dict) override;
    void SetInstanceVariables(VariableDictionary& dict) override;
    // 0-based; a value out of range shows the last state.
    int GetState() const;
    int GetShownFrame() const { return 2 * GetState() + (muFocused ? 2 : 1); }
    // Binds the state variable's name again in that context; nothing while
    // no name was read. The button itself keeps its context when the menu's
    // changes: its owner decides.
    void BindStateInContext(int contextId);

protected:
    Object* _newForClone() const override { return new CMultiStateButton; }
    bool _cloneObjectData(Object* copy) const override;

private:
    void _bind(const char* name);

    Variable mState;
    char* mpStateName = nullptr;
    uint8_t muFocused = 0;
};

// Frames: 1 plain, 2 focused, 3 selected, 4 selected and focused. Selected
// while the group variable holds the button's index.
class RadioButton : public Sequence
{
public:
    RadioButton() : mGroup(&RadioButton::_onGroupChanged, this) {}
    ~RadioButton() override;
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    void SetSequenceVariables(VariableDictionary& dict) override;
    void SetInstanceVariables(VariableDictionary& dict) override;
    bool IsSelected() const { return muSelected != 0; }
    int GetShownFrame() const { return (muSelected ? 2 : 0) + (muFocused ? 2 : 1); }

protected:
    Object* _newForClone() const override { return new RadioButton; }
    bool _cloneObjectData(Object* copy) const override;

private:
    static void _onGroupChanged(void* self);
    void _read(VariableDictionary& dict);
    void _bind(const char* name);

    Variable mGroup;
    char* mpGroupName = nullptr;
    int miIndex = -1;
    uint8_t muFocused = 0;
    uint8_t muSelected = 0;
};

// One frame per position 1..N of the variable named like the slider (value
// units per position: factor); with dual-state the second half of the frame
// array holds the focused looks of the same positions.
class Slider : public Sequence
{
public:
    int Init() override;
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    void SetSequenceVariables(VariableDictionary& dict) override;
    void SetInstanceVariables(VariableDictionary& dict) override;
    void SetLocalContextID(int id) override;

    // Position of the variable's value, 1..N (0 without frames).
    int GetPosition() const;
    // The frame to show (0 without frames).
    int GetShownFrame() const;
    int GetFactor() const { return miFactor; }
    bool GetLeftRight() const { return muLeftRight != 0; }
    Variable& GetVariable() { return mValue; }

protected:
    Object* _newForClone() const override { return new Slider; }
    bool _cloneObjectData(Object* copy) const override;

private:
    int _positionCount() const;
    int _clamp(long long p) const;
    void _move(int by);
    void _read(VariableDictionary& dict, bool decimalFactor);
    void _show(int frame);

    Variable mValue;
    int miOffset = 0;
    int miStep = 1;
    int miFactor = 1; // never 0: a factor of 0 is taken as 1
    uint8_t muDualState = 0;
    uint8_t muFocused = 0;
    uint8_t muWrap = 0;
    uint8_t muLeftRight = 1;
    int miLastShown = 0;
};

// Shows the variable named like the display in its own copy of the text
// tagged "variable_display_text" of frame 1.
class CVariableDisplay : public Sequence
{
public:
    CVariableDisplay() : mValue(&CVariableDisplay::_onChanged, this) {}
    ~CVariableDisplay() override;
    // 0 when frame 1 has no text of that tag: the display would show nothing.
    int Init() override;
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    void SetSequenceVariables(VariableDictionary& dict) override;
    void SetInstanceVariables(VariableDictionary& dict) override;
    void SetLocalContextID(int id) override;
    void SetPriorityLevel(uint16_t level) override;
    Text* GetText() const { return mpText; }
    Variable& GetVariable() { return mValue; }

protected:
    Object* _newForClone() const override { return new CVariableDisplay; }
    bool _cloneObjectData(Object* copy) const override;
    virtual void _onDisplayVarChanged();

private:
    static void _onChanged(void* self) { static_cast<CVariableDisplay*>(self)->_onDisplayVarChanged(); }

    Variable mValue;
    Text* mpText = nullptr;
    uint16_t muWrapWidth = 0;
};

Sequence* CreateButton(const char* name, unsigned typeId);
Sequence* CreateSlider(const char* name, unsigned typeId);
Sequence* CreateVariableDisplay(const char* name, unsigned typeId);
Sequence* CreateRadioButton(const char* name, unsigned typeId);
Sequence* CreateMultiStateButton(const char* name, unsigned typeId);

} // namespace Shell
} // namespace Qorv
