// Per draw, a shader set-up has changed the two stages it uses; the backend
// brings those parts of its program key up to date from the state the
// commands left and finds the program in the cache (ProgramCache::Select, as
// GlPrograms does). Eight states take turns
// (their stage 0 differs). Beside it, in the same run, a std::unordered_map
// lookup of a 64-bit key per draw. Target: at most twice the baseline.
#include "platform/gx/GxTev.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

namespace Gx = Qorv::Gx;

constexpr int kStates = 8;
constexpr int kDraws = 1000;

// Two lit stages; stage 0's variants differ in inputs, operation and konst selection.
std::vector<Gx::TevStage> makeVariants(Gx::State& state)
{
    state.muNumTevStages = 2;
    state.muNumChans = 1;
    state.maChan[0].mbEnabled = true;
    state.maChan[0].muLightMask = 0xF;
    state.maChan[0].meDiffuse = Gx::kDiffuseClamp;
    state.maChan[0].meAttn = Gx::kAttnSpot;
    for (uint32_t t = 0; t < 2; ++t)
    {
        state.maTev[t].muChannel = Gx::kChannelColor0A0;
        state.maTev[t].muTexMap = static_cast<uint8_t>(t);
        state.maTev[t].muTexCoord = 0;
        state.maTev[t].mauColorIn[1] = Gx::kCcTexC;
        state.maTev[t].mauColorIn[2] = static_cast<uint8_t>(t == 0 ? Gx::kCcRasC : Gx::kCcPrev);
    }
    std::vector<Gx::TevStage> variants(kStates, state.maTev[0]);
    for (int i = 0; i < kStates; ++i)
    {
        variants[i].mauColorIn[3] = static_cast<uint8_t>(i % 2 ? Gx::kCcC0 : Gx::kCcZero);
        variants[i].mauColorOp[0] = static_cast<uint8_t>(i % 4 >= 2 ? Gx::kTevSub : Gx::kTevAdd);
        variants[i].muKColorSel = static_cast<uint8_t>(i / 4);
    }
    return variants;
}

void BM_PackAndFindProgram1000(benchmark::State& state)
{
    Gx::State base;
    const std::vector<Gx::TevStage> variants = makeVariants(base);
    std::vector<Gx::State> states(kStates, base);
    Gx::ProgramCache cache;
    Gx::ProgramCursor cursor;
    for (int i = 0; i < kStates; ++i)
    {
        states[i].maTev[0] = variants[i];
        if (cache.Select(states[i], Gx::kKeyAll, cursor) == Gx::ProgramCache::kNone)
            cache.Insert(cursor, static_cast<uint32_t>(i));
    }
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (int d = 0; d < kDraws; ++d)
            sum += cache.Select(states[d % kStates], 0x3u, cursor);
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
