#pragma once
// A shell button with script callbacks: enabling it calls the level script's
// "<name>_init" and ACCEPT calls "<name>_toggle". While a callback runs the
// button is the active one, and SetDisplayString labels it by setting the
// shell variable named like the button; its two text copies (active when
// focused, inactive otherwise) show that label. Outside a callback there is
// no active button and SetDisplayString does nothing.
#include "engine/shell/Interactive.h"
#include "engine/shell/Variable.h"

class CToggleButton : public Qorv::Shell::Button
{
public:
    // Longer names would not fit the callback names: such buttons fail Init.
    static constexpr unsigned kMaxNameLength = 62;

    // A button bound to that name in the global context (null: unnamed).
    explicit CToggleButton(const char* name = nullptr);
    // A button that is active stops being it.
    ~CToggleButton() override;

    // 0 for an over-long name or without its two texts.
    int Init() override;
    void Render(const Qorv::Shell::DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    void OnEnable() override;
    void SetPriorityLevel(uint16_t level) override;
    void SetLocalContextID(int id) override;
    void SetSequenceVariables(Qorv::Shell::VariableDictionary& dict) override;
    void SetInstanceVariables(Qorv::Shell::VariableDictionary& dict) override;

    Qorv::Shell::Text* GetActiveText() const { return mpActiveText; }
    Qorv::Shell::Text* GetInactiveText() const { return mpInactiveText; }

    // Set around each script callback of a button (null afterwards).
    static void SetActive(CToggleButton* button) { spActive = button; }
    static CToggleButton* GetActive() { return spActive; }
    // Labels the active button; the text is copied.
    static void SetDisplayString(const unsigned short* text);

protected:
    Object* _newForClone() const override { return new CToggleButton; }
    bool _cloneObjectData(Object* copy) const override;
    virtual void _onToggleButtonVarChanged();

private:
    static void _onChanged(void* self) { static_cast<CToggleButton*>(self)->_onToggleButtonVarChanged(); }
    void _callScript(const char* format);

    Qorv::Shell::Variable mLabel;
    Qorv::Shell::Text* mpActiveText = nullptr;
    Qorv::Shell::Text* mpInactiveText = nullptr;
    uint16_t muWrapWidth = 0;

    static CToggleButton* spActive;
};

Qorv::Shell::Sequence* CreateToggleButton(const char* name, unsigned typeId);
