#pragma once
// The player's controls: the game's action layer over the console
// controllers, for up to kMaxLocalPlayers local players. One controller per
// remote channel reads the game's button configuration, so the host's
// keyboard, mouse and game controllers reach the game's actions. A least body
// beyond that: it keeps the pointer windows and the off-screen ratios, reads
// the remotes' status, stops vibration, lets the debug controls stand in for
// the normal ones while they are in use, and logs the rest of its calls.
namespace Qorv {
namespace Controls {
class Controller;
}
} // namespace Qorv
class CVibrationPattern;

class ProtoControls
{
public:
    static constexpr int kMaxLocalPlayers = 2;
    static constexpr int kMaxControllers = 4; // remote channels

    // Binds controller i to remote i on the game's button configuration.
    static void Init(int players);
    static int GetNumPlayers() { return siPlayers; }
    // Once per controls update: debug action 12 selects the next button map
    // of the active list, from the last back to the first.
    static void Update();
    // The controller of remote channel 0..3; null for another index.
    static Qorv::Controls::Controller* GetController(int controller);
    // The always-on action checks: an action's value (-127..127), held (not 0)
    // and pressed (held now, not at the previous update). Nothing while the
    // debug controls are in use, or for a controller outside 0..3.
    static int GetActionValue(int controller, int action);
    static bool IsActionHeld(int controller, int action);
    static bool IsActionPressed(int controller, int action);
    // False while the debug controls are in use: the always-on action checks
    // then answer nothing.
    static bool NormalControlsActive();
    static void Enable();
    // Plays a pattern on remote 0..3 (traced until the patterns come).
    static void PlayVibration(int controller, const CVibrationPattern* pattern);
    // -1 stops every remote.
    static void StopVibration(int controller);
    static void PauseVibration();
    // The player's rumble option: off, no remote vibrates.
    static void EnableVibration(bool enabled) { sbVibrationEnabled = enabled; }
    static bool IsVibrationEnabled() { return sbVibrationEnabled; }
    static void ResumeContinuousVibration();
    // The physical status of remote 0..3 (2 unplugged); 0 for another index.
    static int GetControllerStatus(int controller);
    // Asks the remote's library to drop remote 0..3.
    static void DisconnectController(int controller);

    static void SetPointerWindowSize(int controller, int width, int height);
    // False for a controller outside 0..3.
    static bool GetPointerWindowSize(int controller, int& width, int& height);

    static void SetPointerOffscreenRatio(float x, float y);
    static float GetPointerOffscreenRatioX() { return sfXPointerOffscreenRatio; }
    static float GetPointerOffscreenRatioY() { return sfYPointerOffscreenRatio; }

private:
    static int siPlayers;
    static int saiPointerWindow[kMaxControllers][2];
    static float sfXPointerOffscreenRatio;
    static float sfYPointerOffscreenRatio;
    static inline bool sbVibrationEnabled = true;
};
