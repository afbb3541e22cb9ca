// Object-model figures per frame: the three update passes over 1,000 active
// objects and the maintenance of 1,000 queued enables, each reported as a
// share of the 33.37 ms frame ("frame_share", a plain fraction: 300u is
// 0.03 %), beside the same calls made from a plain vector.
#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"
#include "framework/object/CGameObject.h"
#include "framework/update/CUpdateManager.h"
#include "framework/update/CUpdateObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 1000;
constexpr double kFrameSeconds = 0.03337;

// The pre pass adds dt and the post pass takes the same dt off, so one iteration raises the sum by
// about one runTime. Each call writes a member, so it has an effect that can be read after the
// loop.
class CountingUpdater : public CUpdateObject
{
public:
    void PreCollideUpdate(float dt) override { mfSum += dt; }
    void PostCollideUpdate(float dt) override { mfSum -= dt; }
    void PerFrameUpdate(float runTime) override { mfSum += runTime; }
    float mfSum = 0.0f;
};

class EnabledObject : public CGameObject
{
public:
    int miEnables = 0;

protected:
    void _onEnable() override { ++miEnables; }
};

// Seconds per iteration over the frame length.
benchmark::Counter frameShare(const benchmark::State& state)
{
    // kIsRate divides the value by the elapsed seconds and kInvert flips the result, giving time /
    // (iterations * 0.03337). At 10 us an iteration that is 0.00001 / 0.03337, about 0.0003, shown
    // as 300u.
    return benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_UpdatePasses(benchmark::State& state)
{
    CUpdateManager manager;
    std::vector<std::unique_ptr<CountingUpdater>> objects;
    for (int i = 0; i < kObjects; ++i)
    {
        objects.push_back(std::make_unique<CountingUpdater>());
        // The manager is given a raw pointer while the vector keeps ownership. Each object has its
        // own heap block, so its address holds when the vector grows.
        manager.ActivateObject(objects.back().get());
    }
    for (auto _ : state)
    {
        manager.PreCollideUpdate(0.0333667f);
        manager.PostCollideUpdate(0.0333667f);
        manager.PerFrameUpdate(0.0333667f);
    }
    benchmark::DoNotOptimize(objects.front()->mfSum);
    // One item is one virtual call, 3,000 an iteration. The baseline counts the same way, so the
    // two item rates compare directly.
    state.SetItemsProcessed(state.iterations() * kObjects * 3);
    state.counters["frame_share"] = frameShare(state);
    objects.clear(); // deactivate while the manager exists
}
BENCHMARK(BM_UpdatePasses);

// Baseline: the same three virtual calls per object from a plain vector.
void BM_UpdatePassesBaselineVector(benchmark::State& state)
{
    std::vector<std::unique_ptr<CountingUpdater>> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(std::make_unique<CountingUpdater>());
    std::vector<CUpdateObject*> list;
    for (auto& o : objects)
        list.push_back(o.get());
    for (auto _ : state)
    {
        // Three separate loops, as the manager makes three passes: one merged loop would visit
        // each object once instead of three times and change the memory access pattern being
        // compared.
        for (CUpdateObject* o : list)
            o->PreCollideUpdate(0.0333667f);
        for (CUpdateObject* o : list)
            o->PostCollideUpdate(0.0333667f);
        for (CUpdateObject* o : list)
            o->PerFrameUpdate(0.0333667f);
    }
    benchmark::DoNotOptimize(objects.front()->mfSum);
    state.SetItemsProcessed(state.iterations() * kObjects * 3);
    state.counters["frame_share"] = frameShare(state);
}
BENCHMARK(BM_UpdatePassesBaselineVector);

void BM_MaintainThousandQueuedEnables(benchmark::State& state)
{
    Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
    CGameObject::InitGlobalLists();
    std::vector<std::unique_ptr<EnabledObject>> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(std::make_unique<EnabledObject>());
    for (auto _ : state)
    {
        // Only the maintenance call is timed. Each round first disables the objects, so that the
        // enables made under the lock are real changes again, and releases the lock before the
        // lists are maintained.
        state.PauseTiming();
        for (auto& o : objects)
            o->Disable();
        CGameObject::LockEnableDisable(true);
        for (auto& o : objects)
            o->Enable();
        CGameObject::LockEnableDisable(false);
        state.ResumeTiming();
        CGameObject::MaintainDefferedLists();
    }
    // Reading a count that _onEnable raises keeps the result of the enables in use.
    benchmark::DoNotOptimize(objects.front()->miEnables);
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["frame_share"] = frameShare(state);
}
BENCHMARK(BM_MaintainThousandQueuedEnables);

} // namespace
