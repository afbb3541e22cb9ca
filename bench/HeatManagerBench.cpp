// The heat manager's tick over a full spawned-object table (the caps plus 50
// entries) of live crates on the second level with two local players, half
// in the players' ring out of view and half inside the inner radius.
// "us_per_update" is one CHeatManager::Update; "engine_allocs" and
// "host_news" count its allocations, which must be 0. The baseline computes
// CalcPlayerDonutPos for the same entries and players in a plain loop; the
// update should stay within 1.5 times it.
#include "engine/core/memory/Memory.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "framework/camera/CCamera.h"
#include "framework/object/CObjectRegistry.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/player/CLocalPlayer.h"
#include "game/player/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CPropArchetype.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr float kHeatTick = 0.0333667f;
using H = CHeatManager;

// A heat manager set up as a level record would, its table filled with
// crates around the two players; everything goes again with it.
class FullHeatTable
{
public:
    FullHeatTable()
    {
        if (!QorvBench::StartTwoPlayerLevel2() || H::Instance())
            return;
        CPropArchetype* crate = nullptr;
        if (CObjectRegistry::spCurrentManager)
            if (CNamedObject* named = CObjectRegistry::spCurrentManager->GetObjectByName("CrateType"))
                crate = static_cast<CPropArchetype*>(named->GetAs(&CPropArchetype::s_ClassInfo));
        if (!crate)
            return;
        mpHeat = new H();
        Set("Outer Radius (Zeth)", "30");
        Set("Outer Radius for Cars (Zeth)", "40");
        Set("Inner Radius (Zeth)", "6");
        Set("Inner Radius for Cars (Zeth)", "10");
        Set("Inner Radius to Despawn (Zeth)", "8");
        Set("Despawn Delay", "1000000000"); // nothing leaves during the run
        Set("Total Bipeds", "12");
        Set("Total Vehicles", "4");
        Set("Turret Cap", "1");
        Set("Multiplayer Cap Multiplier", "1");
        const char* levels[] = {"Heat Level 1 (Zeth)", "Heat Level 2 (Zeth)", "Heat Level 3 (Zeth)",
                                "Heat Level 4 (Zeth)", "Heat Level Cap (Zeth)"};
        const char* values[] = {"6", "14", "26", "38", "48"};
        for (int i = 0; i < 5; ++i)
            Set(levels[i], values[i]);
        if (mpHeat->PostStuff() != 0 || mpHeat->Init() != 0)
            return;
        Qorv::Vector3 centres[2];
        for (int player = 0; player < 2; ++player)
            H::GetPlayerSpawnCentre(player, centres[player]);
        const uint32_t count = mpHeat->GetTableCapacity();
        for (uint32_t i = 0; i < count; ++i)
        {
            CGameObject* made = crate->MakeObject();
            auto* prop = made ? static_cast<CGameOidProp*>(made->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
            if (!prop)
                return;
            // Odd entries in the ring (15 m), even ones inside the inner radius (3 m).
            const float angle = static_cast<float>(i) * 0.7f;
            const float reach = (i & 1u) ? 15.0f : 3.0f;
            const Qorv::Vector3 at =
                centres[i % 2] + Qorv::Vector3(reach * std::sin(angle), 0.0f, reach * std::cos(angle));
            prop->InitializePosition(at, Qorv::Quat());
            prop->Enable();
            if (!mpHeat->OnSpawnForce(prop, H::kHeatNone))
                return;
        }
        mbReady = mpHeat->GetSpawnedCount() == count;
    }
    ~FullHeatTable()
    {
        if (!mpHeat)
            return;
        // At once: the level does not run between the benchmark's runs.
        mpHeat->mbDespawnImmediately = true;
        while (mpHeat->GetSpawnedCount() != 0)
            if (!mpHeat->ForceDespawn(mpHeat->GetSpawned(0)->mpProp))
                break;
        CGameObject::DestroyObject(mpHeat);
        CGameObject::MaintainDefferedLists();
        CGameObject::PurgeDeadObjects();
    }
    FullHeatTable(const FullHeatTable&) = delete;
    FullHeatTable& operator=(const FullHeatTable&) = delete;

    bool IsReady() const { return mbReady; }
    H* Heat() const { return mpHeat; }

private:
    void Set(const char* label, const char* value)
    {
        if (Qorv::Property* property = H::sPropertyList.FindProperty(label))
            property->FromString(mpHeat, value);
    }

    H* mpHeat = nullptr;
    bool mbReady = false;
};

void BM_HeatManagerUpdate(benchmark::State& state)
{
    FullHeatTable table;
    if (!table.IsReady())
    {
        state.SkipWithError("no full heat table on the second level");
        return;
    }
    CHeatManager* heat = table.Heat();
    heat->Update(kHeatTick); // warm-up
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        heat->Update(kHeatTick);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
    }
    if (heat->GetSpawnedCount() != heat->GetTableCapacity())
        state.SkipWithError("the update removed entries");
    state.counters["entries"] = static_cast<double>(heat->GetSpawnedCount());
    state.counters["us_per_update"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeatManagerUpdate);

// The baseline: the ring test of every entry for every player.
void BM_HeatManagerDonutLoop(benchmark::State& state)
{
    FullHeatTable table;
    if (!table.IsReady())
    {
        state.SkipWithError("no full heat table on the second level");
        return;
    }
    CHeatManager* heat = table.Heat();
    for (auto _ : state)
    {
        int zones = 0;
        for (uint32_t i = 0; i < heat->GetSpawnedCount(); ++i)
        {
            const CHeatManager::SSpawnedInfo* entry = heat->GetSpawned(i);
            Qorv::Vector3 pos;
            entry->mpProp->GetProvidedPos(pos);
            for (int player = 0; player < CPlayerManager::smiNumPlayers; ++player)
                zones += heat->CalcPlayerDonutPos(player, pos, entry->meHeatType);
        }
        benchmark::DoNotOptimize(zones);
    }
    state.counters["us_per_update"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeatManagerDonutLoop);

} // namespace
