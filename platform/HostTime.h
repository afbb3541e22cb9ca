#pragma once
// The host time base: one monotonic 64-bit tick count for the whole program.
// Ticks run at a quarter of the stand-in bus clock and start near zero when the
// count is first read, so single-precision conversions keep their resolution.
// Tests replace the source with a manual clock; headless runs use a virtual
// one that the display's retrace moves on (platform/GpuBackend).
#include <atomic>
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
// tick source or virtual time set below is honoured as by GetTicks. Once the
// rate is known a reading is the counter and a multiply, inline.
inline uint64_t GetFastTicks();
uint32_t GetBusClock();

// Replaces the host clock; null restores it. Not for use while other threads read the time.
void SetTickSource(TickSource source);

// Switches the host clock for a virtual one that starts at 0 and moves only by
// AdvanceVirtualTime; false switches back. A tick source set above still wins.
void SetVirtualTime(bool enabled);
bool IsVirtualTime();
void AdvanceVirtualTime(uint64_t ticks); // any thread

namespace Detail {

// The cycle counter's conversion to host ticks while it stands for the host
// clock. The rate (host ticks per cycle, 32.32 fixed point) is stored last and
// is 0 until calibrated, without an invariant counter, and while a tick source
// or virtual time is set: readers then take the out-of-line path.
struct SFastTickBase
{
    std::atomic<uint64_t> muCycles{0};
    std::atomic<uint64_t> muTicks{0};
    std::atomic<uint64_t> muRate{0};
};
extern SFastTickBase gFastTickBase;

uint64_t GetFastTicksSlow();

} // namespace Detail

inline uint64_t GetFastTicks()
{
#if defined(__x86_64__)
    const uint64_t rate = Detail::gFastTickBase.muRate.load(std::memory_order_acquire);
    if (rate != 0)
    {
        const uint64_t now = __builtin_ia32_rdtsc();
        const uint64_t origin = Detail::gFastTickBase.muCycles.load(std::memory_order_relaxed);
        // A thread moved to a core whose counter lags the origin takes the host clock.
        if (now >= origin)
        {
            __extension__ typedef unsigned __int128 UInt128;
            return Detail::gFastTickBase.muTicks.load(std::memory_order_relaxed) +
                   static_cast<uint64_t>((static_cast<UInt128>(now - origin) * rate) >> 32);
        }
    }
#endif
    return Detail::GetFastTicksSlow();
}

} // namespace Platform
} // namespace Qorv
