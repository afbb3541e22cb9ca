#pragma once
// The player's controls: the game's action layer over the console
// controllers. One logical controller per remote channel reads the game's
// button configuration, so the host's keyboard, mouse and game controllers
// reach the game's actions; the first kMaxLocalPlayers of them belong to the
// local players, each with a swing detector. The layer answers whether a game
// action fires for a player now, shapes the analogue inputs of the cameras and
// the vehicles, keeps the pointer windows, and plays rumble: one-shots,
// sequences, and continuous rumble that survives a pause and ends with its
// trailing phase.
#include "engine/input/VibrationDevice.h"

#include <cstdint>

namespace Qorv {
namespace Controls {
class Controller;
struct ADSR;
} // namespace Controls
} // namespace Qorv
class CVibration;
class CVibrationSequence;
class GestureDevice;

// Where a player's rumble requests go: the vibration device of the player's
// console controller, unless tests put a recorder in its place.
class CRumbleOutput
{
public:
    using Entry = Qorv::Controls::VibrationDevice::ADSRSequenceEntry;

    virtual ~CRumbleOutput() = default;
    virtual int GetStatus() const = 0; // a VibrationDevice::EStatus
    virtual unsigned GetPriority() const = 0;
    virtual void Vibrate(float level, unsigned priority) = 0;
    virtual void OneShot(float level, const Qorv::Controls::ADSR& envelope, unsigned priority) = 0;
    // The entries stay referenced while they play.
    virtual void ADSRSequence(const Entry* entries) = 0;
    virtual void Clear() = 0;
    virtual void Enable(bool on) = 0;
};

class ProtoControls
{
public:
    static constexpr int kMaxLocalPlayers = 2;
    static constexpr int kMaxControllers = 4; // remote channels
    static constexpr int kGestureSamples = 300;
    static constexpr int kSequenceEntries = 4;

    enum EActions : int
    {
        ACTION_NONE = -1,
        ACTION_JUMP = 0,
        ACTION_JUMP_HELD,
        ACTION_CAMERA_RIGHT,
        ACTION_CAMERA_LEFT,
        ACTION_CAMERA_CENTER,
        ACTION_RESERVED_5,
        ACTION_PK_HYPNOTISE,
        ACTION_PK_HYPNOTISE_HELD,
        ACTION_PK_SNATCH,
        ACTION_PK_SNATCH_HELD,
        ACTION_PK_EXTRACT,
        ACTION_PK_EXTRACT_HELD,
        ACTION_PK_TRANSMOGRIFY,
        ACTION_BRAIN_BATTLE_SHOOT,
        ACTION_PK_CANCEL,
        ACTION_PK_TARGET,
        ACTION_PK_TARGET_HELD,
        ACTION_PK_TARGET_RELEASED,
        ACTION_PK_CYCLE_LEFT,
        ACTION_PK_CYCLE_RIGHT,
        ACTION_PK_CYCLE_HELD,
        ACTION_PK_GRAB,
        ACTION_PK_GRAB_HELD,
        ACTION_PK_SWING,
        ACTION_PK_LET_GO,
        ACTION_PK_SLAM,
        ACTION_PK_CAMERA_LOCK,
        ACTION_FIRE_HELD,
        ACTION_FIRE,
        ACTION_GORBO_HOP,
        ACTION_GORBO_WEAPON_SELECT,
        ACTION_GORBO_WEAPON_NEXT,
        ACTION_GORBO_WEAPON_PREV,
        ACTION_GORBO_ATTACK,
        ACTION_GORBO_ATTACK_HELD,
        ACTION_GORBO_GRAB,
        ACTION_GORBO_MELEE_SWING,
        ACTION_GORBO_ATTACK_SWING,
        ACTION_GORBO_NO_GRAB,
        ACTION_WEAPON_NEXT,
        ACTION_WEAPON_PREV,
        ACTION_WEAPON_SELECT,
        ACTION_BODY_SNATCH,
        ACTION_ENTER_SAUCER,
        ACTION_ENTER_SAUCER_HELD,
        ACTION_EXIT_SAUCER,
        ACTION_SKIP_SAUCER_SEQUENCE,
        ACTION_SAUCER_FIRE_RELEASED,
        ACTION_SAUCER_FIRE_HELD,
        ACTION_ABDUCTION_RAY_SELECT,
        ACTION_ABDUCT_PICKUP,
        ACTION_ABDUCT_AI,
        ACTION_ABDUCT_DRAIN_HELD,
        ACTION_ABDUCT_DRAIN_RELEASED,
        ACTION_ABDUCT_DROP,
        ACTION_SAUCER_CLOAK,
        ACTION_SAUCER_UP,
        ACTION_SAUCER_DOWN,
        ACTION_SAUCER_TURN_PLUS,
        ACTION_SAUCER_TURN_MINUS,
        ACTION_STARMAP,
        ACTION_ENTER_GORBO,
        ACTION_EXIT_GORBO,
        ACTION_SKIP,
        ACTION_MENU_UP,
        ACTION_MENU_DOWN,
        ACTION_MENU_LEFT,
        ACTION_MENU_RIGHT,
        ACTION_MENU_ACCEPT,
        ACTION_MENU_CANCEL,
        ACTION_PROMPT_SELECT,
        ACTION_COUNT
    };

    // Hold times (s) after which the timed actions fire.
    static constexpr float kFireHoldTime = 0.067f;
    static constexpr float kSelectHoldTime = 0.3f;

    // Binds controller i to remote i on the game's button configuration, with
    // its rumble as the setting says, its pointer over the whole frame buffer
    // and, for a player, its swing detector.
    static void Init(int players);
    static int GetNumPlayers() { return siPlayers; }
    // Once per controls update: every controller, then every swing detector;
    // debug action 12 selects the next button map of the active list, from
    // the last back to the first.
    static void Update();
    // The controller of remote channel 0..3; null for another index.
    static Qorv::Controls::Controller* GetController(int controller);
    // Whether each of the mech's two grab buttons is held on the player's controller.
    static void GetGorboGrabButtons(int player, bool& first, bool& second);
    // The player's swing detector; null outside 0..kMaxLocalPlayers-1.
    static GestureDevice* GetGestureDevice(int player);
    // The raw input checks: an input's value (-127..127), held (not 0) and
    // pressed (held now, not at the previous update). Nothing while the
    // debug controls are in use, or for a controller outside 0..3.
    static int GetActionValue(int controller, int action);
    static bool IsActionHeld(int controller, int action);
    static bool IsActionPressed(int controller, int action);
    // False while the debug controls are in use: the checks then answer
    // nothing.
    static bool NormalControlsActive();

    static void Enable();
    static void Disable();
    static bool IsEnabled() { return sbEnabled; }
    // The debug menu's master switch: off, no action fires at all.
    static void SetDesignControls(bool on) { suDesignControls = on ? 1u : 0u; }
    static bool GetDesignControls() { return suDesignControls != 0; }
    // The switch itself, for scripts that store any whole number in it.
    static uint32_t* DesignControlsSwitch() { return &suDesignControls; }

    // Whether game action N fires for the player now: false while actions
    // are disabled, else CheckActionAlways.
    static bool CheckAction(int player, int action);
    // Answers the menu, vehicle and avatar actions (0, 1, 6-70) whether
    // actions are enabled or not; the camera actions 2-4 only while enabled;
    // 5 never.
    static bool CheckActionAlways(int player, int action);
    // The actions that do not depend on the enabled flag; false for 2-5 and
    // for anything outside 0-70.
    static bool CheckUtilityControls(int player, int action);
    // No press stays pending: every button reads at rest until released once.
    static void ResetControllerContext(int player);
    // Move stick: axis 1 is y, any other x; -1..1, 0 while disabled.
    static float GetAnalogValue(int player, unsigned axis);
    // Seconds since the player's controller last saw input.
    static float GetNoInputTime(int player);

    // Pointer: written only while the player's pointer is enabled.
    static bool GetPointerValue(int player, int* x, int* y);
    static void LosePointer(int player);
    static void RecoverPointer(int player);
    static bool PointerIsLost(int player);
    // The pointer may leave the window by the ratios on each side.
    static void SetPointerWindowSize(int controller, int width, int height);
    // False for a controller outside 0..3.
    static bool GetPointerWindowSize(int controller, int& width, int& height);
    static void SetPointerOffscreenRatio(float x, float y);
    static float GetPointerOffscreenRatioX() { return sfXPointerOffscreenRatio; }
    static float GetPointerOffscreenRatioY() { return sfYPointerOffscreenRatio; }

    // Shaped analogue inputs, -1..1.
    static float CameraLeftRight(int player);
    static float UFOMovementUpDown(int player);
    static float UFOTurnLeftRight(int player);
    static float GorboTurnLeftRight(int player);
    static void SetUFOParameters(float turnDeadZone, float turnSensitivity, float upDeadZone, float downDeadZone,
                                 float upSensitivity, float downSensitivity);
    static void SetGorboParameters(float turnDeadZone, float turnSensitivity);

    // --- Rumble. A negative player means every player where stated. ---
    // A duration of 0 or less rumbles until stopped.
    static void Vibrate(int player, float level, float duration, unsigned priority);
    static void PlayVibration(int player, const CVibration& vibration);
    // The world block's slam pattern (traced until it names a CVibration).
    static void PlayVibrationSequence(int player, const CVibrationSequence& sequence);
    static void BeginContinuousVibration(int player, const CVibrationSequence& sequence);
    static void FinishContinuousVibration(int player);
    static void StopVibration(int player);
    static void PauseVibration(int player = -1);
    static void ResumeContinuousVibration(int player = -1);
    // The player's rumble option: off, no remote vibrates. It starts as the
    // ini's "vibrationenabled" says, and is kept there.
    static void EnableVibration(bool enabled);
    static bool VibrationIsEnabled();
    static bool IsVibrationEnabled() { return VibrationIsEnabled(); }
    // Null puts the controller's own device back.
    static void SetRumbleOutput(int player, CRumbleOutput* output);
    static CRumbleOutput* GetRumbleOutput(int player);
    // The stored sequence and resume point of a player (entries zeroed when
    // idle); null outside the players.
    static const CRumbleOutput::Entry* GetStoredSequence(int player);
    static int GetResumePoint(int player);

    // The physical status of remote 0..3 (2 unplugged); 0 for another index.
    static int GetControllerStatus(int controller);
    // Asks the remote's library to drop remote 0..3.
    static void DisconnectController(int controller);

private:
    static bool _validPlayer(int player) { return player >= 0 && player < kMaxLocalPlayers; }
    static bool _pressed(int player, int input);
    static bool _released(int player, int input);
    static bool _held(int player, int input);
    static bool _heldFor(int player, int input, float seconds);
    static bool _swing(int player);
    static float _input(int player, int input);
    static bool _deviceAdmits(int player, unsigned priority);
    static void _storePhase(int player, int entry, const CVibrationSequence& sequence, int phase, int32_t loops);

    static int siPlayers;
    static int saiPointerWindow[kMaxControllers][2];
    static float sfXPointerOffscreenRatio;
    static float sfYPointerOffscreenRatio;
    static inline bool sbEnabled = true;
    static inline uint32_t suDesignControls = 1;
    static inline bool sabPointerLost[kMaxLocalPlayers] = {};
    static inline float sfUFOTurnDeadZone = 0.0f;
    static inline float sfUFOTurnSensitivity = 1.0f;
    static inline float sfUFOUpDeadZone = 0.1f;
    static inline float sfUFODownDeadZone = 0.1f;
    static inline float sfUFOUpSensitivity = 1.0f;
    static inline float sfUFODownSensitivity = 1.0f;
    static inline float sfGorboTurnDeadZone = 0.0f;
    static inline float sfGorboTurnSensitivity = 1.0f;
};
