/*
 * Implements the interactive sequences of a shell menu: plain, multi-state and radio buttons, a
 * slider and a variable display. Except for the display, each picks one frame of its frame array
 * from its focus and its bound variable, then updates and draws that frame. Commands change focus
 * or write the variable, and are passed on to the base sequence even when handled here. Settings
 * come from a sequence dictionary and an instance dictionary through the same code, so a key
 * missing from one keeps the value already set. Cloning copies settings, while the slider and the
 * display bind their variable in Init.
 */
#include "engine/shell/Interactive.h"

#include "engine/shell/ShellData.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace Qorv {
namespace Shell {

namespace {

Frame* frameOf(const FrameArray* array, int n)
{
    return array ? array->GetFrame(n) : nullptr;
}

int frameCount(const FrameArray* array)
{
    return array ? static_cast<int>(array->GetFrameCount()) : 0;
}

// A command that the kind handled counts as handled whatever the bank says.
int handledOrBank(bool handled, int bank)
{
    return (handled || bank == 1) ? 1 : 0;
}

// Slider::_move computes in 64 bits, and this brings the result back into the variable's range.
int clampToInt(long long v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// A decimal text truncated toward zero and kept in range.
int truncatedDecimal(float f)
{
    // NaN is the one value unequal to itself. It and the two range tests come first because
    // casting a float that doesn't fit an int is undefined; 2147483520 is the largest float below
    // 2^31.
    if (!(f == f))
        return 0;
    if (f >= 2147483520.0f)
        return INT_MAX;
    if (f <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(f);
}

// Returns true just for the two focus commands; for another name the flag stays as it is.
bool focusCommand(const char* name, uint8_t& focused)
{
    if (std::strcmp(name, "GAINFOCUS") == 0)
        focused = 1;
    else if (std::strcmp(name, "LOSEFOCUS") == 0)
        focused = 0;
    else
        return false;
    return true;
}

void updateFrame(const FrameArray* array, int n, float dt)
{
    if (Frame* frame = frameOf(array, n))
        frame->Update(dt);
}

} // namespace

// ---- Button

bool Button::_handleFocus(const char* name)
{
    return focusCommand(name, muFocused);
}

void Button::_updateFrame(int n, float dt)
{
    updateFrame(mpFrameArray, n, dt);
}

void Button::_renderFrame(int n, const DrawInfo& parent)
{
    if (Frame* frame = frameOf(mpFrameArray, n))
        frame->Render(_compose(parent));
}

void Button::Update(float dt)
{
    // Frame 1 is the normal look, frame 2 the focused one. Render makes the same choice.
    _updateFrame(muFocused ? 2 : 1, dt);
}

void Button::Render(const DrawInfo& parent)
{
    _renderFrame(muFocused ? 2 : 1, parent);
}

int Button::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    // Focus changes before the base sequence sees the command, so whatever that command runs there
    // already finds the new state.
    const bool handled = _handleFocus(name);
    return handledOrBank(handled, Sequence::ExecuteCommand(name, argc, argv));
}

// ---- CMultiStateButton

CMultiStateButton::~CMultiStateButton()
{
    mState.Unregister();
    FreeText(mpStateName);
}

void CMultiStateButton::_bind(const char* name)
{
    // Copied before the old name is freed, so the argument may point to the old name, and when
    // memory runs out the previous name and binding remain.
    char* copy = CopyText(name);
    if (!copy)
        return;
    FreeText(mpStateName);
    mpStateName = copy;
    // Bound in the context of the read; copies of the menu keep it.
    mState.Register(mpStateName, GetCurrentLocalContextID());
}

// Moves the binding to another context under the same name; a button that never got a name stays
// unbound.
void CMultiStateButton::BindStateInContext(int contextId)
{
    if (mpStateName)
        mState.Register(mpStateName, contextId);
}

void CMultiStateButton::SetSequenceVariables(VariableDictionary& dict)
{
    if (dict.HasKey("statevarname"))
        _bind(dict.GetString("statevarname", ""));
}

void CMultiStateButton::SetInstanceVariables(VariableDictionary& dict)
{
    SetSequenceVariables(dict);
}

int CMultiStateButton::GetState() const
{
    // Each state has two frames, so 6 frames make 3 states, numbered from 0. Fewer than 2 frames
    // leave no state, and returning early then avoids a result of -1.
    const int states = frameCount(mpFrameArray) / 2;
    if (states == 0 || !mState.IsBound())
        return 0;
    // Only the low 16 bits count, which turns a negative value into a large one: with 3 states, 7
    // and -1 (65535) both show the last state, 2.
    const unsigned value = static_cast<uint16_t>(mState.GetIntegerValue());
    return value < static_cast<unsigned>(states) ? static_cast<int>(value) : states - 1;
}

void CMultiStateButton::Update(float dt)
{
    updateFrame(mpFrameArray, GetShownFrame(), dt);
}

void CMultiStateButton::Render(const DrawInfo& parent)
{
    if (Frame* frame = frameOf(mpFrameArray, GetShownFrame()))
        frame->Render(_compose(parent));
}

int CMultiStateButton::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    const bool handled = focusCommand(name, muFocused);
    return handledOrBank(handled, Sequence::ExecuteCommand(name, argc, argv));
}

// The copy must be of the same class, since it is cast unchecked. It gets its own text for the
// name because each button frees its own in the destructor.
bool CMultiStateButton::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    auto* button = static_cast<CMultiStateButton*>(copy);
    if (mpStateName)
    {
        button->mpStateName = CopyText(mpStateName);
        if (!button->mpStateName)
            return false;
        button->mState.Register(mpStateName, mState.GetContextId());
    }
    return true;
}

// ---- RadioButton

RadioButton::~RadioButton()
{
    mGroup.Unregister();
    FreeText(mpGroupName);
}

// Works out the selection afresh from the group's value instead of toggling it, so a button loses
// its selection when another index is written, and an unbound group selects nothing.
void RadioButton::_onGroupChanged(void* self)
{
    auto* button = static_cast<RadioButton*>(self);
    button->muSelected = button->mGroup.IsBound() && button->mGroup.GetIntegerValue() == button->miIndex;
}

void RadioButton::_bind(const char* name)
{
    char* copy = CopyText(name);
    if (!copy)
        return;
    FreeText(mpGroupName);
    mpGroupName = copy;
    mGroup.Register(mpGroupName, GetCurrentLocalContextID());
}

void RadioButton::_read(VariableDictionary& dict)
{
    // Read ahead of the group, because the selection worked out at the end compares the value with
    // this index.
    miIndex = dict.GetS32("index", miIndex);
    if (dict.HasKey("group"))
        _bind(dict.GetString("group", ""));
    // Binding counts as a change: the selection follows the current value.
    _onGroupChanged(this);
}

void RadioButton::SetSequenceVariables(VariableDictionary& dict)
{
    _read(dict);
}

void RadioButton::SetInstanceVariables(VariableDictionary& dict)
{
    _read(dict);
}

void RadioButton::Update(float dt)
{
    updateFrame(mpFrameArray, GetShownFrame(), dt);
}

void RadioButton::Render(const DrawInfo& parent)
{
    if (Frame* frame = frameOf(mpFrameArray, GetShownFrame()))
        frame->Render(_compose(parent));
}

int RadioButton::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    bool handled = focusCommand(name, muFocused);
    // Accepting writes the index and leaves muSelected to the change handler. The command counts
    // as handled even without a bound group.
    if (std::strcmp(name, "ACCEPT") == 0)
    {
        // Every button bound to the group re-evaluates, this one included.
        if (mGroup.IsBound())
            mGroup.SetIntegerValue(miIndex);
        handled = true;
    }
    return handledOrBank(handled, Sequence::ExecuteCommand(name, argc, argv));
}

bool RadioButton::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    auto* button = static_cast<RadioButton*>(copy);
    button->miIndex = miIndex;
    if (mpGroupName)
    {
        button->mpGroupName = CopyText(mpGroupName);
        if (!button->mpGroupName)
            return false;
        button->mGroup.Register(mpGroupName, mGroup.GetContextId());
    }
    // Index and group are in place by now, so the copy starts with the selection that matches the
    // current value.
    _onGroupChanged(button);
    return true;
}

// ---- Slider

int Slider::Init()
{
    mValue.Register(GetName(), GetCurrentLocalContextID());
    return 1;
}

// Binds again under the same name, or the slider would go on editing the variable of the old
// context.
void Slider::SetLocalContextID(int id)
{
    Sequence::SetLocalContextID(id);
    mValue.Register(GetName(), id);
}

void Slider::_read(VariableDictionary& dict, bool decimalFactor)
{
    miOffset = dict.GetS32("offset", miOffset);
    miStep = dict.GetS32("step", miStep);
    if (dict.HasKey("factor"))
    {
        // An instance factor is read as a decimal and truncated, so 2.9 becomes 2, and 0.5 becomes
        // 0 and then 1. A sequence factor is read as an integer.
        miFactor = decimalFactor ? truncatedDecimal(dict.GetF32("factor", 1.0f)) : dict.GetS32("factor", 1);
        if (miFactor == 0)
            miFactor = 1; // the value would be divided by it
    }
    if (dict.HasKey("dualstate"))
        muDualState = dict.GetS32("dualstate", 0) != 0;
    if (dict.HasKey("wrap"))
        muWrap = dict.GetS32("wrap", 0) != 0;
    if (dict.HasKey("leftright"))
        muLeftRight = dict.GetS32("leftright", 0) != 0;
}

void Slider::SetSequenceVariables(VariableDictionary& dict)
{
    _read(dict, false);
}

void Slider::SetInstanceVariables(VariableDictionary& dict)
{
    _read(dict, true);
}

// A dual-state slider keeps its unfocused frames in the first half and its focused frames in the
// second, so 6 frames give 3 positions.
int Slider::_positionCount() const
{
    const int count = frameCount(mpFrameArray);
    return muDualState ? count / 2 : count;
}

// Positions run from 1 to the count, and 0 means there are none. Wrapping goes to the opposite end
// and drops the excess: with 5 positions, 7 becomes 1, not 2.
int Slider::_clamp(long long p) const
{
    const int n = _positionCount();
    if (n <= 0)
        return 0;
    if (p > n)
        return muWrap ? 1 : n;
    if (p < 1)
        return muWrap ? n : 1;
    return static_cast<int>(p);
}

// The inverse of the sum in _move. With factor 10 and offset -1, a value of 30 gives 30 / 10 + 1 =
// 4.
int Slider::GetPosition() const
{
    // 64-bit: INT_MIN / -1 and the offset must not overflow.
    const long long p = static_cast<long long>(mValue.GetIntegerValue()) / miFactor - miOffset;
    return _clamp(p);
}

int Slider::GetShownFrame() const
{
    const int p = GetPosition();
    if (p == 0)
        return 0;
    // With 6 frames, position 2 shows frame 2, or frame 5 while focused.
    return (muDualState && muFocused) ? p + frameCount(mpFrameArray) / 2 : p;
}

// Called from both Update and Render, since the variable may change between them; the second call
// does nothing if the frame is the same. In a dual-state slider a focus change also switches
// frames and so restarts the animations.
void Slider::_show(int frame)
{
    if (frame == miLastShown)
        return;
    // A newly shown frame restarts its animations.
    if (Frame* shown = frameOf(mpFrameArray, frame))
        shown->Reset();
    miLastShown = frame;
}

void Slider::Update(float dt)
{
    const int n = GetShownFrame();
    _show(n);
    updateFrame(mpFrameArray, n, dt);
}

void Slider::Render(const DrawInfo& parent)
{
    const int n = GetShownFrame();
    _show(n);
    if (Frame* frame = frameOf(mpFrameArray, n))
        frame->Render(_compose(parent));
}

void Slider::_move(int by)
{
    const int p = GetPosition();
    if (p == 0)
        return;
    // Steps from the clamped position, so a value out of range or between positions lands on one:
    // with factor 10, offset 0 and 5 positions, 35 counts as 3 and one step right writes 40.
    const int q = _clamp(static_cast<long long>(p) + by);
    mValue.SetIntegerValue(clampToInt(static_cast<long long>(miFactor) * (static_cast<long long>(q) + miOffset)));
}

int Slider::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    bool handled = focusCommand(name, muFocused);
    // Without the leftright setting both names go to the base sequence alone and may be reported
    // as unhandled.
    if (muLeftRight && std::strcmp(name, "LEFT") == 0)
    {
        _move(-miStep);
        handled = true;
    }
    else if (muLeftRight && std::strcmp(name, "RIGHT") == 0)
    {
        _move(miStep);
        handled = true;
    }
    return handledOrBank(handled, Sequence::ExecuteCommand(name, argc, argv));
}

// The variable binding isn't copied; Init makes it, and FrameArray::Clone calls that once the
// frames are copied.
bool Slider::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    auto* slider = static_cast<Slider*>(copy);
    slider->miOffset = miOffset;
    slider->miStep = miStep;
    slider->miFactor = miFactor;
    slider->muDualState = muDualState;
    slider->muWrap = muWrap;
    // A copy that ignored LEFT and RIGHT would behave unlike its original.
    slider->muLeftRight = muLeftRight;
    return true;
}

// ---- CVariableDisplay

CVariableDisplay::~CVariableDisplay()
{
    // Unbound first, as the change handler writes to the text deleted next.
    mValue.Unregister();
    delete mpText;
}

// Makes a private copy of the text found in frame 1, so displays that play the same frame array
// can show different values. Deleting the old copy allows repeated calls. A missing text returns
// 0, which also makes FrameArray::Clone give up the whole copy.
int CVariableDisplay::Init()
{
    mValue.Register(GetName(), GetCurrentLocalContextID());
    const Frame* first = frameOf(mpFrameArray, 1);
    Object* found = first ? first->FindObject("variable_display_text") : nullptr;
    if (!found || found->GetObjectType() != kTypeText)
        return 0;
    delete mpText;
    mpText = static_cast<Text*>(found->Clone());
    if (!mpText)
        return 0;
    mpText->SetWrapWidth(muWrapWidth);
    return 1;
}

void CVariableDisplay::SetSequenceVariables(VariableDictionary& dict)
{
    // Just stored, and cut to 16 bits; it reaches the text in Init, so a later change has no
    // effect until Init runs again.
    muWrapWidth = static_cast<uint16_t>(dict.GetU32("wrapwidth", muWrapWidth));
}

void CVariableDisplay::SetInstanceVariables(VariableDictionary& dict)
{
    SetSequenceVariables(dict);
}

void CVariableDisplay::SetLocalContextID(int id)
{
    Sequence::SetLocalContextID(id);
    mValue.Register(GetName(), id);
}

void CVariableDisplay::SetPriorityLevel(uint16_t level)
{
    Sequence::SetPriorityLevel(level);
    // The private text isn't among the frame's objects, so it has to be told separately.
    if (mpText)
        mpText->SetPriorityLevel(level);
}

void CVariableDisplay::Update(float dt)
{
    updateFrame(mpFrameArray, 1, dt);
}

void CVariableDisplay::Render(const DrawInfo& parent)
{
    if (mpText)
        mpText->Render(_compose(parent));
}

// Turns the variable's value into text. Integers are printed and widened character by character,
// strings are passed on, and other types leave the shown text alone. Without a text there is
// nothing to do.
void CVariableDisplay::_onDisplayVarChanged()
{
    if (!mpText)
        return;
    switch (mValue.GetDataType())
    {
        case VariableData::kTypeInteger:
        {
            // The longest integer, -2147483648, takes 11 characters and a terminator, so 16 is
            // enough for both buffers.
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", mValue.GetIntegerValue());
            unsigned short wide[16];
            unsigned i = 0;
            for (; digits[i]; ++i)
                wide[i] = static_cast<unsigned char>(digits[i]);
            wide[i] = 0;
            mpText->SetText(wide, true);
            break;
        }
        case VariableData::kTypeString:
            mpText->SetText(mValue.GetStringValue(), true);
            break;
        default:
            break;
    }
}

bool CVariableDisplay::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    static_cast<CVariableDisplay*>(copy)->muWrapWidth = muWrapWidth;
    return true;
}

// ---- creators

Sequence* CreateButton(const char*, unsigned)
{
    return new Button;
}

Sequence* CreateSlider(const char*, unsigned)
{
    return new Slider;
}

Sequence* CreateVariableDisplay(const char*, unsigned)
{
    return new CVariableDisplay;
}

Sequence* CreateRadioButton(const char*, unsigned)
{
    return new RadioButton;
}

Sequence* CreateMultiStateButton(const char*, unsigned)
{
    return new CMultiStateButton;
}

} // namespace Shell
} // namespace Qorv
