#include "engine/input/InputClock.h"

#include <atomic>
#include <chrono>

namespace Qorv {
namespace Controls {
namespace {

double HostSeconds()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point sStart = Clock::now();
    return std::chrono::duration<double>(Clock::now() - sStart).count();
}

std::atomic<InputClock::Source> spSource{nullptr};

} // namespace

double InputClock::Now()
{
    const Source source = spSource.load();
    return source ? source() : HostSeconds();
}

void InputClock::SetSource(Source source)
{
    spSource = source;
}

} // namespace Controls
} // namespace Qorv
