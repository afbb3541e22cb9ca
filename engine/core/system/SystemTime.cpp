/*
 * Reads platform tick counters into two-word times, adds and subtracts them as whole 64-bit
 * integers, and goes to floats when a unit is asked for.
 */
#include "engine/core/system/SystemTime.h"

#include "platform/HostTime.h"

namespace Qorv {

// Valid before Init so that time read early in start-up is not zero.
float SystemTime::sfMicroSecondsPerTick = 1000000.0f / static_cast<float>(Platform::kTicksPerSecond);
float SystemTime::sfTicksPerMicroSecond = static_cast<float>(Platform::kTicksPerSecond) / 1000000.0f;

void SystemTime::Init()
{
    // One tick lasts four bus clocks: a 200 MHz bus would give 50 million ticks a second, or 0.02
    // microseconds per tick.
    sfMicroSecondsPerTick = 1000000.0f / (static_cast<float>(Platform::GetBusClock()) / 4.0f);
    sfTicksPerMicroSecond = 1.0f / sfMicroSecondsPerTick;
}

void SystemTime::GetSystemTime(SystemTime& out)
{
    out = FromTicks(Platform::GetTicks());
}

void SystemTime::GetFastSystemTime(SystemTime& out)
{
    out = FromTicks(Platform::GetFastTicks());
}

void SystemTime::Add(SystemTime& result, const SystemTime& a, const SystemTime& b)
{
    result = FromTicks(a.Ticks() + b.Ticks());
}

void SystemTime::Subtract(SystemTime& result, const SystemTime& a, const SystemTime& b)
{
    const uint64_t ta = a.Ticks();
    const uint64_t tb = b.Ticks();
    // The ticks are unsigned, so 5 - 7 would wrap to an enormous time without this test.
    result = FromTicks(tb > ta ? 0 : ta - tb);
}

float SystemTime::GetMicroSeconds() const
{
    // A float keeps about 24 significant bits, so large counts lose their low ticks; subtract
    // times first, then convert the difference.
    const float ticks = static_cast<float>(muLow) + static_cast<float>(muHigh) * 4294967296.0f;
    return ticks * sfMicroSecondsPerTick;
}

} // namespace Qorv
