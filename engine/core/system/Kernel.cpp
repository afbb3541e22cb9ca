#include "engine/core/system/Kernel.h"

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/KernelEvent.h"
#include "engine/core/system/Thread.h"
#include "platform/HostDisc.h"
#include "platform/HostSystem.h"

#include <atomic>

namespace Qorv {

namespace {

constexpr unsigned int kMonitorPeriodMs = 50;
constexpr unsigned int kMonitorStackSize = 4096;

Memory::Token sKernelToken(Memory::kScope, "Kernel Default", Memory::kCategoryNone, 0);

std::atomic<uint32_t> suStatus{Kernel::kStatusNormal};
std::atomic<bool> sbPowerPressed{false};
std::atomic<bool> sbResetPressed{false};
std::atomic<bool> sbOperationInProgress{false};
std::atomic<bool> sbShutdownIssued{false};
std::atomic<bool> sbStopMonitor{false};
std::atomic<void (*)()> spPreShutdown{nullptr};
std::atomic<void (*)(Kernel::ESystemStatus)> spSystemMonitor{nullptr};
Thread* spMonitorThread = nullptr;

} // namespace

void Kernel::Init()
{
    if (!spMonitorThread)
    {
        sbStopMonitor.store(false);
        spMonitorThread = Thread::Create(&sKernelToken, _systemMonitorMain, nullptr, kMonitorStackSize);
        if (spMonitorThread)
        {
            spMonitorThread->Start();
            spMonitorThread->SetPriority(Thread::kPriorityHighest);
        }
    }
    Platform::SystemSetButtonCallbacks(_onReset, _onPowerDown);
    Platform::SystemInstallSignalHandlers();
}

void Kernel::Shutdown()
{
    Platform::SystemRestoreSignalHandlers();
    Platform::SystemSetButtonCallbacks(nullptr, nullptr);
    if (spMonitorThread)
    {
        sbStopMonitor.store(true);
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
    Platform::SystemClearExitRequest();
}

void Kernel::Update()
{}

Kernel::ESystemStatus Kernel::GetSystemStatus()
{
    return static_cast<ESystemStatus>(suStatus.load());
}

void Kernel::FlagNANDCorruptSystemMemory()
{
    suStatus.store(kStatusNANDCorrupt);
}

bool Kernel::IsNANDSystemMemoryCorrupt()
{
    return suStatus.load() == kStatusNANDCorrupt;
}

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
    bool normal = drive == Platform::kDriveIdle || drive == Platform::kDriveBusy || drive == Platform::kDrivePausing;
    Platform::SystemRequestExit(normal ? Platform::kHostExitRestart : Platform::kHostExitReturnToMenu);
}

Kernel::EExitRequest Kernel::GetExitRequest()
{
    return static_cast<EExitRequest>(Platform::SystemGetExitRequest());
}

void Kernel::_onReset()
{
    if (suStatus.load() != kStatusNANDCorrupt)
        sbResetPressed.store(true);
}

void Kernel::_onPowerDown()
{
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
    if (void (*monitor)(ESystemStatus) = spSystemMonitor.load())
        monitor(GetSystemStatus());
    bool requested = sbResetPressed.load() || sbPowerPressed.load();
    if (!requested || IsOperationInProgress() || sbShutdownIssued.exchange(true))
        return;
    if (void (*preShutdown)() = spPreShutdown.load())
        preShutdown();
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
