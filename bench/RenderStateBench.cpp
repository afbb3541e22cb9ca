// Setting an unchanged render state and dispatching, 1,200 times (a frame's
// opaque queue), beside 1,200 empty calls in the same run: the dirty mask
// should make the pair cost little more than a call, and send nothing.
#include "engine/gfx/device/RenderContext.h"
#include "platform/gx/Gx.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPairs = 1200;

class CountingBackend : public Qorv::Gx::Backend
{
public:
    void Execute(const Qorv::Gx::Command&) override { ++muSent; }
    uint64_t muSent = 0;
};

__attribute__((noinline)) void emptyCall(Qorv::RenderContext* context)
{
    benchmark::DoNotOptimize(context);
}

void BM_SetAndDispatchUnchangedState1200(benchmark::State& state)
{
    std::vector<uint32_t> fifo(16384);
    Qorv::Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    CountingBackend gpu;
    Qorv::Gx::SetBackend(&gpu);
    Qorv::RenderContext context;
    Qorv::BlendState blend;
    context.SetBlendState(&blend);
    context.DispatchState(false);
    Qorv::Gx::Flush();
    gpu.muSent = 0;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
        {
            context.SetBlendState(&blend);
            context.DispatchState(false);
            benchmark::ClobberMemory();
        }
    Qorv::Gx::Flush();
    state.counters["sent"] = static_cast<double>(gpu.muSent);
    if (gpu.muSent != 0)
        state.SkipWithError("unchanged states reached the device");
    Qorv::Gx::SetBackend(nullptr);
    Qorv::Gx::Shutdown();
}
BENCHMARK(BM_SetAndDispatchUnchangedState1200);

// Baseline: 1,200 calls of an empty function.
void BM_EmptyCall1200(benchmark::State& state)
{
    Qorv::RenderContext context;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
        {
            emptyCall(&context);
            benchmark::ClobberMemory();
        }
}
BENCHMARK(BM_EmptyCall1200);

} // namespace
