// Allocate/free pairs with 1,000 live blocks, through the token allocator (the
// game's layout: region selection, then the region under the allocation lock,
// which a thread alone takes through its bias) and through glibc in the same
// run; the bare region (no lock, no region selection) shows what the memory
// system adds. The mixed workload runs on 4 threads at once: 60 % pool sizes,
// 40 % 100-4,000 bytes, every one placed as a single serial order would; on
// one thread it shows the bound that serial placement sets.
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/StandardRegion.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

constexpr size_t kLive = 1000;

struct Workload
{
    std::vector<size_t> sizes;   // per replacement
    std::vector<size_t> indices; // which live block is replaced
};

const Workload& GetWorkload(bool pooled)
{
    static Workload workloads[2];
    Workload& w = workloads[pooled ? 1 : 0];
    if (w.sizes.empty())
    {
        std::mt19937 random(pooled ? 7 : 9);
        for (size_t i = 0; i < 4096; ++i)
        {
            w.sizes.push_back(pooled ? 1 + random() % 64 : 100 + random() % 3901);
            w.indices.push_back(random() % kLive);
        }
    }
    return w;
}

template <typename Allocate, typename Release>
void RunPairs(benchmark::State& state, bool pooled, Allocate allocate, Release release)
{
    const Workload& w = GetWorkload(pooled);
    std::vector<void*> live(kLive);
    for (size_t i = 0; i < kLive; ++i)
        live[i] = allocate(w.sizes[i]);
    size_t step = 0;
    for (auto _ : state)
    {
        const size_t index = w.indices[step];
        release(live[index]);
        live[index] = allocate(w.sizes[step]);
        benchmark::DoNotOptimize(live[index]);
        step = (step + 1) & 4095;
    }
    for (void* block : live)
        release(block);
    state.SetItemsProcessed(state.iterations());
}

void* TokenMalloc(size_t size)
{
    return Qorv::Memory::Malloc(size, g_pDefaultToken);
}

// A standalone region shaped like the game's Level region, outside the memory system.
Qorv::Memory::StandardRegion* GetBareRegion()
{
    static Qorv::Memory::StandardRegion* spRegion = nullptr;
    if (!spRegion)
    {
        const uint32_t size = 0x2880000 * 2;
        Qorv::Memory::MemPoolEntry pools[4] = {
            {true, 16, 75000}, {true, 32, 33000}, {true, 48, 19000}, {true, 64, 15000}};
        spRegion = new (std::aligned_alloc(64, size)) Qorv::Memory::StandardRegion();
        spRegion->Init(size, 8, pools, 0, "Bare", "");
    }
    return spRegion;
}

void* BareMalloc(size_t size)
{
    return GetBareRegion()->Alloc(size, nullptr, Qorv::Memory::kDefaultAlignment, false);
}

void BareFree(void* block)
{
    GetBareRegion()->Free(block);
}

void BM_BareRegion_PoolSized(benchmark::State& state)
{
    RunPairs(state, true, BareMalloc, BareFree);
}

void BM_BareRegion_HeapSized(benchmark::State& state)
{
    RunPairs(state, false, BareMalloc, BareFree);
}

void BM_TokenAllocator_PoolSized(benchmark::State& state)
{
    RunPairs(state, true, TokenMalloc, Qorv::Memory::Free);
}

void BM_Glibc_PoolSized(benchmark::State& state)
{
    RunPairs(state, true, std::malloc, std::free);
}

void BM_TokenAllocator_HeapSized(benchmark::State& state)
{
    RunPairs(state, false, TokenMalloc, Qorv::Memory::Free);
}

void BM_Glibc_HeapSized(benchmark::State& state)
{
    RunPairs(state, false, std::malloc, std::free);
}

// Each thread replaces blocks of its own 250 live ones. Timed, each
// replacement is clocked and the longest (in microseconds, averaged over the
// threads) shows how long a thread may be kept waiting for the lock.
template <typename Allocate, typename Release>
void RunMixed(benchmark::State& state, Allocate allocate, Release release, bool timed = false)
{
    constexpr size_t kThreadLive = 250;
    std::mt19937 random(31 + state.thread_index());
    std::vector<size_t> sizes(4096), indices(4096);
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        sizes[i] = random() % 10 < 6 ? 1 + random() % 64 : 100 + random() % 3901;
        indices[i] = random() % kThreadLive;
    }
    std::vector<void*> live(kThreadLive);
    for (size_t i = 0; i < kThreadLive; ++i)
        live[i] = allocate(sizes[i]);
    size_t step = 0;
    std::chrono::steady_clock::duration longest{};
    for (auto _ : state)
    {
        const auto start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        const size_t index = indices[step];
        release(live[index]);
        live[index] = allocate(sizes[step]);
        benchmark::DoNotOptimize(live[index]);
        step = (step + 1) & 4095;
        if (timed)
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    for (void* block : live)
        release(block);
    state.SetItemsProcessed(state.iterations());
    if (timed)
        state.counters["longest_us"] = benchmark::Counter(std::chrono::duration<double, std::micro>(longest).count(),
                                                          benchmark::Counter::kAvgThreads);
}

void BM_TokenAllocator_Mixed(benchmark::State& state)
{
    RunMixed(state, TokenMalloc, Qorv::Memory::Free);
}

void BM_Glibc_Mixed(benchmark::State& state)
{
    RunMixed(state, std::malloc, std::free);
}

void BM_TokenAllocator_MixedTimed(benchmark::State& state)
{
    RunMixed(state, TokenMalloc, Qorv::Memory::Free, true);
}

} // namespace

// Many heap blocks made and then all freed, in the order made, the reverse
// order or shuffled (as a failed load's resource lists free them): the cost
// per block must stay flat as the count grows, or a large count stalls.
// glibc beside it, which for blocks this small merges nothing and touches
// only the freed block, shows what the memory alone costs once the blocks
// outgrow the caches.
template <typename Allocate, typename Release>
void RunFreeMany(benchmark::State& state, Allocate allocate, Release release)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const int order = static_cast<int>(state.range(1));
    std::vector<void*> blocks(count);
    std::mt19937 random(11);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (void*& block : blocks)
            block = allocate(96);
        if (order == 1)
            std::reverse(blocks.begin(), blocks.end());
        else if (order == 2)
            std::shuffle(blocks.begin(), blocks.end(), random);
        state.ResumeTiming();
        for (void* block : blocks)
            release(block);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_BareRegion_FreeMany(benchmark::State& state)
{
    RunFreeMany(state, BareMalloc, BareFree);
}

void BM_Glibc_FreeMany(benchmark::State& state)
{
    RunFreeMany(state, std::malloc, std::free);
}

BENCHMARK(BM_BareRegion_PoolSized);
BENCHMARK(BM_TokenAllocator_PoolSized);
BENCHMARK(BM_Glibc_PoolSized);
BENCHMARK(BM_BareRegion_HeapSized);
BENCHMARK(BM_TokenAllocator_HeapSized);
BENCHMARK(BM_Glibc_HeapSized);
BENCHMARK(BM_TokenAllocator_Mixed)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Glibc_Mixed)->Threads(4)->UseRealTime();
BENCHMARK(BM_TokenAllocator_MixedTimed)->Threads(4)->UseRealTime();
BENCHMARK(BM_BareRegion_FreeMany)
    ->ArgsProduct({{1 << 12, 1 << 15, 1 << 19}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Glibc_FreeMany)
    ->ArgsProduct({{1 << 12, 1 << 15, 1 << 19}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
