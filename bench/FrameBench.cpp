// A whole frame of the game: the demo disc's second level run through the
// frame loop on a manual clock, each frame one tick of simulation and a
// frame's drawing, beside an empty frame (no tick due, nothing drawn). The
// game runs with headless video: BM_DemoFrameDrawn draws on the GL backend
// (Mesa's software GL), BM_Level2Frame records the same commands with no
// backend to run them. Each figure comes with the allocations per frame from
// the memory manager ("engine_allocs") and from the global operator new
// ("host_news"), counted after the level has settled; both should be 0.
// BM_Level2Tick times the main game mode's phases of one tick on the same
// level (its managers in their fixed order, without the physics step and the
// drawing), beside BM_Level2EmptyTick (the same phases with no time to
// simulate); the budget is 1/20 of a console frame, 1.67 ms. Each figure also
// gives every memory region's high-water mark ("hw_*_KB", used bytes at the
// most since start-up) and the list nodes taken from the heap because the
// global list pool was full ("list_fallbacks" per iteration, should be 0).
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/StandardRegion.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/main/MemoryLayout.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "game/main/GameMemoryLayout.h"
#include "platform/GpuBackend.h"
#include "platform/HostTime.h"
#include "platform/Log.h"
#include "platform/gx/Gx.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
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
    static const char sOwner = 0;
    if (QorvBench::HoldsLevel(&sOwner))
        return true;
    Qorv::Platform::SetTickSource(manualTicks);
    if (!QorvBench::StartGameOnce() || !Qorv::FileIO::SetDiscRoot(QORV_DEMO_DISC))
        return false;
    QorvBench::TakeLevel(&sOwner);
    g_IniData.muNumLocalPlayers = 1;
    Game::RequestLoadLevel("Level2.stream", nullptr, false);
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
    {
        advance(kTickSeconds);
        Game::Run();
    }
    return GameState::IsLevelPresent();
}

void setAllocationCounters(benchmark::State& state, uint64_t engine, uint64_t host)
{
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engine), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(host), benchmark::Counter::kAvgIterations);
}

void setMemoryCounters(benchmark::State& state, uint64_t fallbacksBefore)
{
    static const char* const kNames[kNumMemRegions] = {
        "hw_core_KB",    "hw_global_KB",  "hw_level_KB",     "hw_scratch_KB",  "hw_physics_KB",
        "hw_scripts_KB", "hw_mem1gfx_KB", "hw_mem1level_KB", "hw_mem1core_KB",
    };
    for (int region = 0; region < kNumMemRegions; ++region)
        if (const auto* standard =
                static_cast<const Qorv::Memory::StandardRegion*>(GetMemRegion(static_cast<EMemRegion>(region))))
            state.counters[kNames[region]] = (standard->GetSize() - standard->GetLowestFreeBytes()) / 1024.0;
    state.counters["list_fallbacks"] =
        benchmark::Counter(static_cast<double>(GameMemoryLayout::GetListNodeFallbackCount() - fallbacksBefore),
                           benchmark::Counter::kAvgIterations);
}

// Allocation, high-water and list-node figures of a timed loop.
template <typename Step>
void runMeasured(benchmark::State& state, Step step)
{
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    const uint64_t fallbacksBefore = GameMemoryLayout::GetListNodeFallbackCount();
    for (auto _ : state)
        step();
    setAllocationCounters(state, Qorv::Memory::GetAllocationCount() - engineBefore,
                          guHostNews.load(std::memory_order_relaxed) - hostBefore);
    setMemoryCounters(state, fallbacksBefore);
}

void runFrames(benchmark::State& state, double secondsPerFrame)
{
    if (!startLevel2())
    {
        state.SkipWithError("the demo disc's second level did not load");
        return;
    }
    runMeasured(state, [&] {
        advance(secondsPerFrame);
        Game::Run();
    });
}

// The main game mode's phases of one tick, as the frame loop calls them.
void runTicks(benchmark::State& state, float dt)
{
    CGameMode* mode = startLevel2() ? GameState::GetGameMode() : nullptr;
    if (!mode)
    {
        state.SkipWithError("the demo disc's second level has no game mode");
        return;
    }
    runMeasured(state, [&] {
        mode->SystemTickUpdate();
        mode->PreCollideUpdate(dt);
        mode->PostCollideUpdate(dt);
        mode->GameRunUpdate(dt);
    });
}

// The GL backend, timed: the wall time spent running commands on GL (the
// backend's translation and the driver, including its waits for the
// rasteriser) is what a frame spends outside the game.
class TimedBackend final : public Qorv::Gx::Backend
{
public:
    explicit TimedBackend(Qorv::Gx::Backend* gl) : mpGl(gl) {}

    void Execute(const Qorv::Gx::Command& command) override
    {
        const auto start = std::chrono::steady_clock::now();
        mpGl->Execute(command);
        mfSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void ReadPixMetric(Qorv::Gx::PixMetric& metric) override
    {
        const auto start = std::chrono::steady_clock::now();
        mpGl->ReadPixMetric(metric);
        mfSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    double mfSeconds = 0.0;

private:
    Qorv::Gx::Backend* mpGl;
};

// One tick of simulation and a frame's drawing, recorded and dropped.
void BM_Level2Frame(benchmark::State& state)
{
    Qorv::Gx::Backend* gl = startLevel2() ? Qorv::Gx::GetBackend() : nullptr;
    Qorv::Gx::SetBackend(nullptr);
    runFrames(state, kTickSeconds);
    Qorv::Gx::SetBackend(gl);
}
BENCHMARK(BM_Level2Frame)->Unit(benchmark::kMicrosecond);

// One tick of simulation and a frame drawn on GL: both views, shadows and
// effects, bloom and depth blur. "frame_ms" is the frame's wall time,
// "game_cpu_ms" what of it is the game's own (the frame less its time in the
// GL backend), "gl_ms" the rest. The budget: 11 ms a frame, 3.3 ms of it the
// game's (a console frame is 33.4 ms).
void BM_DemoFrameDrawn(benchmark::State& state)
{
    if (!startLevel2() || !Qorv::Platform::GpuIsUp() || !Qorv::Gx::GetBackend())
    {
        state.SkipWithError("no second level drawn on OpenGL");
        return;
    }
    Qorv::Gx::Backend* gl = Qorv::Gx::GetBackend();
    TimedBackend timed(gl);
    Qorv::Gx::SetBackend(&timed);
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    double frameSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        advance(kTickSeconds);
        Game::Run();
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    setAllocationCounters(state, Qorv::Memory::GetAllocationCount() - engineBefore,
                          guHostNews.load(std::memory_order_relaxed) - hostBefore);
    Qorv::Gx::SetBackend(gl);
    const auto perFrameMs = [&](double seconds) {
        return benchmark::Counter(seconds * 1000.0, benchmark::Counter::kAvgIterations);
    };
    state.counters["frame_ms"] = perFrameMs(frameSeconds);
    state.counters["game_cpu_ms"] = perFrameMs(frameSeconds - timed.mfSeconds);
    state.counters["gl_ms"] = perFrameMs(timed.mfSeconds);
}
BENCHMARK(BM_DemoFrameDrawn)->Unit(benchmark::kMillisecond);

// Baseline: the clock stands still, so no tick is due and nothing is drawn.
void BM_EmptyFrame(benchmark::State& state)
{
    runFrames(state, 0.0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_Level2Tick(benchmark::State& state)
{
    runTicks(state, static_cast<float>(kTickSeconds));
}
BENCHMARK(BM_Level2Tick)->Unit(benchmark::kMicrosecond);

// Baseline: the same phases with dt 0 (the post-collision phase then does nothing).
void BM_Level2EmptyTick(benchmark::State& state)
{
    runTicks(state, 0.0f);
}
BENCHMARK(BM_Level2EmptyTick)->Unit(benchmark::kMicrosecond);

} // namespace
