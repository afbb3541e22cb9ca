// The game HUD on the second level with two local players and its split HUD
// stream (every per-player object but the psychokinesis menu's, which the
// stream leaves out). BM_GameHudUpdate times one CQEXHud::Update (both
// players' avatar HUDs, the reticules, the heat and the mission bars; a frame
// runs it once per local player). BM_MinimapTick times both players'
// minimaps with 100 blips each, half of them temporary (their fade far off),
// for one tick. Each has a baseline of as many CHudSprite::SetPosition calls
// as the work places objects (about 30 per player for the HUD, one per blip
// for the minimaps). Targets: at most 3 times the baseline, and
// "engine_allocs" and "host_news" 0.
#include "engine/core/memory/Memory.h"
#include "framework/hud/CHudSprite.h"
#include "framework/object/CPlacedLocatable.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr float kHudBenchFrame = 1.0f / 60.0f;
constexpr float kHudBenchTick = 0.0333667f;
constexpr int kHudBenchObjectsPerPlayer = 30;
constexpr unsigned int kHudBenchBlips = CMinimap::kMaxBlips;

class HudBenchDot : public CPlacedLocatable
{
public:
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPos; }
    Qorv::Vector3 mPos;
};

void hudBenchCounters(benchmark::State& state, uint64_t engineAllocs, uint64_t hostNews)
{
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}

// Times the body once per iteration, counting what it allocates.
template <class Body>
void hudBenchRun(benchmark::State& state, Body body)
{
    body(); // warm-up
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        body();
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
    }
    hudBenchCounters(state, engineAllocs, hostNews);
}

CQEXHud* hudBenchHud(benchmark::State& state)
{
    CQEXHud* hud = QorvBench::StartTwoPlayerLevel2() ? CQEXHud::Instance() : nullptr;
    if (!hud || hud->GetNumLocalPlayers() != 2 || !hud->GetMinimap(1))
    {
        state.SkipWithError("no two-player HUD on the second level");
        return nullptr;
    }
    return hud;
}

void BM_GameHudUpdate(benchmark::State& state)
{
    CQEXHud* hud = hudBenchHud(state);
    if (!hud)
        return;
    state.counters["objects_found"] = static_cast<double>(hud->GetObjectsFound());
    hudBenchRun(state, [hud] { hud->Update(kHudBenchFrame); });
}
BENCHMARK(BM_GameHudUpdate);

// As many sprite placements as the two players' HUDs make.
void BM_GameHudUpdateBaseline(benchmark::State& state)
{
    CHudSprite sprite;
    float x = 0.0f;
    hudBenchRun(state, [&sprite, &x] {
        for (int i = 0; i < 2 * kHudBenchObjectsPerPlayer; ++i)
            sprite.SetPosition(x += 1.0f, 2.0f);
        benchmark::DoNotOptimize(sprite);
    });
}
BENCHMARK(BM_GameHudUpdateBaseline);

void BM_MinimapTick(benchmark::State& state)
{
    CQEXHud* hud = hudBenchHud(state);
    if (!hud)
        return;
    CMinimap* minimaps[2] = {hud->GetMinimap(0), hud->GetMinimap(1)};
    std::vector<std::unique_ptr<HudBenchDot>> dots;
    for (CMinimap* minimap : minimaps)
        minimap->Clear();
    for (unsigned int i = 0; i < kHudBenchBlips; ++i)
    {
        dots.push_back(std::make_unique<HudBenchDot>());
        HudBenchDot* dot = dots.back().get();
        dot->mPos = Qorv::Vector3(static_cast<float>(i % 20) * 4.0f - 40.0f, 0.0f, static_cast<float>(i / 20) * 9.0f);
        for (CMinimap* minimap : minimaps)
            if (i % 2 == 0)
                minimap->AddBlip(i % 4 == 0 ? CMapBlip::ENEMY : CMapBlip::LANDING_ZONE, dot, false);
            else
                minimap->AddTemporaryBlip(CMapBlip::ENEMYSHOT, 1.0e9f, 1.0f, dot, false);
    }
    if (minimaps[0]->GetNumBlips() != kHudBenchBlips || minimaps[1]->GetNumBlips() != kHudBenchBlips)
    {
        state.SkipWithError("the minimaps did not take 100 blips each");
        return;
    }
    hudBenchRun(state, [&minimaps] {
        for (CMinimap* minimap : minimaps)
            minimap->PreCollideUpdate(kHudBenchTick);
    });
    state.counters["blips"] = static_cast<double>(minimaps[0]->GetNumBlips() + minimaps[1]->GetNumBlips());
    for (CMinimap* minimap : minimaps)
        minimap->Clear();
}
BENCHMARK(BM_MinimapTick);

// As many sprite placements as the two minimaps make.
void BM_MinimapTickBaseline(benchmark::State& state)
{
    CHudSprite sprite;
    float x = 0.0f;
    hudBenchRun(state, [&sprite, &x] {
        for (unsigned int i = 0; i < 2 * kHudBenchBlips; ++i)
            sprite.SetPosition(x += 1.0f, 2.0f);
        benchmark::DoNotOptimize(sprite);
    });
}
BENCHMARK(BM_MinimapTickBaseline);

} // namespace
