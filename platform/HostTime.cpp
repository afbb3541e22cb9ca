#include "platform/HostTime.h"

#include <atomic>
#include <chrono>

namespace Qorv {
namespace Platform {

namespace {

std::atomic<TickSource> gTickSource{nullptr};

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
    return source ? source() : hostTicks();
}

uint32_t GetBusClock()
{
    return kBusClock;
}

void SetTickSource(TickSource source)
{
    gTickSource.store(source, std::memory_order_release);
}

} // namespace Platform
} // namespace Qorv
