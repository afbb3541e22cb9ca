// A whole frame of the game: the demo disc's second level run through the
// frame loop on a manual clock, each frame one tick of simulation and a
// drawn frame, beside an empty frame (no tick due, nothing drawn). Each
// figure comes with the allocations per frame from the memory manager
// ("engine_allocs") and from the global operator new ("host_news"), counted
// after the level has settled; both should be 0.
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "platform/HostTime.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// Read by the other benchmarks that report host allocations.
std::atomic<uint64_t> guHostNews{0};

// Counts every global allocation of this program (the host libraries' and
// the benchmarks' own); the memory stays glibc's. GCC takes the free in the
// replaced delete for a mismatch with the new it replaces.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    guHostNews.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    ::operator delete(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

namespace {

constexpr double kTickSeconds = 0.0333667;
constexpr int kWarmUpFrames = 60;

uint64_t guTicks = Qorv::Platform::kTicksPerSecond;

uint64_t manualTicks()
{
    return guTicks;
}

void advance(double seconds)
{
    guTicks += static_cast<uint64_t>(seconds * Qorv::Platform::kTicksPerSecond + 0.5);
}

// Starts the game once (without video) on a manual clock and loads the second
// level, which then runs until its scripted walk is over.
bool startLevel2()
{
    static bool sbStarted = false;
    static bool sbReady = false;
    if (sbStarted)
        return sbReady;
    sbStarted = true;
    Qorv::Platform::SetTickSource(manualTicks);
    Qorv::Log::SetLevel(Qorv::Log::kWarning);
    Game::InitSysCore(false);
    if (!Game::Init() || !Qorv::FileIO::SetDiscRoot(QORV_DEMO_DISC))
        return false;
    Game::RequestLoadLevel("Level2.stream", nullptr, false);
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
    {
        advance(kTickSeconds);
        Game::Run();
    }
    sbReady = GameState::IsLevelPresent();
    return sbReady;
}

void setAllocationCounters(benchmark::State& state, uint64_t engine, uint64_t host)
{
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engine), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(host), benchmark::Counter::kAvgIterations);
}

void runFrames(benchmark::State& state, double secondsPerFrame)
{
    if (!startLevel2())
    {
        state.SkipWithError("the demo disc's second level did not load");
        return;
    }
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    for (auto _ : state)
    {
        advance(secondsPerFrame);
        Game::Run();
    }
    setAllocationCounters(state, Qorv::Memory::GetAllocationCount() - engineBefore,
                          guHostNews.load(std::memory_order_relaxed) - hostBefore);
}

// One tick of simulation and a drawn frame.
void BM_Level2Frame(benchmark::State& state)
{
    runFrames(state, kTickSeconds);
}
BENCHMARK(BM_Level2Frame)->Unit(benchmark::kMicrosecond);

// Baseline: the clock stands still, so no tick is due and nothing is drawn.
void BM_EmptyFrame(benchmark::State& state)
{
    runFrames(state, 0.0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
