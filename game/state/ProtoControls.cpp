/*
 * Turns controller state into the game's actions, shaped analogue values and pointer positions,
 * and sends rumble back to the players. Update refreshes the controllers and gesture devices, and
 * the action checks then read button values, edges and hold times from them. Several switches gate
 * the answers: the enabled flag, the design controls and whether the debug controls are in use.
 * Rumble goes through one output per local player, and the sequence stored beside it is what the
 * finish and resume calls play from later.
 */
#include "game/state/ProtoControls.h"

#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/Controller.h"
#include "engine/input/DebugControls.h"
#include "engine/input/PointerDevice.h"
#include "engine/input/VibrationDevice.h"
#include "game/state/GameControls.h"
#include "game/state/CVibration.h"
#include "game/state/GestureDevice.h"
#include "game/state/QexIni.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Qorv::Controls::ADSR;
using Qorv::Controls::Controller;
using Qorv::Controls::VibrationDevice;

int ProtoControls::siPlayers = 0;
// The view sizes as callers gave them, without the offscreen margins; 640 by 480 holds until
// SetPointerWindowSize is called for that controller.
int ProtoControls::saiPointerWindow[kMaxControllers][2] = {{640, 480}, {640, 480}, {640, 480}, {640, 480}};
float ProtoControls::sfXPointerOffscreenRatio = 0.0f;
float ProtoControls::sfYPointerOffscreenRatio = 0.0f;

namespace {

// Logical inputs of the controllers (engine inputs, then the button map's).
enum EInput : int
{
    kAccept = 0,
    kCancel = 1,
    kLeft = 8,
    kRight = 9,
    kUp = 10,
    kDown = 11,
    kAccelX = 17,
    kAccelY = 18,
    kAccelZ = 19,
    kMoveX = 27,
    kMoveY = 28,
    kRotateCamera = 30,
    kCenterCamera = 31,
    kJump = 32,
    kWeaponSelect = 33,
    kCycleWeaponPlus = 34,
    kCycleWeaponPlusAlt = 35,
    kCycleWeaponMinus = 36,
    kAttack = 37,
    kPKTarget = 38,
    kPKHypnotize = 45,
    kPKExtract = 46,
    kPKBodySnatch = 47,
    kPKTransmorgify = 48,
    kPKSlam = 50,
    kBrainBattleShoot = 52,
    kPKCancel = 53,
    kCycleTargetLeft = 54,
    kCycleTargetRight = 55,
    kPKCameraLock = 56,
    kGorboHop = 57,
    kGorboWeaponSelect = 58,
    kGorboCyclePlus = 59,
    kGorboCyclePlusAlt = 60,
    kGorboCycleMinus = 61,
    kGorboAttack = 62,
    kGorboGrab1 = 63,
    kGorboGrab2 = 64,
    kEnterGorbo = 65,
    kExitGorbo = 66,
    kSaucerAttack = 71,
    kSaucerRaySelect = 72,
    kSaucerPickup = 73,
    kSaucerAbductAI = 74,
    kSaucerDrain = 75,
    kSaucerDrop = 76,
    kSaucerCloak = 77,
    kEnterSaucer = 80,
    kExitSaucer = 81,
    kSkipSaucerEntry = 82,
    kStarmap = 83,
    kPromptSelect = 84,
};

// Camera input from -0.7 to 0.7 counts as zero; CameraLeftRight stretches what lies beyond it back
// to the full range.
constexpr float kCameraDeadBand = 0.7f;
constexpr float kShakeThreshold = 1.5f; // g: above it the remote is being shaken

Controller* controllers()
{
    // A function-local static is built on first use, so callers don't depend on the order in which
    // globals are initialised. There is no bounds check here; the index must be tested before it
    // is used.
    static Controller saControllers[ProtoControls::kMaxControllers];
    return saControllers;
}

GestureDevice* gestures()
{
    static GestureDevice saGestures[ProtoControls::kMaxLocalPlayers];
    return saGestures;
}

// The default output: the vibration device of the player's controller.
class CDeviceRumbleOutput : public CRumbleOutput
{
public:
    explicit CDeviceRumbleOutput(int player) : miPlayer(player) {}
    // The device is looked up again on each call and may be null. A missing device reports status
    // 0 and priority 0, and the playing calls below then do nothing.
    int GetStatus() const override { return device() ? device()->GetStatus() : 0; }
    unsigned GetPriority() const override { return device() ? device()->GetPriority() : 0; }
    void Vibrate(float level, unsigned priority) override
    {
        if (VibrationDevice* d = device())
            d->Vibrate(0, level, priority);
    }
    void OneShot(float level, const ADSR& envelope, unsigned priority) override
    {
        if (VibrationDevice* d = device())
            d->OneShot(1, level, envelope, priority);
    }
    void ADSRSequence(const Entry* entries) override
    {
        if (VibrationDevice* d = device())
            d->ADSRSequence(entries);
    }
    void Clear() override
    {
        if (VibrationDevice* d = device())
            d->Clear();
    }
    void Enable(bool on) override
    {
        if (VibrationDevice* d = device())
            d->Enable(on);
    }

private:
    VibrationDevice* device() const { return controllers()[miPlayer].Vib(); }
    int miPlayer;
};

// Rumble kept per local player. The sequence must outlive the call that started it, because
// finishing and resuming replay parts of it.
struct SRumbleState
{
    CRumbleOutput::Entry maSequence[ProtoControls::kSequenceEntries];
    // Index in maSequence where ResumeContinuousVibration restarts. It may point past the stored
    // entries, which means there is nothing to resume; zeroSequence does not reset it.
    int miResumePoint;
    // Null selects the controller's own device. The pointer is not owned and is never deleted
    // here.
    CRumbleOutput* mpOutput;
};

SRumbleState* rumble()
{
    static SRumbleState saRumble[ProtoControls::kMaxLocalPlayers] = {};
    return saRumble;
}

CRumbleOutput* output(int player)
{
    static CDeviceRumbleOutput saDevices[ProtoControls::kMaxLocalPlayers] = {CDeviceRumbleOutput(0),
                                                                             CDeviceRumbleOutput(1)};
    // An output set through SetRumbleOutput takes precedence over the device. The player index is
    // used unchecked, so callers test it first.
    CRumbleOutput* test = rumble()[player].mpOutput;
    return test ? test : &saDevices[player];
}

void zeroSequence(int player)
{
    // A repeat count of 0 marks an entry as empty, which is what the finish and resume calls test.
    // The resume point and the chosen output are left alone.
    for (CRumbleOutput::Entry& entry : rumble()[player].maSequence)
        entry = CRumbleOutput::Entry{0, 0, 0, 0.0f, ADSR(), 0.0f};
}

// Players the call reaches: the one given, or every player for a negative index.
template <class F>
void forPlayers(int player, F f)
{
    if (player < 0)
    {
        for (int i = 0; i < ProtoControls::kMaxLocalPlayers; ++i)
            f(i);
    }
    else if (player < ProtoControls::kMaxLocalPlayers)
    {
        f(player);
    }
}

// asin of a clamped value, then the dead zone d and sensitivity s on either
// side: 0 inside, up to 1 at a quarter turn past it.
float shapeTilt(float t, float d, float s)
{
    // With d = 0.2 and s = 1, a tilt of 0.9 gives 0.7 / 1.371, about 0.51, and -0.9 gives -0.51.
    // With s = 2 the same tilt reaches 1.02 and is capped at 1. The dead zone must stay below a
    // quarter turn or the divisor is zero or negative.
    if (t < -d)
        return -std::min(((-t) - d) / (Qorv::kHalfPi - d) * s, 1.0f);
    if (t > d)
        return std::min((t - d) / (Qorv::kHalfPi - d) * s, 1.0f);
    return 0.0f;
}

// Level data gives priorities as signed numbers; a negative one counts as the
// most important rather than wrapping to the least.
unsigned priorityOf(int32_t priority)
{
    return priority < 0 ? 0u : static_cast<unsigned>(priority);
}

float clampUnit(float v)
{
    // Keeps the value inside the domain of asin, which returns NaN beyond 1. Inputs are divided by
    // 127, so a raw value of 130 would otherwise arrive as about 1.02.
    return std::max(-1.0f, std::min(1.0f, v));
}

} // namespace

void ProtoControls::Init(int players)
{
    // The count is clamped, so -1 becomes 0 and a number above kMaxLocalPlayers becomes that
    // maximum. The loops below still set up the full controller and player arrays, whatever the
    // count.
    siPlayers = players < 0 ? 0 : (players > kMaxLocalPlayers ? kMaxLocalPlayers : players);
    Qorv::CallTrace::Record("ProtoControls::Init", players);
    unsigned int width = 0;
    unsigned int height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    for (int i = 0; i < kMaxControllers; ++i)
    {
        controllers()[i].SetConfiguration(GameControls::kConfiguration);
        controllers()[i].SetConsoleController(i);
        // Pointers start with the whole frame buffer as their area; SetPointerWindowSize later
        // replaces it with a player's view. A controller without a pointer device is skipped.
        if (Qorv::Controls::PointerDevice* pointer = Qorv::Controls::PointerDevice::GetDevice(i))
            pointer->SetScreenParameters(0, 0, static_cast<int>(width), static_cast<int>(height));
    }
    for (int i = 0; i < kMaxLocalPlayers; ++i)
    {
        // Brings the output in line with the stored vibration setting as it stands now. Later
        // changes go through EnableVibration, which updates the setting and the outputs together.
        output(i)->Enable(VibrationIsEnabled());
        gestures()[i].Init(i, kGestureSamples);
    }
}

Controller* ProtoControls::GetController(int controller)
{
    // Returns null for an index out of range, and the callers in this file test for that instead
    // of repeating the bounds check.
    return controller >= 0 && controller < kMaxControllers ? &controllers()[controller] : nullptr;
}

GestureDevice* ProtoControls::GetGestureDevice(int player)
{
    return _validPlayer(player) ? &gestures()[player] : nullptr;
}

namespace {

bool validInput(int action)
{
    // The action numbers in the three functions below are used directly as controller input
    // indices, not as ACTION_ values, so they are checked against the button count.
    return action >= 0 && action < Controller::kButtonCount;
}

} // namespace

int ProtoControls::GetActionValue(int controller, int action)
{
    const Controller* pad = GetController(controller);
    // Yields 0 for a bad index and while the debug controls are in use. The enabled flag isn't
    // consulted, so Disable does not silence this call or the two that follow it.
    return pad && validInput(action) && NormalControlsActive() ? pad->Value(action) : 0;
}

bool ProtoControls::IsActionHeld(int controller, int action)
{
    return GetActionValue(controller, action) != 0;
}

bool ProtoControls::IsActionPressed(int controller, int action)
{
    const Controller* pad = GetController(controller);
    if (!pad || !validInput(action) || !NormalControlsActive())
        return false;
    const Controller::SButton& button = pad->Button(action);
    // True on the change from zero to non-zero: values 0 then 1 count as a press, while 1 then 1
    // is a hold.
    return button.miValue != 0 && button.miPrevious == 0;
}

void ProtoControls::Enable()
{
    Qorv::CallTrace::Record("ProtoControls::Enable");
    sbEnabled = true;
}

void ProtoControls::Disable()
{
    Qorv::CallTrace::Record("ProtoControls::Disable");
    // This stops CheckAction, GetAnalogValue and the camera actions. CheckActionAlways still
    // answers the actions handled by CheckUtilityControls.
    sbEnabled = false;
}

// --- Action checks ---

bool ProtoControls::_pressed(int player, int input)
{
    // Like the other underscore helpers here, this indexes the controllers without a check, so the
    // player must be validated by the caller.
    const Controller::SButton& b = controllers()[player].Button(input);
    return b.miValue != 0 && b.miPrevious == 0;
}

bool ProtoControls::_released(int player, int input)
{
    const Controller::SButton& b = controllers()[player].Button(input);
    return b.miValue == 0 && b.miPrevious != 0;
}

bool ProtoControls::_held(int player, int input)
{
    return controllers()[player].Button(input).miValue != 0;
}

void ProtoControls::GetGorboGrabButtons(int player, bool& first, bool& second)
{
    // Both results are cleared first, so a bad index reports two released buttons instead of
    // leaving the caller's variables unset. The limit is the number of controllers, not of local
    // players.
    first = second = false;
    if (player < 0 || player >= kMaxControllers)
        return;
    first = _held(player, kGorboGrab1);
    second = _held(player, kGorboGrab2);
}

bool ProtoControls::_heldFor(int player, int input, float seconds)
{
    const Controller& pad = controllers()[player];
    const Controller::SButton& b = pad.Button(input);
    // The hold must last longer than the given time, not just reach it: with an edge at 10.0 and a
    // limit of 0.5, time 10.5 is still false. Both times come from the same controller, so they
    // can be subtracted.
    return b.miValue != 0 && pad.Time() - b.mfEdgeTime > seconds;
}

bool ProtoControls::_swing(int player)
{
    return gestures()[player].Detected(GestureDevice::kSwingInProgress);
}

float ProtoControls::_input(int player, int input)
{
    // Scales raw values so that 127 becomes 1.0 and 64 becomes about 0.50. The result is not
    // clamped; code that needs a bounded value does that itself.
    return static_cast<float>(controllers()[player].Value(input)) / 127.0f;
}

bool ProtoControls::CheckAction(int player, int action)
{
    return sbEnabled && CheckActionAlways(player, action);
}

bool ProtoControls::CheckActionAlways(int player, int action)
{
    if (action == ACTION_NONE || !suDesignControls || !NormalControlsActive() || !_validPlayer(player))
        return false;
    // Utility actions are tried before the enabled flag is tested, which is what lets them through
    // after Disable. Moving the flag test above this call would make CheckActionAlways behave like
    // CheckAction.
    if (CheckUtilityControls(player, action))
        return true;
    if (!sbEnabled)
        return false;
    switch (action)
    {
        case ACTION_CAMERA_RIGHT:
            // Left and right take the sign of the shaped camera value, so neither is true inside
            // the dead band.
            return CameraLeftRight(player) > 0.0f;
        case ACTION_CAMERA_LEFT:
            return CameraLeftRight(player) < 0.0f;
        case ACTION_CAMERA_CENTER:
            return _held(player, kCenterCamera);
        default:
            return false;
    }
}

bool ProtoControls::CheckUtilityControls(int player, int action)
{
    // The player is tested here again because this function can also be called on its own. Called
    // that way it skips the enabled, design and debug control tests that CheckActionAlways makes.
    if (!_validPlayer(player))
        return false;
    const int p = player;
    switch (action)
    {
        case ACTION_JUMP:
            return _pressed(p, kJump);
        case ACTION_JUMP_HELD:
            return _held(p, kJump);
        case ACTION_PK_HYPNOTISE:
            return _pressed(p, kPKHypnotize);
        case ACTION_PK_HYPNOTISE_HELD:
            return _held(p, kPKHypnotize);
        case ACTION_PK_SNATCH:
            return _pressed(p, kPKBodySnatch);
        case ACTION_PK_SNATCH_HELD:
            return _held(p, kPKBodySnatch);
        case ACTION_PK_EXTRACT:
            return _pressed(p, kPKExtract);
        case ACTION_PK_EXTRACT_HELD:
            return _held(p, kPKExtract);
        case ACTION_PK_TRANSMOGRIFY:
            return _pressed(p, kPKTransmorgify);
        case ACTION_BRAIN_BATTLE_SHOOT:
            return _pressed(p, kBrainBattleShoot);
        case ACTION_PK_CANCEL:
            return _pressed(p, kPKCancel);
        case ACTION_PK_TARGET:
            return _pressed(p, kPKTarget);
        case ACTION_PK_TARGET_HELD:
            return _held(p, kPKTarget);
        case ACTION_PK_TARGET_RELEASED:
            return _released(p, kPKTarget);
        case ACTION_PK_CYCLE_LEFT:
            return _pressed(p, kCycleTargetLeft);
        case ACTION_PK_CYCLE_RIGHT:
            return _pressed(p, kCycleTargetRight);
        case ACTION_PK_CYCLE_HELD:
            return _held(p, kCycleTargetLeft) || _held(p, kCycleTargetRight);
        case ACTION_PK_GRAB:
            // The grab needs both buttons but accepts either order: whichever goes down second
            // supplies the press while the other is held. Once both stay down this is false again
            // and ACTION_PK_GRAB_HELD takes over.
            return (_held(p, kPKTarget) && _pressed(p, kAttack)) || (_pressed(p, kPKTarget) && _held(p, kAttack));
        case ACTION_PK_GRAB_HELD:
            return _held(p, kPKTarget) && _held(p, kAttack);
        case ACTION_PK_SWING:
            return _swing(p);
        case ACTION_PK_LET_GO:
            // This is a state, not an edge: it is true whenever both buttons are up, including
            // when no grab took place. Releasing just one of them is not enough.
            return !_held(p, kAttack) && !_held(p, kPKTarget);
        case ACTION_PK_SLAM:
            return _pressed(p, kPKSlam);
        case ACTION_PK_CAMERA_LOCK:
            return _held(p, kPKCameraLock);
        case ACTION_FIRE_HELD:
            // Holding the target button as well turns the attack button into a grab, so held fire
            // is suppressed then. ACTION_FIRE has no such test and answers the initial press
            // regardless.
            return _heldFor(p, kAttack, kFireHoldTime) && !_held(p, kPKTarget);
        case ACTION_FIRE:
            return _pressed(p, kAttack);
        case ACTION_GORBO_HOP:
            return _pressed(p, kGorboHop);
        case ACTION_GORBO_WEAPON_SELECT:
            return _heldFor(p, kGorboWeaponSelect, kSelectHoldTime);
        case ACTION_GORBO_WEAPON_NEXT:
            // Cycling answers on release, and either of the two inputs will do. The select action
            // above uses its own input and needs it held past kSelectHoldTime.
            return _released(p, kGorboCyclePlus) || _released(p, kGorboCyclePlusAlt);
        case ACTION_GORBO_WEAPON_PREV:
            return _released(p, kGorboCycleMinus);
        case ACTION_GORBO_ATTACK:
            // Attack is blocked while the first grab button is down; the second grab button has no
            // effect on it.
            return _pressed(p, kGorboAttack) && !_held(p, kGorboGrab1);
        case ACTION_GORBO_ATTACK_HELD:
            return _held(p, kGorboAttack) && !_held(p, kGorboGrab1);
        case ACTION_GORBO_GRAB:
            return (_held(p, kGorboGrab1) && _pressed(p, kGorboGrab2)) ||
                   (_pressed(p, kGorboGrab1) && _held(p, kGorboGrab2));
        case ACTION_GORBO_MELEE_SWING:
            // The swing actions all read the same gesture, so one swing answers each of them. The
            // caller decides which applies by asking for the one that fits its state.
            return _swing(p);
        case ACTION_GORBO_ATTACK_SWING:
            return _swing(p);
        case ACTION_GORBO_NO_GRAB:
            return !_held(p, kGorboGrab1) && !_held(p, kGorboGrab2);
        case ACTION_WEAPON_NEXT:
            return _released(p, kCycleWeaponPlus) || _released(p, kCycleWeaponPlusAlt);
        case ACTION_WEAPON_PREV:
            return _released(p, kCycleWeaponMinus);
        case ACTION_WEAPON_SELECT:
            return _heldFor(p, kWeaponSelect, kSelectHoldTime);
        case ACTION_BODY_SNATCH:
            return _pressed(p, kPKBodySnatch);
        case ACTION_ENTER_SAUCER:
            return _pressed(p, kEnterSaucer);
        case ACTION_ENTER_SAUCER_HELD:
            return _held(p, kEnterSaucer);
        case ACTION_EXIT_SAUCER:
            return _pressed(p, kExitSaucer);
        case ACTION_SKIP_SAUCER_SEQUENCE:
            return _pressed(p, kSkipSaucerEntry);
        case ACTION_SAUCER_FIRE_RELEASED:
            return _released(p, kSaucerAttack);
        case ACTION_SAUCER_FIRE_HELD:
            return _held(p, kSaucerAttack);
        case ACTION_ABDUCTION_RAY_SELECT:
            return _held(p, kSaucerRaySelect);
        case ACTION_ABDUCT_PICKUP:
            return _released(p, kSaucerPickup);
        case ACTION_ABDUCT_AI:
            return _released(p, kSaucerAbductAI);
        case ACTION_ABDUCT_DRAIN_HELD:
            return _held(p, kSaucerDrain);
        case ACTION_ABDUCT_DRAIN_RELEASED:
            return _released(p, kSaucerDrain);
        case ACTION_ABDUCT_DROP:
            return _released(p, kSaucerDrop);
        case ACTION_SAUCER_CLOAK:
            return _pressed(p, kSaucerCloak);
        case ACTION_SAUCER_UP:
            // Up and down are the signs of one shaped tilt, so they can't both be true for the
            // same input, and both are false inside the dead zones.
            return UFOMovementUpDown(p) > 0.0f;
        case ACTION_SAUCER_DOWN:
            return UFOMovementUpDown(p) < 0.0f;
        case ACTION_SAUCER_TURN_PLUS:
            return UFOTurnLeftRight(p) > 0.0f;
        case ACTION_SAUCER_TURN_MINUS:
            return UFOTurnLeftRight(p) < 0.0f;
        case ACTION_STARMAP:
            return _pressed(p, kStarmap);
        case ACTION_ENTER_GORBO:
            return _pressed(p, kEnterGorbo);
        case ACTION_EXIT_GORBO:
            return _pressed(p, kExitGorbo);
        case ACTION_SKIP:
            // Skip shares its input with ACTION_MENU_CANCEL, so one press satisfies both checks.
            return _pressed(p, kCancel);
        case ACTION_MENU_UP:
            return _pressed(p, kUp);
        case ACTION_MENU_DOWN:
            return _pressed(p, kDown);
        case ACTION_MENU_LEFT:
            return _pressed(p, kLeft);
        case ACTION_MENU_RIGHT:
            return _pressed(p, kRight);
        case ACTION_MENU_ACCEPT:
            return _pressed(p, kAccept);
        case ACTION_MENU_CANCEL:
            return _pressed(p, kCancel);
        case ACTION_PROMPT_SELECT:
            return _pressed(p, kPromptSelect);
        default:
            return false; // 2-5 and anything outside the table
    }
}

void ProtoControls::ResetControllerContext(int player)
{
    if (Controller* pad = GetController(player))
        pad->ResetButtonStates();
}

float ProtoControls::GetAnalogValue(int player, unsigned axis)
{
    if (!_validPlayer(player) || !sbEnabled || !suDesignControls)
        return 0.0f;
    // Axis 1 reads the vertical input, and any other number reads the horizontal one. The value is
    // scaled but has no dead zone applied.
    return _input(player, axis == 1 ? kMoveY : kMoveX);
}

float ProtoControls::GetNoInputTime(int player)
{
    const Controller* pad = GetController(player);
    // Time since the controller's last recorded activity, on that controller's own clock. A bad
    // index gives 0, the same answer as activity this moment.
    return pad ? pad->Time() - pad->ActivityTime() : 0.0f;
}

// --- Pointer ---

bool ProtoControls::GetPointerValue(int player, int* x, int* y)
{
    const Controller* pad = _validPlayer(player) ? GetController(player) : nullptr;
    const Qorv::Controls::PointerDevice* pointer = pad ? pad->Pointer() : nullptr;
    // On failure x and y keep whatever the caller had in them, so the result must be checked.
    // Either pointer may be null when just one coordinate is wanted.
    if (!pointer || pointer->GetState() != Qorv::Controls::PointerDevice::kEnabled)
        return false;
    int px = 0;
    int py = 0;
    pointer->GetPosition(&px, &py);
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

void ProtoControls::LosePointer(int player)
{
    // The lost flag is kept apart from the device state. GetPointerValue doesn't look at it, so
    // callers that care must ask PointerIsLost as well.
    if (_validPlayer(player))
        sabPointerLost[player] = true;
}

void ProtoControls::RecoverPointer(int player)
{
    if (_validPlayer(player))
        sabPointerLost[player] = false;
}

bool ProtoControls::PointerIsLost(int player)
{
    return _validPlayer(player) && sabPointerLost[player];
}

void ProtoControls::SetPointerWindowSize(int controller, int width, int height)
{
    if (controller < 0 || controller >= kMaxControllers)
        return;
    saiPointerWindow[controller][0] = width;
    saiPointerWindow[controller][1] = height;
    // The remote points into its player's view: positions count from the
    // view's corner, which the shell's zone managers add. The margins let the
    // pointer leave the view by the ratios on each side.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float rx = sfXPointerOffscreenRatio;
    const float ry = sfYPointerOffscreenRatio;
    // For a 640 by 480 view and ratios of 0.25, the area starts at -160, -120 and measures 960 by
    // 720. The factor of 2 covers the margin on both sides.
    if (Qorv::Controls::PointerDevice* pointer = Qorv::Controls::PointerDevice::GetDevice(controller))
        pointer->SetScreenParameters(static_cast<int>(-w * rx), static_cast<int>(-h * ry),
                                     static_cast<int>(w * (1.0f + 2.0f * rx)),
                                     static_cast<int>(h * (1.0f + 2.0f * ry)));
}

bool ProtoControls::GetPointerWindowSize(int controller, int& width, int& height)
{
    if (controller < 0 || controller >= kMaxControllers)
        return false;
    // Returns the size as it was set, without margins. For a bad index the references are left
    // unchanged.
    width = saiPointerWindow[controller][0];
    height = saiPointerWindow[controller][1];
    return true;
}

void ProtoControls::SetPointerOffscreenRatio(float x, float y)
{
    // The ratios are read when SetPointerWindowSize runs, so they must be set before it. Changing
    // them later does not move an area already given to a device.
    sfXPointerOffscreenRatio = x;
    sfYPointerOffscreenRatio = y;
}

// --- Analogue shaping ---

float ProtoControls::CameraLeftRight(int player)
{
    if (!_validPlayer(player))
        return 0.0f;
    const float v = _input(player, kRotateCamera);
    // Subtracting the dead band and dividing by what remains makes the output start from 0 at the
    // edge instead of jumping to 0.7. An input of 0.85 gives 0.15 / 0.3 = 0.5.
    if (v < -kCameraDeadBand)
        return std::max((v + kCameraDeadBand) / (1.0f - kCameraDeadBand), -1.0f);
    if (v > kCameraDeadBand)
        return std::min((v - kCameraDeadBand) / (1.0f - kCameraDeadBand), 1.0f);
    return 0.0f;
}

float ProtoControls::UFOMovementUpDown(int player)
{
    if (!_validPlayer(player))
        return 0.0f;
    const float t = std::asin(clampUnit(_input(player, kAccelZ)));
    const float du = sfUFOUpDeadZone;
    const float dd = sfUFODownDeadZone;
    // A negative tilt means up, hence the flipped sign. With a dead zone of 0.2 and sensitivity 1,
    // t = -0.6 gives 0.4 / 1.371, about 0.29. Up and down have separate dead zones and
    // sensitivities, so the symmetric shapeTilt does not fit here.
    if (-t > du)
        return std::min(((-t) - du) / (Qorv::kHalfPi - du) * sfUFOUpSensitivity, 1.0f);
    if (-t < -dd)
        return -std::min((t - dd) / (Qorv::kHalfPi - dd) * sfUFODownSensitivity, 1.0f);
    return 0.0f;
}

float ProtoControls::UFOTurnLeftRight(int player)
{
    if (!_validPlayer(player))
        return 0.0f;
    const float t = std::asin(clampUnit(_input(player, kAccelX)));
    return shapeTilt(t, sfUFOTurnDeadZone, sfUFOTurnSensitivity);
}

float ProtoControls::GorboTurnLeftRight(int player)
{
    if (!_validPlayer(player))
        return 0.0f;
    float x = _input(player, kAccelX);
    const float y = _input(player, kAccelY);
    const float z = _input(player, kAccelZ);
    const float m = std::sqrt(x * x + y * y + z * z);
    // A shaken remote gives no usable tilt, so x is dropped. Otherwise dividing by the length
    // leaves the direction alone: x = 0.66 and z = 0.88 have length 1.1, so x becomes 0.6. A zero
    // length is left undivided.
    if (m > kShakeThreshold)
        x = 0.0f;
    else if (m > 0.0f)
        x /= m;
    const float t = std::asin(clampUnit(x));
    return shapeTilt(t, sfGorboTurnDeadZone, sfGorboTurnSensitivity);
}

void ProtoControls::SetUFOParameters(float turnDeadZone, float turnSensitivity, float upDeadZone, float downDeadZone,
                                     float upSensitivity, float downSensitivity)
{
    // Dead zones are compared with asin results, so they are angles in radians and must stay below
    // a quarter turn. A sensitivity above 1 reaches full output at a smaller tilt; one below 1
    // never reaches it.
    sfUFOTurnDeadZone = turnDeadZone;
    sfUFOTurnSensitivity = turnSensitivity;
    sfUFOUpDeadZone = upDeadZone;
    sfUFODownDeadZone = downDeadZone;
    sfUFOUpSensitivity = upSensitivity;
    sfUFODownSensitivity = downSensitivity;
}

void ProtoControls::SetGorboParameters(float turnDeadZone, float turnSensitivity)
{
    sfGorboTurnDeadZone = turnDeadZone;
    sfGorboTurnSensitivity = turnSensitivity;
}

// --- Rumble ---

void ProtoControls::SetRumbleOutput(int player, CRumbleOutput* out)
{
    // Passing null goes back to the controller's device. The object must stay alive until it is
    // replaced, since later rumble calls use this pointer.
    if (_validPlayer(player))
        rumble()[player].mpOutput = out;
}

CRumbleOutput* ProtoControls::GetRumbleOutput(int player)
{
    return _validPlayer(player) ? output(player) : nullptr;
}

const CRumbleOutput::Entry* ProtoControls::GetStoredSequence(int player)
{
    // This points at the live storage, so its contents change when the next sequence starts or the
    // vibration is stopped.
    return _validPlayer(player) ? rumble()[player].maSequence : nullptr;
}

int ProtoControls::GetResumePoint(int player)
{
    return _validPlayer(player) ? rumble()[player].miResumePoint : 0;
}

void ProtoControls::Vibrate(int player, float level, float duration, unsigned priority)
{
    if (!_validPlayer(player))
        return;
    // Without a positive duration the level is set directly and no end time goes with it, so the
    // caller has to end it. Otherwise a one-shot holds full sustain for the duration.
    if (duration <= 0.0f)
    {
        output(player)->Vibrate(level, priority);
        return;
    }
    ADSR envelope;
    envelope.mfSustainLevel = 1.0f;
    envelope.mfSustainTime = duration;
    output(player)->OneShot(level, envelope, priority);
}

void ProtoControls::PlayVibration(int player, const CVibration& vibration)
{
    // One-shots leave the stored sequence untouched, so a continuous vibration can still be
    // resumed or finished afterwards.
    if (_validPlayer(player))
        output(player)->OneShot(vibration.mfLevel, vibration.mEnvelope, priorityOf(vibration.miPriority));
}

bool ProtoControls::_deviceAdmits(int player, unsigned priority)
{
    const CRumbleOutput* out = output(player);
    // Lower numbers are more important, and a tie goes to what is already playing. While priority
    // 5 vibrates, a new 5 is refused and a 4 is accepted; an output that isn't vibrating accepts
    // either.
    return !(out->GetStatus() == VibrationDevice::kVibrating && out->GetPriority() <= priority);
}

void ProtoControls::_storePhase(int player, int entry, const CVibrationSequence& sequence, int phase, int32_t loops)
{
    const CVibrationSequence::SPhase& source = sequence.maPhases[phase];
    CRumbleOutput::Entry& e = rumble()[player].maSequence[entry];
    e.muPriority = priorityOf(sequence.miPriority);
    e.muDuration = 1; // motor mode
    // The count is passed in, not read from the phase, because a continuous vibration replaces the
    // sustained phase's own count.
    e.miRepeatCount = loops;
    e.mfStrength = source.mfLevel;
    e.mEnvelope = source.mEnvelope;
    e.mfGap = source.mfDelay;
}

void ProtoControls::PlayVibrationSequence(int player, const CVibrationSequence& sequence)
{
    if (!_validPlayer(player) || !_deviceAdmits(player, priorityOf(sequence.miPriority)))
        return;
    // Clearing comes after the admission test, so a refused request leaves the stored sequence
    // intact. It also empties the entries not filled below.
    zeroSequence(player);
    int next = 0;
    for (int phase = CVibrationSequence::kLeading; phase < CVibrationSequence::kPhaseCount; ++phase)
    {
        const int32_t loops = sequence.maPhases[phase].miLoopCount;
        // Leading and trailing phases without loops are left out and the rest close up; the
        // sustained phase is stored whatever its count. Loops of 0, 3 and 1 fill entries 0 and 1.
        if (phase != CVibrationSequence::kSustained && loops <= 0)
            continue;
        _storePhase(player, next++, sequence, phase, loops);
    }
    // One past the last stored entry, so a resume finds nothing to play and a finite sequence
    // isn't restarted after a pause.
    rumble()[player].miResumePoint = next;
    output(player)->ADSRSequence(rumble()[player].maSequence);
}

void ProtoControls::BeginContinuousVibration(int player, const CVibrationSequence& sequence)
{
    if (!_validPlayer(player) || !_deviceAdmits(player, priorityOf(sequence.miPriority)))
        return;
    zeroSequence(player);
    int next = 0;
    if (sequence.maPhases[CVibrationSequence::kLeading].miLoopCount > 0)
        _storePhase(player, next++, sequence, CVibrationSequence::kLeading,
                    sequence.maPhases[CVibrationSequence::kLeading].miLoopCount);
    // Points at the sustained entry: 1 after a leading phase, 0 without one. Resuming therefore
    // goes back to the steady part and does not repeat the lead-in.
    rumble()[player].miResumePoint = next;
    // The largest 32-bit count keeps the sustained phase going until it is finished or stopped.
    _storePhase(player, next, sequence, CVibrationSequence::kSustained, 2147483647);
    // Always entry 2: without a leading phase entry 1 stays zero and ends the
    // playing sequence before it, until the finish plays it alone.
    if (sequence.maPhases[CVibrationSequence::kTrailing].miLoopCount > 0)
        _storePhase(player, 2, sequence, CVibrationSequence::kTrailing,
                    sequence.maPhases[CVibrationSequence::kTrailing].miLoopCount);
    output(player)->ADSRSequence(rumble()[player].maSequence);
}

void ProtoControls::FinishContinuousVibration(int player)
{
    if (!_validPlayer(player))
        return;
    SRumbleState& state = rumble()[player];
    // With no trailing phase stored the vibration simply ends, and the wiped sequence leaves
    // nothing to resume.
    if (state.maSequence[2].miRepeatCount <= 0)
    {
        output(player)->Clear();
        zeroSequence(player);
        return;
    }
    // Moves the resume point past the trailing entry. If it still pointed at the sustained entry,
    // a pause and resume during the trailing phase would restart the endless vibration.
    state.miResumePoint = 3;
    output(player)->Clear();
    output(player)->ADSRSequence(&state.maSequence[2]);
}

void ProtoControls::StopVibration(int player)
{
    Qorv::CallTrace::Record("ProtoControls::StopVibration", player);
    forPlayers(player, [](int i) {
        // Stopping also wipes the stored sequence, so a later resume or finish has nothing to
        // play. PauseVibration clears the output alone, which is what makes resuming possible.
        output(i)->Clear();
        zeroSequence(i);
    });
    // Remotes beyond the local players rumble for nobody.
    if (player < 0)
        Qorv::Controls::vibration_clear();
}

void ProtoControls::PauseVibration(int player)
{
    Qorv::CallTrace::Record("ProtoControls::PauseVibration");
    forPlayers(player, [](int i) { output(i)->Clear(); });
}

void ProtoControls::ResumeContinuousVibration(int player)
{
    Qorv::CallTrace::Record("ProtoControls::ResumeContinuousVibration");
    forPlayers(player, [](int i) {
        SRumbleState& state = rumble()[i];
        const int from = state.miResumePoint;
        // Covers a resume point past the array and one on an empty entry, as left by a stop or a
        // finite sequence. The output is then not touched at all, so whatever it is playing
        // carries on.
        if (from < 0 || from >= kSequenceEntries || state.maSequence[from].miRepeatCount <= 0)
            return;
        output(i)->Clear();
        output(i)->ADSRSequence(&state.maSequence[from]);
    });
}

bool ProtoControls::VibrationIsEnabled()
{
    return g_QexIniData.mbVibrationEnabled;
}

void ProtoControls::EnableVibration(bool enabled)
{
    g_QexIniData.mbVibrationEnabled = enabled;
    for (int i = 0; i < kMaxLocalPlayers; ++i)
        output(i)->Enable(enabled);
}

// --- Remotes ---

int ProtoControls::GetControllerStatus(int controller)
{
    if (controller < 0 || controller >= kMaxControllers)
        return 0;
    const Qorv::Controls::ConsoleController* remote = Qorv::Controls::console_controls_request(controller);
    // 0 stands both for a bad index and for a controller with no remote object, so callers can't
    // tell the two apart.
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

void ProtoControls::Update()
{
    Qorv::CallTrace::Record("ProtoControls::Update");
    // Controllers are refreshed before the gesture devices, and the button map changes last, after
    // this pass has updated them.
    for (int i = 0; i < kMaxControllers; ++i)
        controllers()[i].Update();
    for (int i = 0; i < kMaxLocalPlayers; ++i)
        gestures()[i].Update();
    if (!DebugControls::CheckAction(DebugControls::kActionNextButtonMap))
        return;
    const int count = GameControls::GetNumberOfButtonMaps();
    // Steps to the next map and wraps: with three maps, 2 is followed by 0. The count test
    // prevents a remainder by zero when there are no maps.
    if (count > 0)
        GameControls::SelectButtonMap((GameControls::GetSelectedButtonMap() + 1) % count);
}

bool ProtoControls::NormalControlsActive()
{
    // While the debug controls are in use the game's action checks report nothing, so one button
    // press does not drive both.
    return !DebugControls::InUse();
}
