#include "engine/input/InputClock.h"

#include "platform/HostTime.h"

#include <atomic>

namespace Qorv {
namespace Controls {
namespace {

// The platform's ticks, so a headless run's virtual time steps the pointer
// the same way however fast the host is.
double HostSeconds()
{
    return double(Platform::GetTicks()) / double(Platform::kTicksPerSecond);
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
