#pragma once
// What the shell's number and string displays share: a shell variable named
// like the display, bound in the global context at Init and again in a
// player's context when the menu is given one, and a copy of the text object
// of the display's first frame (tagged with the kind's "..._text" name) that
// shows the value. The text changes in the same call that changes the
// variable, so the frame that sets a value draws it.
#include <cstdint>

#include "engine/shell/Objects.h"
#include "engine/shell/Variable.h"

class CShellValueDisplay : public Qorv::Shell::Sequence
{
public:
    explicit CShellValueDisplay(const char* textTag);
    ~CShellValueDisplay() override;

    // Binds the variable and copies the text; a frame without the text is
    // warned of and leaves the display blank rather than failing its menu.
    int Init() override;
    // The text alone, placed by the display.
    void Render(const Qorv::Shell::DrawInfo& parent) override;
    void SetPriorityLevel(uint16_t level) override;
    // "wrapwidth".
    void SetSequenceVariables(Qorv::Shell::VariableDictionary& dict) override;
    void SetInstanceVariables(Qorv::Shell::VariableDictionary& dict) override;
    void SetLocalContextID(int id) override;

    Qorv::Shell::Text* GetText() const { return mpText; }
    const Qorv::Shell::Variable& GetVariable() const { return mValue; }
    uint16_t GetWrapWidth() const { return muWrapWidth; }

protected:
    bool _cloneObjectData(Object* copy) const override;
    // The variable changed: the text shows its new value.
    virtual void _onDisplayVarChanged() = 0;

    Qorv::Shell::Variable mValue;
    Qorv::Shell::Text* mpText = nullptr;

private:
    void _bind(int contextId);
    static void _onChanged(void* self) { static_cast<CShellValueDisplay*>(self)->_onDisplayVarChanged(); }

    const char* mpTextTag;
    uint16_t muWrapWidth = 0;
};
