// Stun and damage zones per tick: 16 live zones of radius 20 that hurt props,
// buildings and avatars, over 500 props scattered on a 12 x 12 grid of
// 20-unit cells, beside the 48 plain box queries (three per zone, the zone's
// box) of the same grid in the same run. "allocs_per_tick" counts
// memory-manager calls during the zones' ticks (it must stay 0); "hits_per_tick"
// the props the zones reached.
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/physics/CSpacialManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/PropManager.h"
#include "game/props/StunZoneManager.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kProps = 500;
constexpr int kZones = 16;
constexpr float kRadius = 20.0f;
constexpr float kTick = 0.0333667f;

struct Lcg
{
    uint32_t x = 24680u;
    float Next(float lo, float hi)
    {
        x = x * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
    }
};

uint64_t guHits = 0;

// A prop that counts the hits it takes and keeps its health.
class CountingProp : public CGameOidProp
{
protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override { ++guHits; }
};

// The grid, the props and the zone centres, shared by both benchmarks.
struct Field
{
    CParamBlockProp block;
    CParamBlockStunAndDamage zone;
    std::vector<CGameOidProp*> props;
    std::vector<Qorv::Vector3> centres;

    Field()
    {
        QorvBench::StartGamePhysics();
        PropManager::Init();
        CSpacialManager::CreateInstance()->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(20, 240, 20), 12, 12);
        block.mfMaxHealth = 100.0f;
        block.mfTorsoHeight = 1.0f;
        block.mfCollideRadius = 0.5f;
        block.mCollisionExtents = Qorv::Vector3(0.5f, 0.5f, 0.5f);
        block.muFlagsB = CParamBlockProp::kShadowOffAlways;
        Lcg random;
        for (int i = 0; i < kProps; ++i)
        {
            auto* prop = new CountingProp();
            prop->SetPropParameterBlock(&block);
            prop->InitializePosition(Qorv::Vector3(random.Next(-110, 110), 0.0f, random.Next(-110, 110)), Qorv::Quat());
            prop->Init();
            prop->Enable();
            props.push_back(prop);
        }
        for (int i = 0; i < kZones; ++i)
            centres.emplace_back(random.Next(-100, 100), 0.0f, random.Next(-100, 100));
        zone.mfMaxRadius = kRadius;
        zone.mfExpansionTime = 0.0f;
        zone.mfLifetime = 1e9f;
        zone.mfDamagePerSecond = 1.0f;
        zone.mfPlayerDamagePerSecond = 1.0f;
        zone.mfBuildingDamagePerSecond = 1.0f;
        zone.DeriveGrowth();
    }
    ~Field()
    {
        StunZoneManager::ResetStunZones();
        for (CGameOidProp* prop : props)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        CSpacialManager::DestroyInstance();
    }
};

void BM_StunZonesTick(benchmark::State& state)
{
    Field field;
    for (const Qorv::Vector3& centre : field.centres)
        StunZoneManager::AddStunZone(centre, centre, 0x1E, nullptr, false, &field.zone, kInflictorNone, nullptr);
    uint64_t allocations = 0;
    guHits = 0;
    for (auto _ : state)
    {
        const uint64_t before = Qorv::Memory::GetAllocationCount();
        StunZoneManager::Update(kTick);
        allocations += Qorv::Memory::GetAllocationCount() - before;
    }
    state.counters["hits_per_tick"] = static_cast<double>(guHits) / static_cast<double>(state.iterations());
    state.counters["zones"] = StunZoneManager::GetUsedCount();
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StunZonesTick);

void BM_PlainZoneBoxQueriesTick(benchmark::State& state)
{
    Field field;
    CSpacialManager* grid = CSpacialManager::Instance();
    const Qorv::Vector3 half(kRadius, kRadius, kRadius);
    Qorv::FixedArray<void*, 256> out;
    int64_t found = 0;
    for (auto _ : state)
    {
        for (const Qorv::Vector3& centre : field.centres)
            for (CSpacialManager::EClientType type :
                 {CSpacialManager::kProp, CSpacialManager::kBuilding, CSpacialManager::kProp})
            {
                out.Clear();
                grid->FindObjects(out, type, centre, half, nullptr, nullptr);
                found += out.GetCount();
            }
        benchmark::ClobberMemory();
    }
    state.counters["found_per_tick"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainZoneBoxQueriesTick);

} // namespace
