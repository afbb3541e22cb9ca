// The projectile manager's pass over a full table of 1,025 projectiles: one
// tick in which all fly on, and one tick in which all finish at once (each
// leaves the table by a swap with the last slot; the framework's deferred
// destruction is held off so the same objects can be listed again). Each is
// reported beside a plain loop making the same virtual calls
// (UpdateCollidedObject, Update) on the same objects. "allocs_per_tick"
// counts memory-manager calls during the pass (it must stay 0).
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CGameObject.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr float kProjectileTick = 0.0333667f;

// Flies straight on and runs the shared end-of-tick checks; a finishing one answers false.
class BenchProjectile : public CSimpleProjectile
{
public:
    bool Update(float dt) override
    {
        mfDistanceTravelled += mfSpeed * dt;
        mPosition.z += mfSpeed * dt;
        if (mbFinishing)
            return false;
        return _checkDeathCauses(dt, kDeathInvalidTarget);
    }
    bool mbFinishing = false;
};

struct ProjectileTable
{
    std::vector<BenchProjectile*> projectiles;

    explicit ProjectileTable(bool finishing)
    {
        QorvBench::StartGamePhysics();
        CProjectileManager::Init();
        for (int i = 0; i < CProjectileManager::kMaxProjectiles; ++i)
        {
            auto* projectile = new BenchProjectile();
            projectile->Init();
            projectile->Initialize(Qorv::Vector3(static_cast<float>(i), 1.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 1.0f),
                                   1.0e9f, 30.0f, nullptr, nullptr);
            projectile->mbFinishing = finishing;
            projectiles.push_back(projectile);
        }
        List();
    }
    ~ProjectileTable()
    {
        for (BenchProjectile* projectile : projectiles)
            CProjectileManager::Instance()->RemoveProjectile(projectile);
        CProjectileManager::Shutdown();
        for (BenchProjectile* projectile : projectiles)
            CGameObject::DestroyObject(projectile);
        CGameObject::PurgeDeadObjects();
    }
    void List()
    {
        for (BenchProjectile* projectile : projectiles)
            CProjectileManager::Instance()->AddProjectile(projectile);
    }
};

void BM_ProjectilePassLive(benchmark::State& state)
{
    ProjectileTable table(false);
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = Qorv::Memory::GetAllocationCount();
        CProjectileManager::Update(kProjectileTick);
        allocations += Qorv::Memory::GetAllocationCount() - before;
    }
    state.counters["listed"] = CProjectileManager::Instance()->GetCount();
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProjectilePassLive);

void BM_ProjectileVirtualCallsLive(benchmark::State& state)
{
    ProjectileTable table(false);
    int alive = 0;
    for (auto _ : state)
    {
        alive = 0;
        for (CSimpleProjectile* projectile : table.projectiles)
        {
            projectile->UpdateCollidedObject();
            alive += projectile->Update(kProjectileTick) ? 1 : 0;
        }
        benchmark::DoNotOptimize(alive);
    }
    state.counters["listed"] = alive;
}
BENCHMARK(BM_ProjectileVirtualCallsLive);

void BM_ProjectilePassAllFinish(benchmark::State& state)
{
    ProjectileTable table(true);
    CGameObject::LockDestructList(true); // the same objects are listed again each round
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = Qorv::Memory::GetAllocationCount();
        CProjectileManager::Update(kProjectileTick);
        allocations += Qorv::Memory::GetAllocationCount() - before;
        state.PauseTiming();
        if (CProjectileManager::Instance()->GetCount() != 0)
            state.SkipWithError("finished projectiles stayed listed");
        table.List();
        state.ResumeTiming();
    }
    CGameObject::LockDestructList(false);
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProjectilePassAllFinish);

void BM_ProjectileVirtualCallsAllFinish(benchmark::State& state)
{
    ProjectileTable table(true);
    for (auto _ : state)
    {
        int finished = 0;
        for (CSimpleProjectile* projectile : table.projectiles)
        {
            projectile->UpdateCollidedObject();
            finished += projectile->Update(kProjectileTick) ? 0 : 1;
        }
        benchmark::DoNotOptimize(finished);
        state.PauseTiming();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectileVirtualCallsAllFinish);

} // namespace
