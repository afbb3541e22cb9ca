/*
 * Turns the state of four controllers into checked answers about the game's actions, and keeps the
 * pointer windows and off-screen ratios beside them. Init binds the controllers to their remotes,
 * Update refreshes them, and the action checks read the state they then hold. The checks answer
 * nothing while the debug controls are in use, but Update goes on refreshing.
 */
#include "game/player/ProtoControls.h"

#include "engine/core/system/CallTrace.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controller.h"
#include "engine/input/DebugControls.h"
#include "engine/input/PointerDevice.h"
#include "engine/input/VibrationDevice.h"
#include "game/main/GameControls.h"

int ProtoControls::siPlayers = 0;
int ProtoControls::saiPointerWindow[kMaxControllers][2] = {{640, 480}, {640, 480}, {640, 480}, {640, 480}};
float ProtoControls::sfXPointerOffscreenRatio = 0.0f;
float ProtoControls::sfYPointerOffscreenRatio = 0.0f;

namespace {

// A local static is built on first use, so the controllers exist even if start-up code elsewhere
// asks for one early.
Qorv::Controls::Controller* controllers()
{
    static Qorv::Controls::Controller saControllers[ProtoControls::kMaxControllers];
    return saControllers;
}

} // namespace

void ProtoControls::Init(int players)
{
    // Clamped to 0..kMaxLocalPlayers: 3 is stored as 2 and -1 as 0. The trace records the number
    // as passed, and all four controllers are bound whatever it is.
    siPlayers = players < 0 ? 0 : (players > kMaxLocalPlayers ? kMaxLocalPlayers : players);
    Qorv::CallTrace::Record("ProtoControls::Init", players);
    for (int i = 0; i < kMaxControllers; ++i)
    {
        controllers()[i].SetConfiguration(GameControls::kConfiguration);
        controllers()[i].SetConsoleController(i);
    }
}

Qorv::Controls::Controller* ProtoControls::GetController(int controller)
{
    return controller >= 0 && controller < kMaxControllers ? &controllers()[controller] : nullptr;
}

namespace {

bool validAction(int action)
{
    // Action numbers select a button of the controller, so both ends are checked before Value or
    // Button is called.
    return action >= 0 && action < Qorv::Controls::Controller::kButtonCount;
}

} // namespace

int ProtoControls::GetActionValue(int controller, int action)
{
    const Qorv::Controls::Controller* pad = GetController(controller);
    // The tests run left to right, so pad is not used until it is known to be non-null. A refused
    // query gives 0, the same as a released action.
    return pad && validAction(action) && NormalControlsActive() ? pad->Value(action) : 0;
}

bool ProtoControls::IsActionHeld(int controller, int action)
{
    return GetActionValue(controller, action) != 0;
}

bool ProtoControls::IsActionPressed(int controller, int action)
{
    const Qorv::Controls::Controller* pad = GetController(controller);
    if (!pad || !validAction(action) || !NormalControlsActive())
        return false;
    const Qorv::Controls::Controller::SButton& button = pad->Button(action);
    // True only when the value has just left 0: 0 then 80 is a press, 80 then 90 is not, and
    // neither is a swing from 80 to -80, since miPrevious is not 0.
    return button.miValue != 0 && button.miPrevious == 0;
}

void ProtoControls::Enable()
{
    Qorv::CallTrace::Record("ProtoControls::Enable");
}

void ProtoControls::PlayVibration(int controller, const CVibrationPattern*)
{
    Qorv::CallTrace::Record("ProtoControls::PlayVibration", controller);
}

void ProtoControls::StopVibration(int controller)
{
    Qorv::CallTrace::Record("ProtoControls::StopVibration", controller);
    // Any negative index stops every remote, and the return keeps it from the device lookup below.
    if (controller < 0)
    {
        Qorv::Controls::vibration_clear();
        return;
    }
    if (controller < kMaxControllers)
        if (Qorv::Controls::VibrationDevice* device = Qorv::Controls::vibration_get_device(controller))
            device->Clear();
}

void ProtoControls::PauseVibration()
{
    Qorv::CallTrace::Record("ProtoControls::PauseVibration");
}

void ProtoControls::ResumeContinuousVibration()
{
    Qorv::CallTrace::Record("ProtoControls::ResumeContinuousVibration");
}

int ProtoControls::GetControllerStatus(int controller)
{
    if (controller < 0 || controller >= kMaxControllers)
        return 0;
    const Qorv::Controls::ConsoleController* remote = Qorv::Controls::console_controls_request(controller);
    // 0 covers both an index out of range and a channel for which no remote was returned.
    return remote ? remote->Status() : 0;
}

void ProtoControls::DisconnectController(int controller)
{
    if (controller < 0 || controller >= kMaxControllers)
        return;
    Qorv::CallTrace::Record("ProtoControls::DisconnectController", controller);
    if (Qorv::Controls::ConsoleController* remote = Qorv::Controls::console_controls_request(controller))
        remote->Disconnect();
}

void ProtoControls::SetPointerWindowSize(int controller, int width, int height)
{
    if (controller < 0 || controller >= kMaxControllers)
        return;
    // Stored even if the channel has no pointer device, so GetPointerWindowSize gives back the
    // last size set.
    saiPointerWindow[controller][0] = width;
    saiPointerWindow[controller][1] = height;
    // The remote points into its player's view: positions count from the
    // view's corner, which the shell's zone managers add.
    if (Qorv::Controls::PointerDevice* pointer = Qorv::Controls::PointerDevice::GetDevice(controller))
        pointer->SetScreenParameters(0, 0, width, height);
}

bool ProtoControls::GetPointerWindowSize(int controller, int& width, int& height)
{
    // On false, width and height keep the caller's values.
    if (controller < 0 || controller >= kMaxControllers)
        return false;
    width = saiPointerWindow[controller][0];
    height = saiPointerWindow[controller][1];
    return true;
}

void ProtoControls::SetPointerOffscreenRatio(float x, float y)
{
    sfXPointerOffscreenRatio = x;
    sfYPointerOffscreenRatio = y;
}

void ProtoControls::Update()
{
    Qorv::CallTrace::Record("ProtoControls::Update");
    // Comes before the debug action's early return, which would otherwise skip the refresh on
    // every update without that action.
    for (int i = 0; i < kMaxControllers; ++i)
        controllers()[i].Update();
    if (!DebugControls::CheckAction(DebugControls::kActionNextButtonMap))
        return;
    const int count = GameControls::GetNumberOfButtonMaps();
    // With three maps, map 2 leads to (2 + 1) % 3 = 0. The test on count also keeps the remainder
    // from dividing by zero when there are no maps.
    if (count > 0)
        GameControls::SelectButtonMap((GameControls::GetSelectedButtonMap() + 1) % count);
}

bool ProtoControls::NormalControlsActive()
{
    return !DebugControls::InUse();
}
