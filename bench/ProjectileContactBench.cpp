// Contact callbacks of a full table of physics projectiles: 1,025 trigger
// spheres placed in a crowd of 496 props (boxes two units apart), each sphere
// touching the four props around it, so that one physics step reports 4,100
// enters. "ContactCallbacks" replays the enters of such a step (recorded once)
// into the projectiles' OnBodyEnter, beside "ContactCallbacksBaseline", which
// makes the same virtual calls on owners that only store the record.
// "ContactStep" times the physics step in which the spheres enter the crowd;
// "callback_us" is the time spent inside the projectiles' callbacks during it.
// "allocs" counts memory-manager calls inside the callbacks (it must stay 0).
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/SBodyEnterData.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CGameObject.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileManager.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int kCrowdColumns = 31;
constexpr int kCrowdRows = 16;
constexpr float kCrowdSpacing = 2.0f;
constexpr float kContactStepSeconds = 0.0333667f;

// Counts its contacts, the time and the allocations spent in them, and can
// record them or forget what it kept.
class BenchContactProjectile : public CProjectile
{
public:
    void OnBodyEnter(SBodyEnterData* data) override
    {
        if (mpRecord)
            mpRecord->push_back(*data);
        const auto start = std::chrono::steady_clock::now();
        const uint64_t allocations = Qorv::Memory::GetAllocationCount();
        CProjectile::OnBodyEnter(data);
        suAllocations += Qorv::Memory::GetAllocationCount() - allocations;
        sfSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++suContacts;
    }
    void Forget() { miKeptPriority = kPriorityNone; }

    std::vector<SBodyEnterData>* mpRecord = nullptr;
    static double sfSeconds;
    static uint64_t suAllocations;
    static uint64_t suContacts;
};
double BenchContactProjectile::sfSeconds = 0.0;
uint64_t BenchContactProjectile::suAllocations = 0;
uint64_t BenchContactProjectile::suContacts = 0;

// The least owner: keeps the last record it hears.
class StoringOwner : public CRigidBodyOwner
{
public:
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerProjectile; }
    void OnBodyEnter(SBodyEnterData* data) override { mKept = *data; }
    SBodyEnterData mKept;
};

struct Crowd
{
    CPhysicsParams box;
    CParamBlockProp block;
    CParamBlockProjectileFX fx;
    std::vector<CGameOidProp*> props;
    std::vector<BenchContactProjectile*> projectiles;
    // The enters of one step, per projectile.
    std::vector<std::vector<SBodyEnterData>> contacts;

    Crowd()
    {
        QorvBench::StartGamePhysics();
        PhysicsManager::SetGravity(0.0f);
        PropManager::Init();
        CProjectileManager::Init();
        box.muShapeKind = CPhysicsParams::kShapeBox;
        box.muMotionType = CPhysicsParams::kMotionFixed;
        block.mpPhysicsParams = &box;
        block.mfMaxHealth = 100.0f;
        block.mfTorsoHeight = 1.0f;
        block.mCollisionExtents = Qorv::Vector3(0.5f, 0.5f, 0.5f);
        block.muFlagsB = CParamBlockProp::kShadowOffAlways;
        for (int row = 0; row < kCrowdRows; ++row)
            for (int column = 0; column < kCrowdColumns; ++column)
            {
                auto* prop = new CGameOidProp();
                prop->SetPropParameterBlock(&block);
                prop->InitializePosition(Qorv::Vector3(Coordinate(column), 0.0f, Coordinate(row)), Qorv::Quat());
                prop->Init();
                prop->Enable();
                props.push_back(prop);
            }
        fx.mfCollisionRadius = 1.0f;
        contacts.resize(CProjectileManager::kMaxProjectiles);
        for (int i = 0; i < CProjectileManager::kMaxProjectiles; ++i)
        {
            auto* projectile = new BenchContactProjectile();
            projectile->Init();
            // Every eighth one was fired by a prop of the crowd, which it must not hit.
            const CGameOid* firer = i % 8 == 0 ? props[static_cast<size_t>(i) % props.size()] : nullptr;
            projectile->Initialize(Away(i), Qorv::Vector3(0.0f, 0.0f, 1.0f), 1.0e9f, 0.0f, firer, &fx);
            projectile->Enable();
            projectiles.push_back(projectile);
        }
        // Record the enters of one step into the crowd.
        for (size_t i = 0; i < projectiles.size(); ++i)
            projectiles[i]->mpRecord = &contacts[i];
        Step(true);
        for (BenchContactProjectile* projectile : projectiles)
            projectile->mpRecord = nullptr;
        Step(false);
    }
    ~Crowd()
    {
        CProjectileManager::Shutdown(); // destroys the listed projectiles
        for (CGameOidProp* prop : props)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
    }
    static float Coordinate(int cell) { return kCrowdSpacing * static_cast<float>(cell) - 30.0f; }
    // Between four props of the crowd, three to a gap at different heights.
    static Qorv::Vector3 Inside(int i)
    {
        const int gaps = (kCrowdColumns - 1) * (kCrowdRows - 1);
        const int gap = i % gaps;
        const float x = Coordinate(gap % (kCrowdColumns - 1)) + 0.5f * kCrowdSpacing;
        const float z = Coordinate(gap / (kCrowdColumns - 1)) + 0.5f * kCrowdSpacing;
        return Qorv::Vector3(x, 0.2f * static_cast<float>(i / gaps), z);
    }
    static Qorv::Vector3 Away(int i)
    {
        Qorv::Vector3 pos = Inside(i);
        pos.y += 50.0f;
        return pos;
    }
    // One step with every sphere in the crowd (or away from it), kept contacts forgotten first.
    void Step(bool inside)
    {
        for (size_t i = 0; i < projectiles.size(); ++i)
        {
            projectiles[i]->Forget();
            projectiles[i]->SetPos(inside ? Inside(static_cast<int>(i)) : Away(static_cast<int>(i)), 0.0f);
        }
        PhysicsManager::Poll(kContactStepSeconds);
    }
    uint64_t ContactCount() const
    {
        uint64_t count = 0;
        for (const std::vector<SBodyEnterData>& list : contacts)
            count += list.size();
        return count;
    }
};

void BM_ContactCallbacks(benchmark::State& state)
{
    Crowd crowd;
    BenchContactProjectile::suAllocations = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < crowd.projectiles.size(); ++i)
        {
            BenchContactProjectile* projectile = crowd.projectiles[i];
            projectile->Forget();
            for (SBodyEnterData& data : crowd.contacts[i])
                projectile->CProjectile::OnBodyEnter(&data);
            benchmark::DoNotOptimize(projectile->GetKeptPriority());
        }
    }
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    for (size_t i = 0; i < crowd.projectiles.size(); ++i)
        for (SBodyEnterData& data : crowd.contacts[i])
            crowd.projectiles[i]->OnBodyEnter(&data);
    state.counters["contacts"] = static_cast<double>(crowd.ContactCount());
    state.counters["allocs"] = static_cast<double>(Qorv::Memory::GetAllocationCount() - before);
}
BENCHMARK(BM_ContactCallbacks)->Unit(benchmark::kMicrosecond);

void BM_ContactCallbacksBaseline(benchmark::State& state)
{
    Crowd crowd;
    std::vector<StoringOwner> owners(crowd.projectiles.size());
    std::vector<CRigidBodyOwner*> calls;
    for (StoringOwner& owner : owners)
        calls.push_back(&owner);
    for (auto _ : state)
    {
        for (size_t i = 0; i < calls.size(); ++i)
        {
            for (SBodyEnterData& data : crowd.contacts[i])
                calls[i]->OnBodyEnter(&data);
            benchmark::DoNotOptimize(owners[i].mKept.mpBody);
        }
    }
    state.counters["contacts"] = static_cast<double>(crowd.ContactCount());
}
BENCHMARK(BM_ContactCallbacksBaseline)->Unit(benchmark::kMicrosecond);

void BM_ContactStep(benchmark::State& state)
{
    Crowd crowd;
    double callbackSeconds = 0.0;
    uint64_t contacts = 0;
    BenchContactProjectile::suAllocations = 0;
    for (auto _ : state)
    {
        BenchContactProjectile::sfSeconds = 0.0;
        BenchContactProjectile::suContacts = 0;
        const auto start = std::chrono::steady_clock::now();
        crowd.Step(true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        callbackSeconds += BenchContactProjectile::sfSeconds;
        contacts += BenchContactProjectile::suContacts;
        crowd.Step(false);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["callback_us"] = 1.0e6 * callbackSeconds / iterations;
    state.counters["contacts"] = static_cast<double>(contacts) / iterations;
    state.counters["allocs"] = static_cast<double>(BenchContactProjectile::suAllocations);
}
BENCHMARK(BM_ContactStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
