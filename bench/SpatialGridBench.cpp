// The spatial grid per tick: 1,000 UpdateObject calls with small moves and 300
// FindObjects queries over 1,024 records on a 12 x 12 grid of 20-unit cells,
// beside a brute-force box scan of the same records doing the same work in
// the same run: once with the grid's own inline branch-free box test and once
// with the engine's intersection primitive. "allocs_per_tick" counts
// memory-manager calls during the grid's ticks (it must stay 0).
#include "engine/collision/maths/Intersection.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/physics/CSpacialManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 1024;
constexpr int kUpdates = 1000;
constexpr int kQueries = 300;
constexpr float kWorldHalf = 120.0f;

struct Lcg
{
    uint32_t x = 12345u;
    float Next(float lo, float hi)
    {
        x = x * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
    }
};

struct Scene
{
    std::vector<Qorv::Vector3> positions;
    std::vector<Qorv::Vector3> halves;
    std::vector<Qorv::Vector3> queries;
    std::vector<Qorv::Vector3> moves; // per update slot, alternating sign each tick

    Scene()
    {
        Lcg random;
        for (int i = 0; i < kRecords; ++i)
        {
            positions.emplace_back(random.Next(-110, 110), random.Next(0, 5), random.Next(-110, 110));
            halves.emplace_back(random.Next(0.3f, 3), random.Next(0.3f, 2), random.Next(0.3f, 3));
        }
        for (int i = 0; i < kQueries; ++i)
            queries.emplace_back(random.Next(-110, 110), 2.0f, random.Next(-110, 110));
        for (int i = 0; i < kUpdates; ++i)
            moves.emplace_back(random.Next(-0.5f, 0.5f), 0.0f, random.Next(-0.5f, 0.5f));
    }
};

const Qorv::Vector3 kQueryHalf(10.0f, 5.0f, 10.0f);

// The grid's own inline overlap test (touching counts), so both sides pay the same per box.
inline bool Overlaps(const Qorv::Vector3& a, const Qorv::Vector3& ha, const Qorv::Vector3& b, const Qorv::Vector3& hb)
{
    return (std::fabs(a.x - b.x) <= ha.x + hb.x) & (std::fabs(a.z - b.z) <= ha.z + hb.z) &
           (std::fabs(a.y - b.y) <= ha.y + hb.y);
}
int gObjects[kRecords];

void BM_SpatialGridTick(benchmark::State& state)
{
    Scene scene;
    std::unique_ptr<CSpacialManager> grid(new CSpacialManager());
    grid->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(20, 2 * kWorldHalf, 20), 12, 12);
    std::vector<CSpacialManager::SClientObject*> records;
    for (int i = 0; i < kRecords; ++i)
    {
        records.push_back(grid->AddObject(&gObjects[i], CSpacialManager::kProp, scene.halves[i]));
        grid->UpdateObject(records.back(), scene.positions[i]);
    }
    Qorv::FixedArray<void*, 64> out;
    float sign = 1.0f;
    int64_t found = 0;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = Qorv::Memory::GetAllocationCount();
        for (int i = 0; i < kUpdates; ++i)
        {
            Qorv::Vector3& p = scene.positions[i];
            p += scene.moves[i] * sign;
            grid->UpdateObject(records[i], p);
        }
        for (const Qorv::Vector3& q : scene.queries)
        {
            out.Clear();
            grid->FindObjects(out, CSpacialManager::kProp, q, kQueryHalf, nullptr, nullptr);
            found += out.GetCount();
        }
        allocations += Qorv::Memory::GetAllocationCount() - before;
        sign = -sign;
    }
    benchmark::DoNotOptimize(found);
    state.counters["found_per_tick"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SpatialGridTick);

// The baselines: the same moves stored in a plain array and every query tested
// against every record.
template <bool (*kOverlaps)(const Qorv::Vector3&, const Qorv::Vector3&, const Qorv::Vector3&, const Qorv::Vector3&)>
void BruteForceTick(benchmark::State& state)
{
    Scene scene;
    Qorv::FixedArray<void*, 64> out;
    float sign = 1.0f;
    int64_t found = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kUpdates; ++i)
            scene.positions[i] += scene.moves[i] * sign;
        for (const Qorv::Vector3& q : scene.queries)
        {
            out.Clear();
            for (int i = 0; i < kRecords; ++i)
                if (kOverlaps(scene.positions[i], scene.halves[i], q, kQueryHalf) && !out.IsFull())
                    out.PushBack(&gObjects[i]);
            found += out.GetCount();
        }
        benchmark::ClobberMemory();
        sign = -sign;
    }
    benchmark::DoNotOptimize(found);
    state.counters["found_per_tick"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_SpatialGridBruteForceTick(benchmark::State& state)
{
    BruteForceTick<Overlaps>(state);
}
BENCHMARK(BM_SpatialGridBruteForceTick);

void BM_SpatialGridBruteForceEngineTestTick(benchmark::State& state)
{
    BruteForceTick<Intersection::aabb_v_aabb>(state);
}
BENCHMARK(BM_SpatialGridBruteForceEngineTestTick);

} // namespace
