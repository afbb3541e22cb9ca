#pragma once
// The console's reset and power buttons and its power-off, restart and
// return-to-menu services. On the host the buttons are the window's close
// request and SIGINT/SIGTERM (power) or a key the input layer binds (reset);
// the exit services only record a request that the main loop acts on, so
// nothing exits from the monitor thread.

#include <atomic>
#include <cstdint>

namespace Qorv {
namespace Platform {

enum EHostExit : int
{
    kHostExitNone = 0,
    kHostExitPowerOff = 1,
    kHostExitRestart = 2,
    kHostExitReturnToMenu = 3,
};

// Installs the button callbacks (null clears). They may run in a signal
// handler, so they must only set flags.
void SystemSetButtonCallbacks(void (*onReset)(), void (*onPower)());
// Raised by the host: the window's close request presses power.
void SystemPressPowerButton();
void SystemPressResetButton();
// SIGINT and SIGTERM press the power button; Restore gives them back their
// default action.
void SystemInstallSignalHandlers();
void SystemRestoreSignalHandlers();

// Ends the process at once with the status, without destructors or exit
// handlers (the main thread may be stuck holding anything); standard output
// and error are flushed first.
[[noreturn]] void SystemForceExit(int status);

void SystemRequestExit(EHostExit kind);
// The first exit requested, kHostExitNone while the program should run on.
EHostExit SystemGetExitRequest();
void SystemClearExitRequest();

// A full memory barrier on every thread of the process that is running, so
// that a hot path can make do with a compiler barrier while a rare path pays
// for both. Enable once before use; false where the system cannot do it.
bool SystemEnableProcessBarriers();
void SystemIssueProcessBarrier();

// Sleeps while the word holds the expected value, until a wake on the word or
// spuriously: callers test again. Where the system has no such wait it only
// yields.
void SystemWaitOnWord(const std::atomic<uint32_t>& word, uint32_t expected);
// Wakes up to count threads sleeping on the word.
void SystemWakeWord(const std::atomic<uint32_t>& word, int count);

} // namespace Platform
} // namespace Qorv
