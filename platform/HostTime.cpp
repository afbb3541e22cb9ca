#include "platform/HostTime.h"

#include <atomic>
#include <chrono>

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define QORV_CYCLE_COUNTER 1
#endif

namespace Qorv {
namespace Platform {

namespace {

std::atomic<TickSource> gTickSource{nullptr};
std::atomic<bool> gbVirtual{false};
std::atomic<uint64_t> guVirtualTicks{0};

uint64_t hostTicks()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point sStart = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sStart).count();
    // 60.75 ticks per microsecond.
    return static_cast<uint64_t>(elapsed) * 243u / 4u;
}

#ifdef QORV_CYCLE_COUNTER

__extension__ typedef unsigned __int128 UInt128;

constexpr uint64_t kCalibrationTicks = kTicksPerSecond / 20;

// Host ticks per counter cycle in 32.32 fixed point; 0 until calibrated.
std::atomic<uint64_t> guCycleRate{0};

void publishFastTickBase();

struct SCycleAnchor
{
    uint64_t muCycles;
    uint64_t muTicks;
    uint64_t muSpread; // cycles between the two counter reads around the host reading
    bool mbInvariant;  // the counter runs at one rate in every power state
};

// A host reading with the counter read just before and after it.
SCycleAnchor bracketedReading()
{
    const uint64_t before = __rdtsc();
    const uint64_t ticks = hostTicks();
    const uint64_t after = __rdtsc();
    return SCycleAnchor{before + (after - before) / 2, ticks, after - before, true};
}

const SCycleAnchor& cycleAnchor()
{
    static const SCycleAnchor sAnchor = [] {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        const bool invariant = __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx) && (edx & (1u << 8)) != 0;
        // The tightest of a few, in case the thread was preempted in one.
        SCycleAnchor best = bracketedReading();
        for (int i = 0; i < 7; ++i)
        {
            const SCycleAnchor next = bracketedReading();
            if (next.muSpread < best.muSpread)
                best = next;
        }
        best.mbInvariant = invariant;
        return best;
    }();
    return sAnchor;
}

uint64_t cycleTicks()
{
    const SCycleAnchor& anchor = cycleAnchor();
    if (!anchor.mbInvariant)
        return hostTicks();
    const uint64_t rate = guCycleRate.load(std::memory_order_relaxed);
    if (rate != 0)
    {
        const uint64_t now = __rdtsc();
        // A thread moved to a core whose counter lags the anchor's reads the host clock.
        if (now < anchor.muCycles)
            return hostTicks();
        return anchor.muTicks + static_cast<uint64_t>((static_cast<UInt128>(now - anchor.muCycles) * rate) >> 32);
    }
    const SCycleAnchor reading = bracketedReading();
    if (reading.muCycles <= anchor.muCycles)
        return reading.muTicks;
    const uint64_t cycles = reading.muCycles - anchor.muCycles;
    const uint64_t elapsed = reading.muTicks - anchor.muTicks;
    // Both readings pinned to within 1/100000 of the interval between them.
    if (elapsed >= kCalibrationTicks && (anchor.muSpread + reading.muSpread) < cycles / 100000)
    {
        guCycleRate.store(static_cast<uint64_t>((static_cast<UInt128>(elapsed) << 32) / cycles),
                          std::memory_order_relaxed);
        publishFastTickBase();
    }
    return reading.muTicks;
}

// The inline readers use the counter only while it stands for the host clock.
void publishFastTickBase()
{
    const uint64_t rate = guCycleRate.load(std::memory_order_relaxed);
    const bool replaced = gTickSource.load(std::memory_order_acquire) || gbVirtual.load(std::memory_order_acquire);
    Detail::SFastTickBase& base = Detail::gFastTickBase;
    if (rate == 0 || replaced)
    {
        base.muRate.store(0, std::memory_order_release);
        return;
    }
    const SCycleAnchor& anchor = cycleAnchor();
    base.muCycles.store(anchor.muCycles, std::memory_order_relaxed);
    base.muTicks.store(anchor.muTicks, std::memory_order_relaxed);
    base.muRate.store(rate, std::memory_order_release);
}

#else

uint64_t cycleTicks()
{
    return hostTicks();
}

void publishFastTickBase() {}

#endif

} // namespace

namespace Detail {

SFastTickBase gFastTickBase;

uint64_t GetFastTicksSlow()
{
    if (gTickSource.load(std::memory_order_acquire) || gbVirtual.load(std::memory_order_acquire))
        return GetTicks();
    return cycleTicks();
}

} // namespace Detail

uint64_t GetTicks()
{
    const TickSource source = gTickSource.load(std::memory_order_acquire);
    if (source)
        return source();
    return gbVirtual.load(std::memory_order_acquire) ? guVirtualTicks.load(std::memory_order_acquire) : hostTicks();
}

uint32_t GetBusClock()
{
    return kBusClock;
}

void SetTickSource(TickSource source)
{
    gTickSource.store(source, std::memory_order_release);
    publishFastTickBase();
}

void SetVirtualTime(bool enabled)
{
    guVirtualTicks.store(0, std::memory_order_release);
    gbVirtual.store(enabled, std::memory_order_release);
    publishFastTickBase();
}

bool IsVirtualTime()
{
    return gbVirtual.load(std::memory_order_acquire);
}

void AdvanceVirtualTime(uint64_t ticks)
{
    guVirtualTicks.fetch_add(ticks, std::memory_order_acq_rel);
}

} // namespace Platform
} // namespace Qorv
