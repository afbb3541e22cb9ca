// The AI scheduler's cost per tick with full schedules of no-op processes,
// beside a plain loop making the same virtual calls; and its budget clock's
// reading alone.
#include "engine/ai/AgentManager.h"
#include "engine/ai/Process.h"
#include "engine/ai/ProcessManager.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/core/system/StopWatch.h"
#include "platform/HostTime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class NoOp : public Qorv::Process
{
public:
    explicit NoOp(uint32_t frequency) : Process(250, frequency) {}
    uint32_t Execute(Qorv::ProcessParameters&, float timeLeft) override
    {
        benchmark::DoNotOptimize(timeLeft);
        return 1;
    }
};

// 256 processes per manager; frequency 1 makes every one due every tick.
void BM_AgentManagerTick(benchmark::State& state)
{
    const uint32_t frequency = static_cast<uint32_t>(state.range(0));
    auto manager = std::make_unique<Qorv::AgentManager>();
    std::vector<std::unique_ptr<NoOp>> processes;
    Qorv::ProcessManager* managers[] = {&manager->GetPerceiveManager(), &manager->GetBehaviorManager(),
                                        &manager->GetResponseManager()};
    for (Qorv::ProcessManager* m : managers)
        for (uint32_t i = 0; i < Qorv::ProcessManager::kCapacity; ++i)
        {
            processes.push_back(std::make_unique<NoOp>(frequency));
            m->AddProcess(processes.back().get(), nullptr);
        }
    for (auto _ : state)
        manager->Update(0.0333667f, 0.003f);
}
BENCHMARK(BM_AgentManagerTick)->Arg(1)->Arg(4);

// Baseline: the same 768 virtual calls in a plain loop.
void BM_AgentManagerTickBaseline(benchmark::State& state)
{
    std::vector<std::unique_ptr<NoOp>> processes;
    for (uint32_t i = 0; i < 3 * Qorv::ProcessManager::kCapacity; ++i)
        processes.push_back(std::make_unique<NoOp>(1));
    Qorv::ProcessParameters entry;
    for (auto _ : state)
        for (auto& p : processes)
            p->Execute(entry, 0.001f);
}
BENCHMARK(BM_AgentManagerTickBaseline);

// The budget clock alone: one fast tick reading, and the stopwatch built on it.
void warmFastTicks()
{
    // The counter's rate is taken over the first 50 ms of use.
    const uint64_t until = Qorv::Platform::GetTicks() + Qorv::Platform::kTicksPerSecond / 15;
    while (Qorv::Platform::GetTicks() < until)
        Qorv::Platform::GetFastTicks();
}

void BM_FastTicksRead(benchmark::State& state)
{
    warmFastTicks();
    for (auto _ : state)
        benchmark::DoNotOptimize(Qorv::Platform::GetFastTicks());
}
BENCHMARK(BM_FastTicksRead)->MinTime(0.2);

void BM_FastStopWatchSeconds(benchmark::State& state)
{
    warmFastTicks();
    Qorv::StopWatch watch(Qorv::StopWatch::EClock::kFast);
    watch.Start();
    for (auto _ : state)
        benchmark::DoNotOptimize(watch.GetSeconds());
}
BENCHMARK(BM_FastStopWatchSeconds)->MinTime(0.2);

} // namespace
