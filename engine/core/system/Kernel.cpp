/*
 * Turns button presses and drive states into one exit request, using two threads that talk to the
 * rest through atomics. The button callbacks only set flags and count power requests; the monitor
 * thread polls them every 50 ms, waits for running saves, runs the pre-shutdown callback and
 * issues the request. The watchdog thread compares the heartbeat from Update and ends the process
 * if the main thread does not react. Init and Shutdown bracket all this, and Shutdown returns the
 * state to its initial values so that Init can run again.
 */
#include "engine/core/system/Kernel.h"

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/KernelEvent.h"
#include "engine/core/system/Thread.h"
#include "platform/HostDisc.h"
#include "platform/HostStorage.h"
#include "platform/HostSystem.h"
#include "platform/Log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Qorv {

namespace {

constexpr unsigned int kMonitorPeriodMs = 50;
constexpr unsigned int kMonitorStackSize = 4096;

Memory::Token sKernelToken(Memory::kScope, "Kernel Default", Memory::kCategoryNone, 0);

std::atomic<uint32_t> suStatus{Kernel::kStatusNormal};
std::atomic<bool> sbPowerPressed{false};
std::atomic<bool> sbResetPressed{false};
std::atomic<bool> sbOperationInProgress{false};
// Taken by the first monitor step that carries out a request; later steps then leave the exit
// alone until Shutdown clears it.
std::atomic<bool> sbShutdownIssued{false};
std::atomic<bool> sbStopMonitor{false};
std::atomic<void (*)()> spPreShutdown{nullptr};
std::atomic<void (*)(Kernel::ESystemStatus)> spSystemMonitor{nullptr};
Thread* spMonitorThread = nullptr;

// The watchdog. Not a console thread: a host thread outside the memory
// regions, so the budgets are those of the console.
constexpr unsigned int kWatchdogPeriodMs = 50;
std::atomic<uint32_t> suHeartbeat{0};
std::atomic<uint32_t> suPowerRequests{0};
std::atomic<bool> sbExitAcknowledged{false};
std::atomic<void (*)(int)> spForcedExitHandler{nullptr};
// Watchdog thread only (or the test driving the steps).
uint32_t suWatchedHeartbeat = 0;
// Time without a heartbeat while an exit is wanted, in milliseconds.
unsigned int suStalledMs = 0;
bool sbForcedExitIssued = false;

// The watchdog's thread and the means to stop it. mMutex guards mbStop, and mWake cuts the wait
// between steps short.
struct SWatchdog
{
    std::mutex mMutex;
    std::condition_variable mWake;
    std::thread mThread;
    bool mbStop = false;

    // A program that returns without Shutdown still ends the thread.
    ~SWatchdog() { Stop(); }
    void Stop()
    {
        // Not joinable means never started or already stopped, so the destructor may run Stop
        // again after Shutdown did.
        if (!mThread.joinable())
            return;
        {
            // Setting the flag under the lock keeps the thread from missing the wake between
            // testing mbStop and starting to wait. The lock is released before the join, since the
            // thread needs it to leave its wait.
            std::lock_guard<std::mutex> lock(mMutex);
            mbStop = true;
        }
        mWake.notify_all();
        mThread.join();
        // Lets a later StartWatchdog run a new thread, which would otherwise end at once.
        mbStop = false;
    }
};
SWatchdog sWatchdog;

void _watchdogMain()
{
    std::unique_lock<std::mutex> lock(sWatchdog.mMutex);
    while (!sWatchdog.mbStop)
    {
        // The wait may end early or late, so the step gets the time measured and not the nominal
        // 50 ms.
        const auto before = std::chrono::steady_clock::now();
        sWatchdog.mWake.wait_for(lock, std::chrono::milliseconds(kWatchdogPeriodMs));
        if (sWatchdog.mbStop)
            break;
        const auto elapsed = std::chrono::steady_clock::now() - before;
        // The step runs unlocked, so Stop can set its flag meanwhile without waiting for a save
        // check or a forced-exit handler.
        lock.unlock();
        Kernel::WatchdogStep(
            static_cast<unsigned int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
        lock.lock();
    }
}

} // namespace

void Kernel::Init()
{
    if (!spMonitorThread)
    {
        // Cleared before the thread exists, or a flag left set would end its loop at the first
        // test.
        sbStopMonitor.store(false);
        spMonitorThread = Thread::Create(&sKernelToken, _systemMonitorMain, nullptr, kMonitorStackSize);
        if (spMonitorThread)
        {
            // spMonitorThread must be assigned before the start, because the thread's main
            // function sleeps through that pointer.
            spMonitorThread->Start();
            spMonitorThread->SetPriority(Thread::kPriorityHighest);
        }
    }
    Platform::SystemSetButtonCallbacks(_onReset, _onPowerDown);
    Platform::SystemInstallSignalHandlers();
}

void Kernel::Shutdown()
{
    // The sources of new presses go first, so that none arrives through them while the flags below
    // are cleared.
    Platform::SystemRestoreSignalHandlers();
    Platform::SystemSetButtonCallbacks(nullptr, nullptr);
    // The watchdog must be joined before its plain, non-atomic counters are reset below.
    sWatchdog.Stop();
    suHeartbeat.store(0);
    suPowerRequests.store(0);
    sbExitAcknowledged.store(false);
    spForcedExitHandler.store(nullptr);
    suWatchedHeartbeat = 0;
    suStalledMs = 0;
    if (sbForcedExitIssued) // a test's handler returned: commits go on
        Platform::StorageReleaseCommits();
    sbForcedExitIssued = false;
    if (spMonitorThread)
    {
        sbStopMonitor.store(true);
        // The thread calls Sleep on its own Thread object, so the object is deleted only after the
        // loop has ended. This can take the rest of a step and its sleep.
        spMonitorThread->WaitForCompletion();
        delete spMonitorThread;
        spMonitorThread = nullptr;
    }
    suStatus.store(kStatusNormal);
    sbPowerPressed.store(false);
    sbResetPressed.store(false);
    sbOperationInProgress.store(false);
    sbShutdownIssued.store(false);
    spPreShutdown.store(nullptr);
    spSystemMonitor.store(nullptr);
    // Done after the join, since the monitor could still issue an exit request until then.
    Platform::SystemClearExitRequest();
}

void Kernel::Update()
{
    // Only a change of the value matters, so relaxed order is enough and wrapping round does no
    // harm.
    suHeartbeat.fetch_add(1, std::memory_order_relaxed);
}

void Kernel::StartWatchdog()
{
    if (!sWatchdog.mThread.joinable())
        sWatchdog.mThread = std::thread(_watchdogMain);
}

void Kernel::AcknowledgeExit()
{
    sbExitAcknowledged.store(true);
}

void Kernel::SetForcedExitHandler(void (*handler)(int status))
{
    spForcedExitHandler.store(handler);
}

void Kernel::WatchdogStep(unsigned int elapsedMs)
{
    // A test's handler may return, so this keeps the exit from being forced again at the next
    // step.
    if (sbForcedExitIssued)
        return;
    const uint32_t heartbeat = suHeartbeat.load(std::memory_order_relaxed);
    const bool progressed = heartbeat != suWatchedHeartbeat;
    suWatchedHeartbeat = heartbeat;
    // Taken from the count and not from the pressed flags, so it also works when the status makes
    // the buttons ignored, and after AcknowledgeExit.
    const bool secondRequest = suPowerRequests.load() >= 2;
    const bool pressed = (sbPowerPressed.load() || sbResetPressed.load()) && !sbExitAcknowledged.load();
    // Stalling counts from the press: a long load before it does not count.
    if (progressed || !(pressed || secondRequest))
        suStalledMs = 0;
    else
        suStalledMs += elapsedMs;
    // With steps of 50 ms, the fifteenth in a row without a heartbeat reaches 750 and counts as
    // stalled. One heartbeat starts the count again at 0.
    const bool stalled = suStalledMs >= kWatchdogStallMs;
    // A save the main thread still runs ends first; one it can no longer
    // finish does not hold the exit (each file is replaced whole regardless).
    if (IsOperationInProgress() && !stalled)
        return;
    // A second request needs no stall and acts at the next step. During a save it waits until the
    // save ends or the main thread stalls.
    if (secondRequest)
        _forceExit("a second power request");
    else if (pressed && stalled)
        _forceExit("the main thread made no progress after the power or reset button");
}

void Kernel::_forceExit(const char* reason)
{
    sbForcedExitIssued = true;
    Log::Error("Kernel", "%s: ending the program now", reason);
    // A file being replaced is finished, and no other is started.
    Platform::StorageHoldCommits();
    if (void (*handler)(int) = spForcedExitHandler.load())
        handler(kForcedExitStatus);
    else
        Platform::SystemForceExit(kForcedExitStatus);
}

Kernel::ESystemStatus Kernel::GetSystemStatus()
{
    return static_cast<ESystemStatus>(suStatus.load());
}

void Kernel::FlagNANDCorruptSystemMemory()
{
    suStatus.store(kStatusNANDCorrupt);
}

void Kernel::_resetSystemStatus()
{
    suStatus.store(kStatusNormal);
}

bool Kernel::IsNANDSystemMemoryCorrupt()
{
    return suStatus.load() == kStatusNANDCorrupt;
}

// Sets the flag whatever the status and does not count as a power request, unlike _onPowerDown.
void Kernel::SetPowerButtonPressed()
{
    sbPowerPressed.store(true);
}

void Kernel::SetResetButtonPressed()
{
    sbResetPressed.store(true);
}

bool Kernel::IsPoweringDown()
{
    return sbPowerPressed.load();
}

bool Kernel::IsResetting()
{
    return sbResetPressed.load();
}

void Kernel::SetOperationInProgress(bool inProgress)
{
    sbOperationInProgress.store(inProgress);
}

bool Kernel::IsOperationInProgress()
{
    // A save being written holds reset and power off just like a flagged operation.
    return sbOperationInProgress.load() || SaveDataManager::IsOperationInProgress();
}

void Kernel::RegisterPlatformPreShutdown(void (*callback)())
{
    spPreShutdown.store(callback);
}

void Kernel::RegisterPlatformSystemMonitor(void (*callback)(ESystemStatus))
{
    spSystemMonitor.store(callback);
}

void Kernel::RegisterPowerModeChangeCallback(void (*)(int))
{}

void Kernel::PowerdownPlatform()
{
    Platform::SystemRequestExit(Platform::kHostExitPowerOff);
}

void Kernel::ResetPlatform()
{
    int drive = Platform::DiscGetDriveStatus();
    _updateStatusFromDrive(drive);
    // Judged by the drive's state just read and not by suStatus, which keeps its old value in
    // states that _updateStatusFromDrive does not list. Such a state leads to the menu even if the
    // status still says normal.
    bool normal = drive == Platform::kDriveIdle || drive == Platform::kDriveBusy || drive == Platform::kDrivePausing;
    Platform::SystemRequestExit(normal ? Platform::kHostExitRestart : Platform::kHostExitReturnToMenu);
}

Kernel::EExitRequest Kernel::GetExitRequest()
{
    // The cast needs EExitRequest and the platform's exit codes to keep the same numbers.
    return static_cast<EExitRequest>(Platform::SystemGetExitRequest());
}

void Kernel::_onReset()
{
    if (suStatus.load() != kStatusNANDCorrupt)
        sbResetPressed.store(true);
}

void Kernel::_onPowerDown()
{
    // Counted even when the buttons are ignored: a second request always ends the program.
    suPowerRequests.fetch_add(1);
    if (suStatus.load() != kStatusNANDCorrupt)
        sbPowerPressed.store(true);
}

void Kernel::_updateStatusFromDrive(int drive)
{
    if (suStatus.load() == kStatusNANDCorrupt)
        return;
    switch (drive)
    {
        case Platform::kDriveIdle:
        case Platform::kDriveBusy:
        case Platform::kDrivePausing:
            suStatus.store(kStatusNormal);
            break;
        case Platform::kDriveNoDisc:
        case Platform::kDriveWrongDisc:
            suStatus.store(kStatusNoDisc);
            break;
        case Platform::kDriveRetry:
            suStatus.store(kStatusRetry);
            break;
        default:
            break; // every other drive state leaves the status as it was
    }
}

void Kernel::MonitorStep()
{
    _updateStatusFromDrive(Platform::DiscGetDriveStatus());
    // The pointer is loaded once into a local, so a registration changing it meanwhile cannot make
    // the call go through null.
    if (void (*monitor)(ESystemStatus) = spSystemMonitor.load())
        monitor(GetSystemStatus());
    bool requested = sbResetPressed.load() || sbPowerPressed.load();
    // The exchange must stay last: a request held back by an operation then leaves
    // sbShutdownIssued clear, and a later step can still carry it out.
    if (!requested || IsOperationInProgress() || sbShutdownIssued.exchange(true))
        return;
    if (void (*preShutdown)() = spPreShutdown.load())
        preShutdown();
    // Power wins when both buttons were pressed.
    if (sbPowerPressed.load())
        PowerdownPlatform();
    else
        ResetPlatform();
}

int Kernel::_systemMonitorMain(void*)
{
    while (!sbStopMonitor.load())
    {
        MonitorStep();
        spMonitorThread->Sleep(Thread::kSleepMilliseconds, kMonitorPeriodMs);
    }
    return 0;
}

} // namespace Qorv
