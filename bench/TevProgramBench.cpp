// Per draw, the backend packs the stage, channel, alpha-compare and fog state
// into a program key and finds its program in the cache. Measured over a
// frame's worth of draws cycling through eight states (one to three stages,
// lit and unlit), beside a std::unordered_map lookup of a 64-bit key per draw
// in the same run. Target: at most twice the baseline.
#include "platform/gx/GxTev.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

namespace Gx = Qorv::Gx;

constexpr int kStates = 8;
constexpr int kDraws = 1000;

std::vector<Gx::State> makeStates()
{
    std::vector<Gx::State> states(kStates);
    for (int i = 0; i < kStates; ++i)
    {
        Gx::State& s = states[i];
        s.muNumTevStages = 1 + i % 3;
        s.muNumChans = 1;
        for (uint32_t t = 0; t < s.muNumTevStages; ++t)
        {
            s.maTev[t].muChannel = Gx::kChannelColor0A0;
            s.maTev[t].muTexMap = static_cast<uint8_t>(t);
            s.maTev[t].muTexCoord = static_cast<uint8_t>(t);
            s.maTev[t].mauColorIn[1] = Gx::kCcTexC;
            s.maTev[t].mauColorIn[2] = static_cast<uint8_t>(t == 0 ? Gx::kCcRasC : Gx::kCcPrev);
        }
        s.maChan[0].mbEnabled = i % 2 == 1;
        s.maChan[0].muLightMask = 0xFu >> (i % 4);
        s.maChan[0].meDiffuse = Gx::kDiffuseClamp;
        s.maChan[0].meAttn = Gx::kAttnSpot;
        s.meAlphaComp0 = i % 4 == 3 ? Gx::kCompareGreater : Gx::kCompareAlways;
    }
    return states;
}

void BM_PackAndFindProgram1000(benchmark::State& state)
{
    const std::vector<Gx::State> states = makeStates();
    Gx::ProgramCache cache;
    Gx::ProgramKey key;
    for (int i = 0; i < kStates; ++i)
    {
        Gx::PackProgramKey(states[i], key);
        cache.Insert(key, static_cast<uint32_t>(i));
    }
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (int d = 0; d < kDraws; ++d)
        {
            Gx::PackProgramKey(states[d % kStates], key);
            sum += cache.Find(key);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PackAndFindProgram1000);

// Baseline: a 64-bit key looked up per draw.
void BM_UnorderedMapLookup1000(benchmark::State& state)
{
    std::unordered_map<uint64_t, uint32_t> map;
    std::vector<uint64_t> keys(kStates);
    for (int i = 0; i < kStates; ++i)
    {
        keys[i] = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
        map.emplace(keys[i], static_cast<uint32_t>(i));
    }
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (int d = 0; d < kDraws; ++d)
        {
            uint64_t k = keys[d % kStates];
            benchmark::DoNotOptimize(k);
            sum += map.find(k)->second;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_UnorderedMapLookup1000);

} // namespace
