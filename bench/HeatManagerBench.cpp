// The heat manager's tick over a full spawned-object table (the caps plus 50
// entries) of live crates on the second level with two local players, half
// in the players' ring out of view and half inside the inner radius.
// "us_per_update" is one CHeatManager::Update; "engine_allocs" and
// "host_news" count its allocations, which must be 0. The baseline computes
// CalcPlayerDonutPos for the same entries and players in a plain loop; the
// update should stay within 1.5 times it.
// BM_HeatSpawnUnions puts 30 spawn area unions of three areas each in the
// first player's ring and times the tick with the unions taking their turns:
// /0 the ordinary tick once the areas in front have spawned (target: at most
// 1/20 of a tick, 0 allocations), /1 the worst one, every union spawning with
// the whole outer radius open (target: at most one tick; the allocations are
// those of the objects it makes). "ground_probes" and "grid_queries" count
// the spawn tests' rays and grid queries per tick.
#include "engine/collision/ISect.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "framework/camera/CCamera.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectRegistry.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CPropArchetype.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr float kHeatTick = 0.0333667f;
using H = CHeatManager;

// A heat manager set up as a level record would, its table filled with
// crates around the two players (unless told to leave it empty); everything
// goes again with it.
class FullHeatTable
{
public:
    explicit FullHeatTable(bool fill = true)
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
        mpCrate = crate;
        if (!fill)
        {
            mbReady = true;
            return;
        }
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
    CPropArchetype* Crate() const { return mpCrate; }

private:
    void Set(const char* label, const char* value)
    {
        if (Qorv::Property* property = H::sPropertyList.FindProperty(label))
            property->FromString(mpHeat, value);
    }

    H* mpHeat = nullptr;
    CPropArchetype* mpCrate = nullptr;
    bool mbReady = false;
};

// A spawn area set up in code: one row of crates at every heat level, one alive.
class CBenchSpawnArea : public CSpawnArea
{
public:
    void Configure(CBasePropArchetype* archetype, float size)
    {
        mfWidth = mfDepth = size;
        mapArchetype[0] = archetype;
        mauMinHeat[0] = 0;
        mauMaxHeat[0] = 4;
        mauNumber[0] = 1;
    }
};

// 30 unions of three 1.5 x 1.5 areas on points of a 3.5 m lattice in the
// first player's ring (6 to 28 m from the spawn centre), so that no two
// areas' spawns stand in each other's way; three lattice points in a row
// make a union.
class SpawnUnions
{
public:
    static constexpr int kUnions = 30;
    static constexpr int kAreas = 3;

    explicit SpawnUnions(CPropArchetype* crate)
    {
        Qorv::Vector3 centre;
        if (!crate || !H::GetPlayerSpawnCentre(0, centre))
            return;
        // Spots with ground under every cell: a cell that finds no ground
        // within the probe's reach is dropped for good.
        std::vector<Qorv::Vector3> spots;
        for (int i = -8; i <= 8 && spots.size() < static_cast<size_t>(kUnions * kAreas); ++i)
            for (int j = -8; j <= 8 && spots.size() < static_cast<size_t>(kUnions * kAreas); ++j)
            {
                const float r2 = 12.25f * static_cast<float>(i * i + j * j);
                Qorv::Vector3 at =
                    centre + Qorv::Vector3(3.5f * static_cast<float>(i), 0.0f, 3.5f * static_cast<float>(j));
                float low = 0.0f;
                float high = 0.0f;
                if (r2 > 36.0f && r2 < 28.0f * 28.0f && GroundSpan(at, 0.75f, low, high) && high - low < 8.0f)
                {
                    at.y = high;
                    spots.push_back(at);
                }
            }
        if (spots.size() < static_cast<size_t>(kUnions * kAreas))
            return;
        char name[32];
        for (int u = 0; u < kUnions; ++u)
        {
            auto* area = new CSpawnAreaUnion();
            std::snprintf(name, sizeof(name), "BenchUnion%d", u);
            area->SetName(name);
            mUnions.push_back(area);
            for (int a = 0; a < kAreas; ++a)
            {
                auto* box = new CBenchSpawnArea();
                std::snprintf(name, sizeof(name), "BenchArea%d_%d", u, a);
                box->SetName(name);
                box->SetControlPos(spots[static_cast<size_t>(u * kAreas + a)] + Qorv::Vector3(0.0f, 0.5f, 0.0f));
                box->Configure(crate, 1.5f);
                mBoxes.push_back(box);
                box->SetUnionMember(); // taken below: no union of its own
                if (box->Init() != 0 || !area->AddArea(box))
                    return;
            }
            if (area->Init() != 0)
                return;
            area->Enable();
        }
        CGameObject::MaintainDefferedLists();
        for (CSpawnAreaUnion* area : mUnions)
            if (!area->GetSpatialRecord())
                return;
        mbReady = true;
    }
    ~SpawnUnions()
    {
        for (CSpawnAreaUnion* area : mUnions)
            CGameObject::DestroyObject(area);
        for (CSpawnArea* box : mBoxes)
            CGameObject::DestroyObject(box);
        CGameObject::MaintainDefferedLists();
        CGameObject::PurgeDeadObjects();
    }
    SpawnUnions(const SpawnUnions&) = delete;
    SpawnUnions& operator=(const SpawnUnions&) = delete;

    bool IsReady() const { return mbReady; }

private:
    // The lowest and highest ground under a square about at; false when
    // some point of it has none.
    static bool GroundSpan(const Qorv::Vector3& at, float half, float& low, float& high)
    {
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
            {
                const Qorv::Vector3 probe = at + Qorv::Vector3(half * (0.5f * static_cast<float>(i) - 1.0f), 0.0f,
                                                               half * (0.5f * static_cast<float>(j) - 1.0f));
                Qorv::Vector3 hit;
                Qorv::Vector3 normal;
                if (!ISect::DoGroundISect(probe, hit, normal, nullptr, 50.0f, 100.0f, 0, nullptr))
                    return false;
                low = i + j == 0 || hit.y < low ? hit.y : low;
                high = i + j == 0 || hit.y > high ? hit.y : high;
            }
        return true;
    }

    std::vector<CSpawnAreaUnion*> mUnions;
    std::vector<CSpawnArea*> mBoxes;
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

void BM_HeatSpawnUnions(benchmark::State& state)
{
    const bool worst = state.range(0) != 0;
    FullHeatTable table(false);
    if (!table.IsReady())
    {
        state.SkipWithError("no heat manager on the second level");
        return;
    }
    CHeatManager* heat = table.Heat();
    SpawnUnions unions(table.Crate());
    if (!unions.IsReady())
    {
        state.SkipWithError("the spawn area unions were not set up");
        return;
    }
    // Warm-up: the areas in front fill their rows.
    for (int i = 0; i < 200; ++i)
    {
        heat->Update(kHeatTick);
        CGameObject::MaintainDefferedLists();
    }
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    uint64_t probes = 0;
    uint64_t queries = 0;
    uint64_t spawned = 0;
    for (auto _ : state)
    {
        if (worst)
        {
            state.PauseTiming();
            CGameObject::MaintainDefferedLists(); // the frame's end: the last spawns are enabled
            // At once, out of the grid (a fading prop keeps its place); every
            // area gets its cell back.
            heat->mbDespawnImmediately = true;
            while (heat->GetSpawnedCount() != 0)
                if (!heat->ForceDespawn(heat->GetSpawned(0)->mpProp))
                    break;
            CGameObject::MaintainDefferedLists();
            CGameObject::PurgeDeadObjects();
            CSpawner::sbSpawnAllInOuterRadius = true;
            state.ResumeTiming();
        }
        const uint32_t before = heat->GetSpawnedCount();
        const uint32_t probesBefore = CSpawner::suGroundProbeCount;
        const uint32_t queriesBefore = CSpawner::suGridQueryCount;
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        heat->Update(kHeatTick);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        probes += CSpawner::suGroundProbeCount - probesBefore;
        queries += CSpawner::suGridQueryCount - queriesBefore;
        spawned += heat->GetSpawnedCount() - before;
    }
    CSpawner::sbSpawnAllInOuterRadius = false;
    heat->mbDespawnImmediately = true;
    while (heat->GetSpawnedCount() != 0)
        if (!heat->ForceDespawn(heat->GetSpawned(0)->mpProp))
            break;
    CGameObject::MaintainDefferedLists();
    CGameObject::PurgeDeadObjects();
    if (worst && spawned == 0)
        state.SkipWithError("the unions spawned nothing");
    const auto perTick = [](uint64_t n) {
        return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
    };
    state.counters["us_per_update"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["spawned"] = perTick(spawned);
    state.counters["ground_probes"] = perTick(probes);
    state.counters["grid_queries"] = perTick(queries);
    state.counters["engine_allocs"] = perTick(engineAllocs);
    state.counters["host_news"] = perTick(hostNews);
}
BENCHMARK(BM_HeatSpawnUnions)->Arg(0)->Arg(1);

} // namespace
