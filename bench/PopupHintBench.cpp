// The popup hint system's frame with 120 registered hints that trigger
// themselves, each answering false, on the second level played by one
// player: BM_PopupHintUpdate times one PopupHintSystem::Update (the gate,
// then every hint's display check, enabled test and trigger), beside a
// baseline of 120 plain virtual calls of the same hints' trigger. Targets: at
// most 2 times the baseline, and "engine_allocs" and "host_news" 0.
#include "engine/core/memory/Memory.h"
#include "framework/object/CObjectRegistry.h"
#include "game/hud/CPopupHint.h"
#include "game/hud/CPopupHintSystemParams.h"
#include "game/hud/PopupHintSystem.h"
#include "game/state/CPlayerManager.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr float kHintBenchFrame = 1.0f / 30.0f;

class HintBenchQuiet : public CPopupHint
{
public:
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override { return dt < 0.0f; }
};

template <class Body>
void hintBenchRun(benchmark::State& state, Body body)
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
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}

// The level's hint params, a fresh registry with 120 quiet hints and one player.
class HintBenchSetup
{
public:
    bool Start()
    {
        if (!QorvBench::StartTwoPlayerLevel2())
            return false;
        CNamedObject* named = CObjectRegistry::spCurrentManager->GetObjectByName("HintParams");
        mpParams =
            named ? static_cast<CPopupHintSystemParams*>(named->GetAs(&CPopupHintSystemParams::s_ClassInfo)) : nullptr;
        if (!mpParams)
            return false;
        miPlayers = CPlayerManager::smiNumPlayers;
        CPlayerManager::smiNumPlayers = 1;
        PopupHintSystem::Initialize();
        PopupHintSystem::_setHintSystemParams(mpParams);
        for (unsigned int i = 0; i < PopupHintSystem::kMaxHints; ++i)
        {
            auto* hint = new HintBenchQuiet();
            hint->SetName(("BenchHint" + std::to_string(i)).c_str());
            hint->Init();
            hint->Enable();
            mHints.push_back(hint);
        }
        CGameObject::MaintainDefferedLists();
        for (HintBenchQuiet* hint : mHints)
            PopupHintSystem::_addHint(hint);
        return PopupHintSystem::GetTriggerListCount() == PopupHintSystem::kMaxHints && PopupHintSystem::IsActive() &&
               mHints.back()->IsEnabled();
    }
    ~HintBenchSetup()
    {
        for (HintBenchQuiet* hint : mHints)
            CGameObject::DestroyObject(hint);
        CGameObject::PurgeDeadObjects();
        PopupHintSystem::Initialize();
        if (mpParams)
            PopupHintSystem::_setHintSystemParams(mpParams);
        if (mpParams)
            CPlayerManager::smiNumPlayers = miPlayers;
    }
    std::vector<HintBenchQuiet*> mHints;

private:
    CPopupHintSystemParams* mpParams = nullptr;
    int miPlayers = 0;
};

void BM_PopupHintUpdate(benchmark::State& state)
{
    HintBenchSetup setup;
    if (!setup.Start())
    {
        state.SkipWithError("no hint params on the second level, or the hints did not register");
        return;
    }
    hintBenchRun(state, [] { PopupHintSystem::Update(kHintBenchFrame); });
    state.counters["hints"] = static_cast<double>(PopupHintSystem::GetTriggerListCount());
}
BENCHMARK(BM_PopupHintUpdate);

// As many virtual trigger calls as the walk makes.
void BM_PopupHintUpdateBaseline(benchmark::State& state)
{
    std::vector<std::unique_ptr<HintBenchQuiet>> hints;
    std::vector<CPopupHint*> calls;
    for (unsigned int i = 0; i < PopupHintSystem::kMaxHints; ++i)
    {
        hints.push_back(std::make_unique<HintBenchQuiet>());
        calls.push_back(hints.back().get());
    }
    hintBenchRun(state, [&calls] {
        bool any = false;
        for (CPopupHint* hint : calls)
            any = hint->TriggerHint(kHintBenchFrame) || any;
        benchmark::DoNotOptimize(any);
    });
}
BENCHMARK(BM_PopupHintUpdateBaseline);

} // namespace
