/*
 * Ties a button's two label texts to a shell variable of the same name and lets the level script
 * set that label. Init clones the texts from frames 1 and 2. A script callback, started by
 * enabling or by ACCEPT, runs with spActive set to the button so that SetDisplayString reaches its
 * variable, and the variable's change callback copies the label into both texts. Render draws the
 * button first and then the text that matches the focus.
 */
#include "framework/shell/CToggleButton.h"

#include "framework/event/CScriptCallSeam.h"

#include <cstdio>
#include <cstring>

CToggleButton* CToggleButton::spActive = nullptr;

namespace {

// A copy of the text of that tag in frame n, or null.
Qorv::Shell::Text* copyText(const Qorv::Shell::FrameArray* array, int n, const char* tag)
{
    const Qorv::Shell::Frame* frame = array ? array->GetFrame(n) : nullptr;
    Qorv::Shell::Object* found = frame ? frame->FindObject(tag) : nullptr;
    if (!found || found->GetObjectType() != Qorv::Shell::Object::kTypeText)
        return nullptr;
    // The type test above makes this downcast valid. The button owns the clone and deletes it in
    // Init or in the destructor.
    return static_cast<Qorv::Shell::Text*>(found->Clone());
}

} // namespace

CToggleButton::CToggleButton(const char* name) : mLabel(&CToggleButton::_onChanged, this)
{
    if (name && SetName(name))
        mLabel.Register(GetName(), -1);
}

CToggleButton::~CToggleButton()
{
    if (spActive == this)
        spActive = nullptr;
    mLabel.Unregister();
    delete mpActiveText;
    delete mpInactiveText;
}

int CToggleButton::Init()
{
    if (std::strlen(GetName()) > kMaxNameLength)
        return 0;
    mLabel.Register(GetName(), GetCurrentLocalContextID());
    // Init may run more than once, so earlier copies are freed first. If only one text is found,
    // it stays in its member for the next Init or the destructor to delete.
    delete mpActiveText;
    delete mpInactiveText;
    mpActiveText = copyText(mpFrameArray, 2, "toggle_text_active");
    mpInactiveText = copyText(mpFrameArray, 1, "toggle_text_inactive");
    if (!mpActiveText || !mpInactiveText)
        return 0;
    if (muWrapWidth)
    {
        mpActiveText->SetWrapWidth(muWrapWidth);
        mpInactiveText->SetWrapWidth(muWrapWidth);
    }
    return 1;
}

void CToggleButton::_onToggleButtonVarChanged()
{
    const unsigned short* label = mLabel.GetStringValue();
    if (mpActiveText)
        mpActiveText->SetText(label, true);
    if (mpInactiveText)
        mpInactiveText->SetText(label, true);
}

void CToggleButton::Render(const Qorv::Shell::DrawInfo& parent)
{
    Button::Render(parent);
    if (Qorv::Shell::Text* text = IsFocused() ? mpActiveText : mpInactiveText)
        text->Render(_compose(parent));
}

void CToggleButton::_callScript(const char* format)
{
    // Sized for the longest name and suffix: 62 characters, 7 for "_toggle" and the terminator
    // make 70.
    char function[kMaxNameLength + 8];
    const int length = std::snprintf(function, sizeof function, format, GetName());
    // snprintf returns the length it needed, so 70 or more means the name was cut; the call is
    // dropped rather than made to a different function.
    if (length < 0 || static_cast<unsigned>(length) >= sizeof function)
        return;
    spActive = this;
    CScriptCallSeam::Call(function, nullptr, 0); // a level without the function is fine
    spActive = nullptr;
}

void CToggleButton::OnEnable()
{
    Button::OnEnable();
    _callScript("%s_init");
}

int CToggleButton::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    // The script callback runs before the base class handles ACCEPT.
    if (name && std::strcmp(name, "ACCEPT") == 0)
        _callScript("%s_toggle");
    return Button::ExecuteCommand(name, argc, argv);
}

void CToggleButton::SetPriorityLevel(uint16_t level)
{
    Button::SetPriorityLevel(level);
    // The texts are separate clones, so the level is handed on to them here.
    if (mpActiveText)
        mpActiveText->SetPriorityLevel(level);
    if (mpInactiveText)
        mpInactiveText->SetPriorityLevel(level);
}

void CToggleButton::SetLocalContextID(int id)
{
    Button::SetLocalContextID(id);
    mLabel.Register(GetName(), id);
}

void CToggleButton::SetSequenceVariables(Qorv::Shell::VariableDictionary& dict)
{
    // The current width is the default, so a dictionary without the key changes nothing. Init
    // applies the width to the texts, so a value set later waits for the next Init.
    muWrapWidth = static_cast<uint16_t>(dict.GetU32("wrapwidth", muWrapWidth));
}

void CToggleButton::SetInstanceVariables(Qorv::Shell::VariableDictionary& dict)
{
    SetSequenceVariables(dict);
}

bool CToggleButton::_cloneObjectData(Object* copy) const
{
    if (!Button::_cloneObjectData(copy))
        return false;
    // Only the width is copied; the clone starts without texts and makes its own in Init.
    static_cast<CToggleButton*>(copy)->muWrapWidth = muWrapWidth;
    return true;
}

void CToggleButton::SetDisplayString(const unsigned short* text)
{
    if (spActive)
        spActive->mLabel.SetStringValue(text);
}

Qorv::Shell::Sequence* CreateToggleButton(const char*, unsigned)
{
    return new CToggleButton;
}
