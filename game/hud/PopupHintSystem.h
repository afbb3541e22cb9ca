#pragma once
// Popup hints: short tutorial texts shown one at a time in one named text
// window while a single player plays.
//
// Every placed hint object (CPopupHint) registers under its object name in a
// registry that is made once at start-up and lives for the whole run, so a
// hint's display count, avatar session and cooldown carry over from one level
// to the next; a hint object of the same name placed by a later level takes
// the record over. The level's CPopupHintSystemParams names the window and the
// timing. Hints show only in a one-player game and, unless a script forces
// one, only on map 1 until its story mission 5 is complete. Each frame the
// hint on screen is retired when its goal is met (after its minimum display
// time), when it times out (unless critical) or when something interrupts it;
// with no hint on screen the self-triggering hints are asked in registry
// order. Scripts hear of every retirement through "GBL_HintCompleted" (name,
// "completed" | "timed" | "supressed"). Timers are unsigned game-timer
// milliseconds. Main thread only.
#include <cstdint>

class CPopupHint;
class CPopupHintSystemParams;
class CTextWindow;

class PopupHintSystem
{
public:
    static constexpr unsigned int kNameSize = 32; // 31 characters
    static constexpr unsigned int kMaxHints = 120;
    static constexpr unsigned int kHashBuckets = 29;
    static constexpr unsigned int kListNodes = 2 * kMaxHints;

    enum ECompletionType : int
    {
        kCompletionDone = 0,
        kCompletionTimedOut = 1,
        kCompletionInterrupted = 2,
        kCompletionRemoved = 3, // no script call
    };

    // The registry's record of one hint name; it never leaves the registry.
    struct SHintInstance
    {
        char macName[kNameSize];
        CPopupHint* mpHint; // the object registered under the name now, or null
        int8_t miDisplayCount;
        uint8_t muPending;       // non-zero from display until the goal is met
        int16_t miAvatarSession; // of the last display; -1 never shown
        uint32_t muCooldownStart;
        uint32_t muCooldownDuration;
    };

    // Makes the registry (token "HintSystem") and clears the state. Called once
    // at start-up; a second call starts an empty registry.
    static void Initialize();
    // Frees the registry (tests and shutdown); every call answers as before Initialize.
    static void Shutdown();

    // A change clears a hint on screen as interrupted.
    static void DisableHintSystem(bool disabled);
    static bool IsEnabled() { return !sbIsDisabled; }
    // Suspension clears a hint on screen as interrupted; cutscenes and the game mode's shutdown.
    static void SuspendHintSystem();
    static void ResumeHintSystem();
    // Suspends until the window is neither shown nor in a transition (or gone).
    static void SuspendUntilWindowIsDone(CTextWindow* window);
    // The avatar session changes with every change of avatar mode (wrapping).
    static void AvatarModeChanged();
    static void Update(float dt);

    // A script's request: answered at once with "completed" while no hint may
    // show; a name the registry lacks or a hint that may not show is ignored.
    static void TriggerHint(const char* name, bool force);
    // The hint on screen of exactly this name is done; any other name: nothing.
    static void CompleteHint(const char* name);

    // Called by the params object (itself at link, null when destroyed) and by
    // each hint at link and when destroyed.
    static void _setHintSystemParams(CPopupHintSystemParams* params);
    static void _addHint(CPopupHint* hint);
    static void _removeHint(CPopupHint* hint);

    // ---- state, for the HUD, the benchmark and tests ----
    static bool IsActive();
    static bool IsSuspended() { return sbSuspended; }
    static int16_t GetAvatarSessionID() { return siAvatarSessionID; }
    static CPopupHintSystemParams* GetParams() { return spHintSystemParams; }
    static CTextWindow* GetTextWindow();
    // The record of the hint on screen, or null.
    static const SHintInstance* GetCurrentHint() { return spCurrentHint; }
    // The record of a name, or null when the registry lacks it.
    static const SHintInstance* FindInstance(const char* name);
    static unsigned int GetRegisteredCount();
    static unsigned int GetTriggerListCount();

private:
    struct SRegistry;

    static bool _canTriggerHint(bool force);
    static bool _canDisplay(const SHintInstance& instance);
    static bool _mayShow(const SHintInstance& instance);
    static void _triggerHint(SHintInstance& instance);
    static void _displayHint(CPopupHint& hint);
    static void _clearCurrentHint(ECompletionType type);
    static void _updateCurrentHint(float dt);
    static void _walkTriggers(float dt);
    static SHintInstance* _find(const char* name);
    static void _logRefused(const char* name);

    static CPopupHintSystemParams* spHintSystemParams;
    static uint32_t suTextWindow;    // handle of the window hints show in
    static uint32_t suShowingWindow; // handle of the window whose closing ends a suspension
    static SHintInstance* spCurrentHint;
    static uint32_t suHintTimerStart;
    static uint32_t suHintTimerDuration;
    static bool sbSuspended;
    static bool sbIsDisabled;
    static int16_t siAvatarSessionID;
    static SRegistry* spRegistry;
};
