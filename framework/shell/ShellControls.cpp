/*
 * Turns fresh button presses on a static array of controllers into command names for menus and
 * pointer zones. GetCommands updates a controller and fills the list through the installed command
 * function or, without one, the generic mapping. The pointer, zone and stick queries do not update
 * the controller, so they see the state its last update left. Both command lists add to one shared
 * running count.
 */
#include "framework/shell/ShellControls.h"

#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"
#include "framework/hooks/GameSpecific.h"

bool ShellControls::sbEnabled = false;
ShellControls::CommandFunc ShellControls::spfCommandFunc = nullptr;
bool ShellControls::sabDPadUsed[kControllers] = {};
unsigned ShellControls::suCommandCount = 0;

namespace {

constexpr int kControllerUnplugged = 2;
// The stick's two axes in the shell's button layout (after the buttons and the pad).
constexpr int kStickButtons[2] = {14, 15};

Qorv::Controls::Controller* controllers()
{
    // Built on the first call, so the array exists whenever it is first asked for, even during
    // static initialisation.
    static Qorv::Controls::Controller saControllers[ShellControls::kControllers];
    return saControllers;
}

bool validIndex(int controller)
{
    return controller >= 0 && controller < ShellControls::kControllers;
}

Qorv::Controls::PointerDevice* pointerOf(int controller)
{
    Qorv::Controls::Controller* pad = ShellControls::GetController(controller);
    return pad ? pad->Pointer() : nullptr;
}

} // namespace

void ShellControls::Init()
{
    for (int i = 0; i < kControllers; ++i)
    {
        controllers()[i].SetConfiguration(0);
        controllers()[i].SetConsoleController(i);
    }
}

void ShellControls::Shutdown()
{}

void ShellControls::PreRenderUpdate(float)
{}

Qorv::Controls::Controller* ShellControls::GetController(int controller)
{
    return validIndex(controller) ? &controllers()[controller] : nullptr;
}

bool ShellControls::IsNewPress(int controller, int button)
{
    const Qorv::Controls::Controller* pad = GetController(controller);
    if (!pad)
        return false;
    // A press is the step from zero to non-zero between two updates: previous 0 and value 127 is
    // one, while 127 followed by 127 is a held button and gives false.
    const Qorv::Controls::Controller::SButton& b = pad->Button(button);
    return b.miValue != 0 && b.miPrevious == 0;
}

void ShellControls::GetCommands(int controller, CommandList& list)
{
    // Cleared before the early return, so a caller that reuses its list does not act on old
    // commands while input is off.
    list.Clear();
    if (!sbEnabled || !validIndex(controller))
        return;
    // The flag covers a single poll. Only the generic mapping sets it, so it stays false under a
    // custom command function that does not call CheckForGenericCommands.
    sabDPadUsed[controller] = false;
    // Has to precede the mapping, since IsNewPress compares the values left by the controller's
    // update.
    controllers()[controller].Update();
    if (spfCommandFunc)
        spfCommandFunc(controller, list);
    else
        CheckForGenericCommands(controller, list);
    suCommandCount += list.GetCount();
}

void ShellControls::CheckForGenericCommands(int controller, CommandList& list)
{
    if (!validIndex(controller))
        return;
    // Swapping exchanges the names, not the buttons: when it is on, button 0 gives "CANCEL" and
    // button 1 "ACCEPT".
    const bool swapped = GameSpecific::AreButtonsSwapped();
    struct SMapping
    {
        int miButton;
        const char* mpName;
        bool mbDPad;
    };
    const SMapping mapping[] = {
        {0, swapped ? "CANCEL" : "ACCEPT", false},
        {1, swapped ? "ACCEPT" : "CANCEL", false},
        {10, "UP", true},
        {11, "DOWN", true},
        {8, "LEFT", true},
        {9, "RIGHT", true},
        {4, "L1", false},
        {6, "L2", false},
        {5, "R1", false},
        {7, "R2", false},
        {3, "ACTION_TOP", false},
    };
    // Commands are listed in table order, not in order of pressing. The pad flag is set only when
    // the name found room in the list.
    for (const SMapping& m : mapping)
        if (IsNewPress(controller, m.miButton) && list.Add(m.mpName) && m.mbDPad)
            sabDPadUsed[controller] = true;
}

void ShellControls::EnablePointer(int controller, bool on)
{
    if (!sbEnabled)
        return;
    if (Qorv::Controls::PointerDevice* pointer = pointerOf(controller))
    {
        if (on)
            pointer->PushEnableRequest();
        else
            pointer->PopEnableRequest();
    }
}

bool ShellControls::GetPointerPosition(int controller, int& x, int& y)
{
    // Disabled input, a bad index and a missing pointer all end up as null here, so one test
    // covers them. On false, x and y are left as the caller set them.
    Qorv::Controls::PointerDevice* pointer = sbEnabled ? pointerOf(controller) : nullptr;
    if (!pointer || pointer->GetState() != Qorv::Controls::PointerDevice::kEnabled)
        return false;
    pointer->GetPosition(&x, &y);
    return true;
}

bool ShellControls::GetPointerValuesAreValid(int controller)
{
    Qorv::Controls::PointerDevice* pointer = sbEnabled ? pointerOf(controller) : nullptr;
    return pointer && pointer->GetState() == Qorv::Controls::PointerDevice::kEnabled && pointer->ValuesAreValid();
}

bool ShellControls::IsControllerUnplugged(int controller)
{
    const Qorv::Controls::Controller* pad = GetController(controller);
    // Also false while shell input is off or the index is bad, so false alone does not prove that
    // a controller is plugged in.
    return sbEnabled && pad && pad->Status() == kControllerUnplugged;
}

void ShellControls::GetPointerZoneCommands(int controller, CommandList& list)
{
    list.Clear();
    if (sbEnabled && IsNewPress(controller, 0))
        list.Add("ACCEPT");
    // With the generic mapping, one press of button 0 can count both here and in GetCommands. The
    // counter therefore shows that something was pressed, not how many presses there were.
    suCommandCount += list.GetCount();
}

float ShellControls::GetAnalogValue(int controller, int axis)
{
    const Qorv::Controls::Controller* pad = GetController(controller);
    if (!sbEnabled || !pad)
        return 0.0f;
    // Any axis other than 1 reads as axis 0. A raw value of 127 gives 1.0 and -64 gives about
    // -0.5.
    return static_cast<float>(pad->Value(kStickButtons[axis == 1 ? 1 : 0])) / 127.0f;
}

bool ShellControls::GetDPadUsed(int controller)
{
    return validIndex(controller) && sabDPadUsed[controller];
}
