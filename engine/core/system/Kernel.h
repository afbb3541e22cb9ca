#pragma once
// The kernel monitor. A thread of its own wakes every 50 ms, latches the disc
// drive's state into the system status, reports the status to the registered
// monitor callback (every step, not only on changes), and carries out a reset
// or power-off that the buttons asked for, but never while a save is being
// written: the request waits for the first step after the operation ends. On
// the host, power-off, restart and return-to-menu are exit requests that the
// main loop acts on (GetExitRequest); they are issued once.
//
// The host adds a watchdog (StartWatchdog) so that the power button always
// works: once a button was pressed, a main thread that makes no progress
// (Update is its heartbeat) for kWatchdogStallMs, or a second power request,
// ends the process at once. It waits for a save the main thread is still
// writing, and a file being replaced is always finished first.
#include <cstdint>

namespace Qorv {

class Kernel
{
public:
    enum ESystemStatus : uint32_t
    {
        kStatusNormal = 0,
        kStatusNoDisc = 1,     // no disc, or the wrong one
        kStatusRetry = 2,      // a disc read must be retried
        kStatusNANDCorrupt = 4 // final: the drive is no longer watched, the buttons are ignored
    };
    enum EExitRequest : uint32_t
    {
        kExitNone = 0,
        kExitPowerOff = 1,
        kExitRestart = 2,
        kExitReturnToMenu = 3
    };

    // Starts the monitor thread once and installs the button callbacks: the
    // host's window close, SIGINT and SIGTERM press power.
    static void Init();
    // Stops and joins the monitor thread (host shutdown and tests) and clears
    // every flag, callback and the status.
    static void Shutdown();
    // Called each frame and during long loads: the main thread's heartbeat.
    static void Update();

    static constexpr unsigned int kWatchdogStallMs = 750;
    static constexpr int kForcedExitStatus = 1;
    // Starts the watchdog thread (the program, not the tests); Shutdown stops it.
    static void StartWatchdog();
    // The main loop has seen the exit request and shuts down: from now on only
    // a second power request forces the exit.
    static void AcknowledgeExit();
    // One watchdog step, elapsedMs after the last (the thread runs one every
    // 50 ms; tests drive it directly).
    static void WatchdogStep(unsigned int elapsedMs);
    // Test seam: what a forced exit calls instead of ending the process (null:
    // end it). Cleared by Shutdown.
    static void SetForcedExitHandler(void (*handler)(int status));

    static ESystemStatus GetSystemStatus();
    static void FlagNANDCorruptSystemMemory();
    // Test seam: the status back to normal (a corrupt flag is otherwise final).
    static void _resetSystemStatus();
    static bool IsNANDSystemMemoryCorrupt();

    static void SetPowerButtonPressed();
    static void SetResetButtonPressed();
    static bool IsPoweringDown();
    static bool IsResetting();

    // Set by the save-data manager while it writes to storage.
    static void SetOperationInProgress(bool inProgress);
    static bool IsOperationInProgress();

    // A second registration replaces the first.
    static void RegisterPlatformPreShutdown(void (*callback)());
    static void RegisterPlatformSystemMonitor(void (*callback)(ESystemStatus));
    static void RegisterPowerModeChangeCallback(void (*callback)(int));
    static int GetPowerMode() { return 0; }

    static void PowerdownPlatform();
    // Restarts when the drive is normal, else returns to the menu.
    static void ResetPlatform();

    // What the main loop must do now; kExitNone while the program runs on.
    static EExitRequest GetExitRequest();

    // One step of the monitor thread without its sleep (the thread runs it
    // every 50 ms; tests drive it directly).
    static void MonitorStep();

    static void _onReset();
    static void _onPowerDown();

private:
    static int _systemMonitorMain(void* argument);
    static void _forceExit(const char* reason);
    static void _updateStatusFromDrive(int driveStatus);
};

} // namespace Qorv
