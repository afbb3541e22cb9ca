#include "platform/HostTime.h"

#include <atomic>
#include <chrono>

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

} // namespace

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
}

void SetVirtualTime(bool enabled)
{
    guVirtualTicks.store(0, std::memory_order_release);
    gbVirtual.store(enabled, std::memory_order_release);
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
