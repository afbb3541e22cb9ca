// Host devices: keyboard and mouse are remote 0 with its stick unit; SDL game
// controllers fill remotes 1-3 (with a stick unit) and then pad ports 0-3, in
// the order they are connected. The key and button mapping is in README.md.
#include "platform/PlatformInput.h"
#include "platform/PlatformInputSdl.h"
#include "platform/input/InputBackends.h"

#include <SDL.h>

#include <mutex>

namespace Qorv {
namespace PlatformInput {
namespace {

// Slots 0-2 feed remotes 1-3 and slots 3-6 feed pads 0-3. That split at 3 is also written out in
// UpdateController, SetSlotConnected, HostBeginPoll and HostControlMotor, so a change here must
// reach them too.
constexpr int kControllerSlots = 7; // remotes 1-3, then pads 0-3
// Shake flips the sign of this, so two polls in a row differ by 5.0.
constexpr float kShakeG = 2.5f;

struct SKeyBinding
{
    SDL_Scancode meKey;
    uint32_t muButton;
};

// Two keys may share a button bit: the bits are ORed, so letting go of TAB while M is down keeps
// kRemoteMinus set. The stick, shake and tilt keys are not here; they are read straight from
// sKeys.
const SKeyBinding kKeyButtons[] = {
    {SDL_SCANCODE_LEFT, kRemoteLeft}, {SDL_SCANCODE_RIGHT, kRemoteRight}, {SDL_SCANCODE_DOWN, kRemoteDown},
    {SDL_SCANCODE_UP, kRemoteUp},     {SDL_SCANCODE_1, kRemote1},         {SDL_SCANCODE_2, kRemote2},
    {SDL_SCANCODE_RETURN, kRemoteA},  {SDL_SCANCODE_BACKSPACE, kRemoteB}, {SDL_SCANCODE_TAB, kRemoteMinus},
    {SDL_SCANCODE_M, kRemoteMinus},   {SDL_SCANCODE_ESCAPE, kRemotePlus}, {SDL_SCANCODE_P, kRemotePlus},
    {SDL_SCANCODE_HOME, kRemoteHome}, {SDL_SCANCODE_H, kRemoteHome},      {SDL_SCANCODE_LSHIFT, kUnitC},
    {SDL_SCANCODE_SPACE, kUnitZ},
};

// What the screen calls each remote button on either device: the mouse button
// bound to it (LMB, RMB: short enough for a split screen's prompts), else the
// first key bound above, or the controller's own label.
struct SButtonName
{
    uint32_t muButton;
    const char* mpKeyboard;
    const char* mpController;
};

const SButtonName kButtonNames[] = {
    {kRemoteLeft, "LEFT ARROW", "D-PAD LEFT"},
    {kRemoteRight, "RIGHT ARROW", "D-PAD RIGHT"},
    {kRemoteDown, "DOWN ARROW", "D-PAD DOWN"},
    {kRemoteUp, "UP ARROW", "D-PAD UP"},
    {kRemote1, "1", "X"},
    {kRemote2, "2", "Y"},
    {kRemoteA, "LMB", "A"},
    {kRemoteB, "RMB", "B"},
    {kRemoteMinus, "TAB", "BACK"},
    {kRemotePlus, "ESC", "START"},
    {kRemoteHome, "HOME", "GUIDE"},
    {kUnitC, "SHIFT", "LB"},
    {kUnitZ, "SPACE", "RB"},
};

// One row serves both roles of a controller, as a remote or as a pad. A 0 in muPad means the
// button does nothing on a pad.
struct SPadBinding
{
    SDL_GameControllerButton meButton;
    uint32_t muRemote;
    uint32_t muPad;
};

const SPadBinding kControllerButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kRemoteA, kPadA},
    {SDL_CONTROLLER_BUTTON_B, kRemoteB, kPadB},
    {SDL_CONTROLLER_BUTTON_X, kRemote1, kPadX},
    {SDL_CONTROLLER_BUTTON_Y, kRemote2, kPadY},
    {SDL_CONTROLLER_BUTTON_BACK, kRemoteMinus, 0},
    {SDL_CONTROLLER_BUTTON_START, kRemotePlus, kPadStart},
    {SDL_CONTROLLER_BUTTON_GUIDE, kRemoteHome, 0},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kRemoteLeft, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRemoteRight, kPadRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kRemoteUp, kPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kRemoteDown, kPadDown},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kUnitC, kPadZ},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kUnitZ, kPadZ},
};

// A null mpController marks a free slot. miId is SDL's instance id, which later events carry, not
// the device index used to open the controller.
struct SControllerSlot
{
    SDL_GameController* mpController = nullptr;
    SDL_JoystickID miId = -1;
};

SControllerSlot sSlots[kControllerSlots];
// Slots are written under this lock. Code that reads them without it has to run on the thread that
// opens and closes controllers.
std::mutex sSlotLock; // the rumble thread reaches the controllers through the slots
// Held state by scancode, kept up to date by key events, so that HostBeginPoll can ask for a key
// when no event has arrived.
bool sKeys[SDL_NUM_SCANCODES];
// Held mouse buttons, already turned into remote button bits.
uint32_t suMouseButtons = 0;

// The pointer is tested as well as the id, since a free slot holds -1, which is also SDL's id for
// a failure.
int SlotOf(SDL_JoystickID id)
{
    for (int i = 0; i < kControllerSlots; ++i)
        if (sSlots[i].mpController && sSlots[i].miId == id)
            return i;
    return -1;
}

// SDL sticks run from -32768 to 32767, so the low end comes out just past -1. Triggers run from 0
// to 1.
float Axis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    return float(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
}

bool Pressed(SDL_GameController* controller, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(controller, button) != 0;
}

// Rebuilds the buttons and stick from all held keys on each event, so a release cannot clear a bit
// that another key or the mouse still holds.
void UpdateKeyboardRemote()
{
    if (!Remote(0).mbConnected)
        SetRemoteConnected(0, true); // the keyboard comes back after a disconnect request
    SRemoteSample& live = Remote(0).mLive;
    uint32_t buttons = suMouseButtons;
    for (const SKeyBinding& binding : kKeyButtons)
        if (sKeys[binding.meKey])
            buttons |= binding.muButton;
    live.muButtons = buttons;
    // Opposite keys cancel: D alone gives 1, A alone gives -1, both give 1 - 1 = 0.
    live.mfStick[0] = float(sKeys[SDL_SCANCODE_D]) - float(sKeys[SDL_SCANCODE_A]);
    live.mfStick[1] = float(sKeys[SDL_SCANCODE_W]) - float(sKeys[SDL_SCANCODE_S]);
}

void UpdateControllerRemote(int channel, SDL_GameController* controller)
{
    SRemoteSample& live = Remote(channel).mLive;
    live.muButtons = 0;
    for (const SPadBinding& binding : kControllerButtons)
        if (Pressed(controller, binding.meButton))
            live.muButtons |= binding.muRemote;
    // The triggers double the shoulder buttons. Past 0.5 means a raw value of 16384 or more.
    if (Axis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.5f)
        live.muButtons |= kUnitC;
    if (Axis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f)
        live.muButtons |= kUnitZ;
    live.mfStick[0] = Axis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's y grows downwards and the stick's grows upwards, hence the minus. The pointer below
    // keeps SDL's direction, which matches MovePointer, where the top edge is -1.
    live.mfStick[1] = -Axis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    live.mfPointer[0] = Axis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    live.mfPointer[1] = Axis(controller, SDL_CONTROLLER_AXIS_RIGHTY);
}

// Clamps before the cast, because a float outside int8_t's range has no defined result. A negated
// raw -32768 gives about 127.004 and becomes 127; 0.5 gives 63.5 and is cut to 63.
int8_t PadUnits(float value)
{
    const float units = value * 127.0f;
    return int8_t(units < -128.0f ? -128.0f : (units > 127.0f ? 127.0f : units));
}

// Same table as the remotes but with the pad column, and the triggers become kPadL and kPadR
// instead of doubling the shoulders.
void UpdateControllerPad(int port, SDL_GameController* controller)
{
    SPadStatus& live = Pad(port).mLive;
    uint32_t buttons = 0;
    for (const SPadBinding& binding : kControllerButtons)
        if (Pressed(controller, binding.meButton))
            buttons |= binding.muPad;
    if (Axis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.5f)
        buttons |= kPadL;
    if (Axis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f)
        buttons |= kPadR;
    live.muButtons = uint16_t(buttons);
    live.miStickX = PadUnits(Axis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    live.miStickY = PadUnits(-Axis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    live.miSubStickX = PadUnits(Axis(controller, SDL_CONTROLLER_AXIS_RIGHTX));
    // Both pad sticks count up as positive, so this y is negated too, unlike the remote's pointer.
    live.miSubStickY = PadUnits(-Axis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
}

// Slot 0 goes to remote 1 and slot 4 to pad 1. An empty slot is left alone.
void UpdateController(int slot)
{
    SDL_GameController* controller = sSlots[slot].mpController;
    if (!controller)
        return;
    if (slot < 3)
        UpdateControllerRemote(slot + 1, controller);
    else
        UpdateControllerPad(slot - 3, controller);
}

// Starts the device from a blank sample on connect and disconnect alike, so no button stays held
// from before. HostReset also uses it to blank controllers that stay connected.
void SetSlotConnected(int slot, bool connected)
{
    if (slot < 3)
    {
        SRemoteSample& live = Remote(slot + 1).mLive;
        live = SRemoteSample();
        live.miDeviceType = kDeviceStickUnit;
        // The right stick steers this pointer and has no window to leave, so it is marked valid
        // from the start, with the value MovePointer uses inside the window.
        live.miPointerValid = 2;
        SetRemoteConnected(slot + 1, connected);
    }
    else
    {
        Pad(slot - 3).mLive = SPadStatus();
        Pad(slot - 3).mbConnected = connected;
    }
}

void OpenController(int deviceIndex)
{
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    // Opening takes a device index, but button, axis and removal events name the instance id, so
    // that is what the slot keeps.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL counts opens of the same controller, so this close only undoes the open above and the
    // slot's own handle stays good.
    if (SlotOf(id) >= 0)
    {
        SDL_GameControllerClose(controller);
        return;
    }
    std::lock_guard<std::mutex> lock(sSlotLock);
    // The lowest free slot wins. If remote 2's controller is unplugged, the next one connected
    // becomes remote 2 even when later slots are in use.
    for (int i = 0; i < kControllerSlots; ++i)
    {
        if (!sSlots[i].mpController)
        {
            sSlots[i] = {controller, id};
            SetSlotConnected(i, true);
            return;
        }
    }
    SDL_GameControllerClose(controller); // every slot is taken
}

void CloseController(SDL_JoystickID id)
{
    const int slot = SlotOf(id);
    if (slot < 0)
        return;
    // Held until the slot is cleared, so that HostControlMotor cannot pick up a controller that
    // has just been closed.
    std::lock_guard<std::mutex> lock(sSlotLock);
    SDL_GameControllerClose(sSlots[slot].mpController);
    sSlots[slot] = SControllerSlot();
    SetSlotConnected(slot, false);
}

// Turns a window position into -1..1 on both axes, with -1 at the left and top edges.
void MovePointer(int windowId, int x, int y)
{
    int width = 0, height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(Uint32(windowId)))
        SDL_GetWindowSize(window, &width, &height);
    // An unknown window or one without area leaves the sample as it was and avoids a division by
    // zero.
    if (width <= 0 || height <= 0)
        return;
    // Called before the new position is written, while the live sample still holds the old one.
    AddRemoteSample(0);
    SRemoteSample& live = Remote(0).mLive;
    // In a window 1280 wide, x = 320 gives 0.25 * 2 - 1 = -0.5.
    live.mfPointer[0] = float(x) / float(width) * 2.0f - 1.0f;
    live.mfPointer[1] = float(y) / float(height) * 2.0f - 1.0f;
    const bool inside = x >= 0 && y >= 0 && x < width && y < height;
    live.miPointerValid = inside ? 2 : 0;
}

// Other mouse buttons give 0, which changes nothing when the caller sets or clears the bits.
uint32_t MouseButton(uint8_t button)
{
    if (button == SDL_BUTTON_LEFT)
        return kRemoteA;
    if (button == SDL_BUTTON_RIGHT)
        return kRemoteB;
    return 0;
}

int32_t BatteryOf(SDL_GameController* controller)
{
    switch (SDL_JoystickCurrentPowerLevel(SDL_GameControllerGetJoystick(controller)))
    {
        case SDL_JOYSTICK_POWER_EMPTY:
            return 0;
        case SDL_JOYSTICK_POWER_LOW:
            return 1;
        case SDL_JOYSTICK_POWER_MEDIUM:
            return 2;
        // Covers full, wired and unknown levels, so a controller that reports no charge reads as
        // 4.
        default:
            return 4;
    }
}

// Alternates by the frame's lowest bit: frame 6 gives -2.5 and frame 7 gives 2.5. The frame number
// must change parity between polls, or the value stands still. Releasing writes 0.
void Shake(float accel[3], bool held, uint32_t frame)
{
    accel[1] = held ? ((frame & 1) ? kShakeG : -kShakeG) : 0.0f;
}

// Held keys or buttons tip the remote fully forward (z -1, the saucer's
// climb) or back (z +1); neither or both hold it level.
void Tilt(float accel[3], bool forward, bool back)
{
    // Touches only z while Shake touches only y, so both can act on the same array.
    accel[2] = forward == back ? 0.0f : (forward ? -1.0f : 1.0f);
}

} // namespace

// Matches a single button exactly; a mask of several buttons finds no row and gives null. A device
// other than kHostController gets the keyboard and mouse name.
const char* HostButtonName(uint32_t button, EHostDevice device)
{
    for (const SButtonName& name : kButtonNames)
        if (name.muButton == button)
            return device == kHostController ? name.mpController : name.mpKeyboard;
    return nullptr;
}

void HandleSdlEvent(const SDL_Event& event)
{
    if (GetBackend() != kBackendHost)
        return;
    // A press tells which device the player holds; a controller's stick counts
    // once pushed well past its rest, a mouse's drift not at all.
    if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN)
        SetLastHostDevice(kHostKeyboardMouse);
    else if (event.type == SDL_CONTROLLERBUTTONDOWN ||
             (event.type == SDL_CONTROLLERAXISMOTION && (event.caxis.value > 16000 || event.caxis.value < -16000)))
        SetLastHostDevice(kHostController);
    switch (event.type)
    {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Keeps the scancode within the array. Key repeats arrive as further key-downs and
            // just set true again.
            if (event.key.keysym.scancode < SDL_NUM_SCANCODES)
                sKeys[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
            UpdateKeyboardRemote();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.type == SDL_MOUSEBUTTONDOWN)
                suMouseButtons |= MouseButton(event.button.button);
            else
                suMouseButtons &= ~MouseButton(event.button.button);
            UpdateKeyboardRemote();
            break;
        case SDL_MOUSEMOTION:
            MovePointer(int(event.motion.windowID), event.motion.x, event.motion.y);
            break;
        case SDL_WINDOWEVENT:
            // No motion is reported once the mouse is outside, so the pointer is dropped here; the
            // next motion inside makes it valid again.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                Remote(0).mLive.miPointerValid = 0;
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
        {
            // Axis events are read through cbutton as well: SDL lays out both event structs with
            // which in the same place.
            const int slot = SlotOf(event.cbutton.which);
            // A controller that found no free slot has no entry and is ignored.
            if (slot >= 0)
                UpdateController(slot);
            break;
        }
        default:
            break;
    }
}

// Forgets held input but keeps the controllers open and in their slots, so players do not change
// places.
void HostReset()
{
    for (bool& key : sKeys)
        key = false;
    suMouseButtons = 0;
    for (int i = 0; i < kControllerSlots; ++i)
        if (sSlots[i].mpController)
            SetSlotConnected(i, true);
}

// Fills in what events cannot: a shake must change at each poll while its key is simply held, and
// battery levels are read afresh. Pads have neither, so the loop ends after the three remote
// slots.
void HostBeginPoll(uint32_t frame)
{
    Shake(Remote(0).mLive.mfAccel, sKeys[SDL_SCANCODE_R], frame);
    Shake(Remote(0).mLive.mfUnitAccel, sKeys[SDL_SCANCODE_F], frame);
    Tilt(Remote(0).mLive.mfAccel, sKeys[SDL_SCANCODE_Q], sKeys[SDL_SCANCODE_E]);
    for (int slot = 0; slot < 3; ++slot)
    {
        SDL_GameController* controller = sSlots[slot].mpController;
        if (!controller)
            continue;
        SRemoteDevice& remote = Remote(slot + 1);
        Shake(remote.mLive.mfAccel, Pressed(controller, SDL_CONTROLLER_BUTTON_RIGHTSTICK), frame);
        Shake(remote.mLive.mfUnitAccel, Pressed(controller, SDL_CONTROLLER_BUTTON_LEFTSTICK), frame);
        Tilt(remote.mLive.mfAccel, Pressed(controller, SDL_CONTROLLER_BUTTON_PADDLE1),
             Pressed(controller, SDL_CONTROLLER_BUTTON_PADDLE2));
        remote.miBattery = BatteryOf(controller);
    }
}

// May run on the rumble thread, so the lock is held through the SDL call to keep the controller
// open. The motor stops by itself after 60000 ms unless it is asked for again; off sends zero
// strength.
void HostControlMotor(int channel, bool on)
{
    if (channel < 1 || channel > 3)
        return; // the keyboard has no motor
    std::lock_guard<std::mutex> lock(sSlotLock);
    if (SDL_GameController* controller = sSlots[channel - 1].mpController)
        SDL_GameControllerRumble(controller, on ? 0xC000 : 0, on ? 0xC000 : 0, on ? 60000 : 0);
}

} // namespace PlatformInput
} // namespace Qorv
