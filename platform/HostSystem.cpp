#include "platform/HostSystem.h"

#include <atomic>
#include <csignal>

namespace Qorv {
namespace Platform {

namespace {

std::atomic<void (*)()> spOnReset{nullptr};
std::atomic<void (*)()> spOnPower{nullptr};
std::atomic<int> sExitRequest{kHostExitNone};

static_assert(std::atomic<void (*)()>::is_always_lock_free, "button callbacks run in a signal handler");

void _onSignal(int)
{
    SystemPressPowerButton();
}

} // namespace

void SystemSetButtonCallbacks(void (*onReset)(), void (*onPower)())
{
    spOnReset.store(onReset);
    spOnPower.store(onPower);
}

void SystemPressPowerButton()
{
    if (void (*callback)() = spOnPower.load())
        callback();
}

void SystemPressResetButton()
{
    if (void (*callback)() = spOnReset.load())
        callback();
}

void SystemInstallSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = _onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void SystemRestoreSignalHandlers()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

void SystemRequestExit(EHostExit kind)
{
    int none = kHostExitNone;
    sExitRequest.compare_exchange_strong(none, kind);
}

EHostExit SystemGetExitRequest()
{
    return static_cast<EHostExit>(sExitRequest.load());
}

void SystemClearExitRequest()
{
    sExitRequest.store(kHostExitNone);
}

} // namespace Platform
} // namespace Qorv
