#pragma once
// Platform time as a 64-bit tick count held in two words, with conversions done
// in single precision (as every time consumer of the engine expects).
#include <cstdint>

namespace Qorv {

class SystemTime
{
public:
    SystemTime() = default;
    SystemTime(uint32_t high, uint32_t low) : muHigh(high), muLow(low) {}

    static void Init(); // derives the conversion factors from the bus clock
    static void GetSystemTime(SystemTime& out);
    // Cheaper, for short intervals on one thread (Platform::GetFastTicks).
    static void GetFastSystemTime(SystemTime& out);

    void Zero() { muHigh = muLow = 0; }
    static void Add(SystemTime& result, const SystemTime& a, const SystemTime& b);
    // a - b, or 0 when b is later than a.
    static void Subtract(SystemTime& result, const SystemTime& a, const SystemTime& b);

    float GetMicroSeconds() const;
    float GetMilliSeconds() const { return GetMicroSeconds() * 0.001f; }
    float GetSeconds() const { return GetMicroSeconds() * 1e-6f; }

    uint64_t Ticks() const { return (static_cast<uint64_t>(muHigh) << 32) | muLow; }
    static SystemTime FromTicks(uint64_t ticks)
    {
        return SystemTime(static_cast<uint32_t>(ticks >> 32), static_cast<uint32_t>(ticks));
    }

    uint32_t muHigh = 0;
    uint32_t muLow = 0;

    static float sfMicroSecondsPerTick;
    static float sfTicksPerMicroSecond;
};

} // namespace Qorv
