/*
 * Routes signals and button presses to registered callbacks, holds one pending exit request, and
 * wraps the Linux membarrier and futex calls. A signal takes the same path as a power press,
 * running the callback on the interrupted thread. State shared between threads and handlers is
 * kept in atomics, without locks.
 */
#include "platform/HostSystem.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>
#if defined(__linux__)
#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#endif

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
    // Loaded once into a local, so clearing the callback between the test and the call cannot lead
    // to a call through null.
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

void SystemForceExit(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void SystemRequestExit(EHostExit kind)
{
    // The swap succeeds only from kHostExitNone: after a restart (2), a later power-off (1) finds
    // 2 and is dropped.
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

bool SystemEnableProcessBarriers()
{
#if defined(__linux__) && defined(__NR_membarrier)
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    // A failed query returns -1, which has every bit set, so the sign is tested before the mask.
    // The kernel refuses the expedited barrier to an unregistered process.
    return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) &&
           syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

void SystemIssueProcessBarrier()
{
#if defined(__linux__) && defined(__NR_membarrier)
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
#endif
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a word is waited on in place");

void SystemWaitOnWord(const std::atomic<uint32_t>& word, uint32_t expected)
{
#if defined(__linux__) && defined(__NR_futex)
    // The kernel compares the word and queues the sleeper atomically against wakes, so a waker
    // that stores first and then wakes is not missed.
    syscall(__NR_futex, &word, FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
#else
    if (word.load(std::memory_order_relaxed) == expected)
        std::this_thread::yield();
#endif
}

void SystemWakeWord(const std::atomic<uint32_t>& word, int count)
{
#if defined(__linux__) && defined(__NR_futex)
    syscall(__NR_futex, &word, FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
#else
    (void)word;
    (void)count;
#endif
}

} // namespace Platform
} // namespace Qorv
