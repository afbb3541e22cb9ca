#pragma once
// The host time base: one monotonic 64-bit tick count for the whole program.
// Ticks run at a quarter of the stand-in bus clock and start near zero when the
// count is first read, so single-precision conversions keep their resolution.
// Tests replace the source with a manual clock; headless runs use a virtual
// one that the display's retrace moves on (platform/GpuBackend).
#include <cstdint>

namespace Qorv {
namespace Platform {

constexpr uint32_t kBusClock = 243000000u;                  // Hz
constexpr uint32_t kTicksPerSecond = kBusClock / 4;         // 60,750,000
constexpr uint32_t kTicksPerRetrace = kTicksPerSecond / 60; // 1,012,500: one 60 Hz retrace

using TickSource = uint64_t (*)();

uint64_t GetTicks(); // any thread
// The same count read from the processor's invariant cycle counter where there
// is one, at a fraction of the cost: for short intervals measured on one thread
// (frame budgets). Its rate is taken from the host clock over the first 50 ms
// of use, which read the host clock; without such a counter it is GetTicks. A
// tick source or virtual time set below is honoured as by GetTicks.
uint64_t GetFastTicks();
uint32_t GetBusClock();

// Replaces the host clock; null restores it. Not for use while other threads read the time.
void SetTickSource(TickSource source);

// Switches the host clock for a virtual one that starts at 0 and moves only by
// AdvanceVirtualTime; false switches back. A tick source set above still wins.
void SetVirtualTime(bool enabled);
bool IsVirtualTime();
void AdvanceVirtualTime(uint64_t ticks); // any thread

} // namespace Platform
} // namespace Qorv
