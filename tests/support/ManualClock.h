#pragma once
// Replaces the host time base for the lifetime of the object. Time starts at
// one second and moves only when the test advances it.
#include <cstdint>

namespace QorvTest {

class ManualClock
{
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(double seconds);
    void AdvanceTicks(uint64_t ticks);
    void SetTicks(uint64_t ticks);
    uint64_t Ticks() const;
};

} // namespace QorvTest
