/*
 * Makes the platform read its ticks from a counter the test moves. The counter belongs to the
 * file, not the object, so a new ManualClock resets it for all.
 */
#include "tests/support/ManualClock.h"

#include "platform/HostTime.h"

#include <atomic>
#include <cmath>

namespace QorvTest {

namespace {

// Screen threads read the time while the test moves it.
std::atomic<uint64_t> gTicks{0};

uint64_t manualTicks()
{
    return gTicks.load();
}

} // namespace

ManualClock::ManualClock()
{
    // Set before the source is installed, so the first reading is already one second.
    gTicks = Qorv::Platform::kTicksPerSecond;
    Qorv::Platform::SetTickSource(manualTicks);
}

ManualClock::~ManualClock()
{
    Qorv::Platform::SetTickSource(nullptr);
}

void ManualClock::Advance(double seconds)
{
    // Rounds to the nearest tick, so a fraction just under a whole tick is not lost.
    gTicks += static_cast<uint64_t>(std::llround(seconds * Qorv::Platform::kTicksPerSecond));
}

void ManualClock::AdvanceTicks(uint64_t ticks)
{
    gTicks += ticks;
}

void ManualClock::SetTicks(uint64_t ticks)
{
    gTicks = ticks;
}

uint64_t ManualClock::Ticks() const
{
    return gTicks.load();
}

} // namespace QorvTest
