/*
 * Base behaviour shared by the widgets: input moves the selection or presses, flags become a
 * state, and setters record what changed. Input, Select and Enable alter muFlags at once and run
 * callbacks on the spot, while meState follows only at the next UpdateState. Size, pad and
 * placement changes set bits in one mask per state, which derived classes can test and clear for
 * the current state.
 */
#include "engine/gui/Widget.h"

#include "engine/gui/ScreenManager.h"

#include <cstring>

namespace Qorv {

namespace {

// A switch is needed because the two enums order the directions differently: right is input 5, one
// after left, but link 2, two after left.
Widget::WidgetLinkDirection linkOf(UserInput input)
{
    switch (input)
    {
        case kUserInputLeft:
            return Widget::kLinkLeft;
        case kUserInputRight:
            return Widget::kLinkRight;
        case kUserInputUp:
            return Widget::kLinkUp;
        case kUserInputDown:
            return Widget::kLinkDown;
        default:
            return Widget::kLinkNone;
    }
}

} // namespace

Widget::Widget(WidgetTypeId type, const char* name) : mNode(this), meType(type)
{
    // Copying at most 31 characters leaves the last byte of the zero-initialised array untouched,
    // so a longer name still ends in a terminator.
    if (name)
        std::strncpy(macName, name, kNameSize - 1);
}

Widget::~Widget() = default;

void Widget::Destroy(Widget* widget)
{
    delete widget;
}

Widget* Widget::HandleInput(UserInput input)
{
    if (input >= kUserInputLeft && input <= kUserInputDown)
        return HandleDPadInput(input);
    if (input >= kUserInputAccept && input <= kUserInputCancelRelease)
        HandleButtonInput(input);
    return this;
}

Widget* Widget::HandleDPadInput(UserInput input)
{
    const WidgetLinkDirection direction = linkOf(input);
    if (direction == kLinkNone)
        return this;
    Widget* candidate = mapLinks[direction];
    if (!candidate || candidate == this)
        return candidate;
    // The old widget is deselected first, so its callback runs before the candidate's, which
    // receives this widget as the origin.
    Select(false, kLinkNone, nullptr);
    candidate->Select(true, direction, this);
    return candidate;
}

void Widget::HandleButtonInput(UserInput input)
{
    switch (input)
    {
        case kUserInputAccept:
            if (IsEnabled() && IsSelected())
            {
                muFlags |= kFlagPressed;
                ExecCallback(kEventPressed);
            }
            else
            {
                ExecCallback(kEventPressRefused);
            }
            break;
        case kUserInputAcceptRelease:
            // Select(false) clears the pressed flag, so moving the selection away between press
            // and release cancels the activation.
            if (IsEnabled() && IsSelected() && IsPressed())
            {
                muFlags &= ~kFlagPressed;
                ExecCallback(kEventActivated);
            }
            break;
        case kUserInputCancel:
            ExecCallback(kEventCancelPressed);
            break;
        case kUserInputCancelRelease:
            ExecCallback(kEventCancelReleased);
            break;
        default:
            break;
    }
}

void Widget::UpdateState()
{
    // Stored on every call, so after two calls without a flag change both states are equal.
    mePreviousState = meState;
    if (IsPressed())
        meState = kStatePressed;
    else if (IsEnabled())
        meState = IsSelected() ? kStateSelected : kStateNormal;
    else
        meState = IsSelected() ? kStateDisabledSelected : kStateDisabled;
}

void Widget::UpdateTransition(float)
{}

void Widget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    // Each differing value adds its bit before the new values overwrite the old ones: width 100 to
    // 120 with layer 3 to 4 gives 0x10 | 0x100 = 0x110.
    uint16_t changed = 0;
    if (x != mfPlacementX)
        changed |= kChangeX;
    if (y != mfPlacementY)
        changed |= kChangeY;
    if (width != mfPlacementWidth)
        changed |= kChangePlacementWidth;
    if (height != mfPlacementHeight)
        changed |= kChangePlacementHeight;
    if (layer != muLayer)
        changed |= kChangeLayer;
    _markChanged(changed);
    mfPlacementX = x;
    mfPlacementY = y;
    mfPlacementWidth = width;
    mfPlacementHeight = height;
    muLayer = layer;
}

// The qualified call runs the base step directly; a virtual call would re-enter an override that
// uses this helper. With 80 offered and 100 required, 100 is stored, and the same offer next frame
// compares equal.
void Widget::_placeAndGrow(float x, float y, float width, float height, uint16_t layer, uint16_t topLayer)
{
    float requiredWidth = 0.0f, requiredHeight = 0.0f;
    GetRequiredSpace(requiredWidth, requiredHeight);
    // The placement only grows: a parent's smaller offer never cuts the
    // content. Growing before the compare keeps a steady offer from marking
    // a change every frame.
    Widget::UpdatePlacement(x, y, width < requiredWidth ? requiredWidth : width,
                            height < requiredHeight ? requiredHeight : height, layer);
    ScreenManager::Instance().RaiseHighestLayerUsed(topLayer);
}

void Widget::Map(bool mapped)
{
    mbMapped = mapped;
    ExecCallback(mapped ? kEventMapped : kEventUnmapped);
}

void Widget::Enable(bool enabled)
{
    if (enabled)
        muFlags |= kFlagEnabled;
    else
        muFlags &= ~kFlagEnabled;
    ExecCallback(enabled ? kEventEnabled : kEventDisabled);
}

// Direction and origin go into the slot's record before the callback runs, because it receives
// that record; deselecting ignores both arguments.
void Widget::Select(bool selected, WidgetLinkDirection direction, Widget* from)
{
    if (selected)
    {
        muFlags |= kFlagSelected;
        maCallbacks[kEventSelected].mRecord.meDirection = direction;
        maCallbacks[kEventSelected].mRecord.mpFrom = from;
        ExecCallback(kEventSelected);
    }
    else
    {
        // A pressed widget that loses the selection is no longer pressed.
        muFlags &= ~(kFlagSelected | kFlagPressed);
        ExecCallback(kEventDeselected);
    }
}

void Widget::SetWidth(float width)
{
    if (width != mfWidth)
        _markChanged(kChangeWidth);
    mfWidth = width;
}

void Widget::SetHeight(float height)
{
    if (height != mfHeight)
        _markChanged(kChangeHeight);
    mfHeight = height;
}

void Widget::SetXPad(float pad)
{
    if (pad != mfXPad)
        _markChanged(kChangeXPad);
    mfXPad = pad;
}

void Widget::SetYPad(float pad)
{
    if (pad != mfYPad)
        _markChanged(kChangeYPad);
    mfYPad = pad;
}

void Widget::SetLink(WidgetLinkDirection direction, Widget* widget)
{
    if (direction >= 0 && direction < kLinkCount)
        mapLinks[direction] = widget;
}

Widget* Widget::GetLink(WidgetLinkDirection direction) const
{
    return direction >= 0 && direction < kLinkCount ? mapLinks[direction] : nullptr;
}

// Only the function and user data are replaced; a direction and origin left by an earlier Select
// stay in the record.
void Widget::SetCallback(WidgetEvent event, Callback function, void* userData)
{
    if (event < 0 || event >= kEventCount)
        return;
    maCallbacks[event].mpFunction = function;
    maCallbacks[event].mRecord.mpUserData = userData;
}

const Widget::CallbackRecord* Widget::GetCallbackRecord(WidgetEvent event) const
{
    return event >= 0 && event < kEventCount ? &maCallbacks[event].mRecord : nullptr;
}

void Widget::ExecCallback(WidgetEvent event)
{
    if (event < 0 || event >= kEventCount || !maCallbacks[event].mpFunction)
        return;
    maCallbacks[event].mpFunction(*this, event, maCallbacks[event].mRecord);
}

// Every state's mask gets the bits, since a state not current now must still learn of the change
// when it is entered later; _clearChangeMask resets only the current one.
void Widget::_markChanged(uint16_t bits)
{
    if (!bits)
        return;
    for (uint16_t& mask : mauChangeMasks)
        mask |= bits;
}

} // namespace Qorv
