// The beams' area damage: the death ray and the heat beam eyes burning a prop
// in a box that holds 128 props and 20 buildings, one firing tick each (the
// ray, the direct hit, then the box: props and buildings for the death ray,
// props alone for the heat beam), beside the two plain box queries of the
// same box in the same run, the same queries with the damage to what they
// find, and the ray alone. "engine_allocs" and "host_news" count the
// allocations per firing tick: both must be 0.
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "game/actors/CGameOid.h"
#include "game/actors/DamageTypes.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/state/CInventoryManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "game/vehicles/ufo/CParamBlockWeaponFireBeam.h"
#include "game/vehicles/ufo/CWeaponFireBeam.h"
#include "game/world/CBuilding.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr int kBeamProps = 128; // the burnt one among them
constexpr int kBeamBuildings = 20;
constexpr float kBeamRadius = 6.0f;
constexpr float kBeamTick = 0.0333667f;

uint64_t guBeamHits = 0;

struct BeamLcg
{
    uint32_t x = 97531u;
    float Next(float lo, float hi)
    {
        x = x * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
    }
};

class BeamCountingProp : public CGameOidProp
{
protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override { ++guBeamHits; }
};

class BeamCountingBuilding : public CBuilding
{
protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override { ++guBeamHits; }
};

// The crowd about the origin, the burnt prop at its centre with a body for the rays.
struct BeamField
{
    CPhysicsParams box;
    CParamBlockProp block;
    CParamBlockProp bodyBlock;
    std::vector<CGameOidProp*> props;
    std::vector<CBuilding*> buildings;
    std::vector<void*> records;
    CParamBlockWeaponFireBeam deathRayBlock;
    CParamBlockWeaponHeatBeamEyes heatBeamBlock;

    BeamField()
    {
        QorvBench::StartGamePhysics();
        PropManager::Init();
        CGameTimer::Reset();
        CGameOid::AllowDamage(true);
        CInventoryManager::Instance()->Reset();
        CSpacialManager::CreateInstance()->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(10, 200, 10), 20, 20);
        for (CParamBlockProp* b : {&block, &bodyBlock})
        {
            b->mfMaxHealth = 1.0e9f;
            b->mfTorsoHeight = 1.0f;
            b->mfCollideRadius = 0.5f;
            b->mCollisionExtents = Qorv::Vector3(0.5f, 0.5f, 0.5f);
            b->muFlagsB = CParamBlockProp::kShadowOffAlways;
        }
        box.muShapeKind = CPhysicsParams::kShapeBox;
        box.mDimensions = Qorv::Vector3(0.4f, 1.0f, 0.4f);
        box.muMotionType = CPhysicsParams::kMotionKeyframed;
        bodyBlock.mpPhysicsParams = &box;
        BeamLcg random;
        for (int i = 0; i < kBeamProps; ++i)
        {
            auto* prop = new BeamCountingProp();
            prop->SetPropParameterBlock(i == 0 ? &bodyBlock : &block);
            const Qorv::Vector3 at =
                i == 0 ? Qorv::Vector3(0.0f, 0.0f, 0.0f) : Qorv::Vector3(random.Next(-5, 5), 0.0f, random.Next(-5, 5));
            prop->InitializePosition(at, Qorv::Quat());
            prop->Init();
            prop->Enable();
            props.push_back(prop);
        }
        for (int i = 0; i < kBeamBuildings; ++i)
        {
            auto* building = new BeamCountingBuilding();
            void* record = CSpacialManager::Instance()->AddObject(static_cast<CGameOid*>(building),
                                                                  CSpacialManager::kBuilding, Qorv::Vector3(1, 1, 1));
            CSpacialManager::Instance()->UpdateObject(record,
                                                      Qorv::Vector3(random.Next(-5, 5), 0.0f, random.Next(-5, 5)));
            buildings.push_back(building);
            records.push_back(record);
        }
        deathRayBlock.maFireRows[1].mfRange = 50.0f;
        for (float& radius : deathRayBlock.mafAERadius)
            radius = kBeamRadius;
        for (float& energy : deathRayBlock.mafMaxEnergy)
            energy = 1.0e9f;
        heatBeamBlock.maFireRows[0].mfRange = 50.0f;
        heatBeamBlock.mfEyeSeparation = 0.4f;
        for (float& radius : heatBeamBlock.mafAERadius)
            radius = kBeamRadius;
    }
    ~BeamField()
    {
        for (void* record : records)
            CSpacialManager::Instance()->RemoveObject(record);
        for (CBuilding* building : buildings)
            CGameObject::DestroyObject(building);
        for (CGameOidProp* prop : props)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        CSpacialManager::DestroyInstance();
        CInventoryManager::Instance()->Reset();
        CGameTimer::Reset();
    }
};

template <class TWeapon>
void RunBeamTicks(benchmark::State& state, TWeapon& weapon)
{
    weapon.TriggerPress();
    weapon.UpdatePosition();
    weapon.SetAimDirection(Qorv::Vector3(0.0f, -1.0f, 0.0f));
    weapon.Update(kBeamTick, nullptr); // the first tick shows the beam
    guBeamHits = 0;
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        weapon.Update(kBeamTick, nullptr);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
    }
    state.counters["hits_per_tick"] =
        benchmark::Counter(static_cast<double>(guBeamHits), benchmark::Counter::kAvgIterations);
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}

void BM_DeathRayFiringTick(benchmark::State& state)
{
    BeamField field;
    CGameOidUfo saucer;
    saucer.SetPosition(Qorv::Vector3(0.0f, 20.0f, 0.0f));
    CWeaponFireBeam beam;
    if (!beam.Initialize(&saucer, &field.deathRayBlock, false))
    {
        state.SkipWithError("the death ray did not initialise");
        return;
    }
    beam.SetAttackingAvatar(CPlayer::kAvatarModeUfo);
    beam.SwitchTo(false);
    RunBeamTicks(state, beam);
}
BENCHMARK(BM_DeathRayFiringTick)->Unit(benchmark::kMicrosecond);

void BM_HeatBeamFiringTick(benchmark::State& state)
{
    BeamField field;
    CGameOidGorbo mech;
    mech.SetPosition(Qorv::Vector3(0.0f, 20.0f, 0.0f));
    CWeaponHeatBeamEyes eyes;
    if (!eyes.Initialize(&mech, &field.heatBeamBlock, false))
    {
        state.SkipWithError("the heat beam did not initialise");
        return;
    }
    eyes.SwitchTo(false);
    RunBeamTicks(state, eyes);
}
BENCHMARK(BM_HeatBeamFiringTick)->Unit(benchmark::kMicrosecond);

// The baseline: the props and then the buildings in the same box, nothing done with them.
void BM_BeamPlainBoxQueries(benchmark::State& state)
{
    BeamField field;
    CSpacialManager* grid = CSpacialManager::Instance();
    const Qorv::Vector3 centre(0.0f, 1.0f, 0.0f); // the top of the burnt prop's body
    const Qorv::Vector3 half(kBeamRadius, kBeamRadius, kBeamRadius);
    Qorv::FixedArray<void*, 128> found;
    int64_t total = 0;
    for (auto _ : state)
    {
        found.Clear();
        grid->FindObjects(found, CSpacialManager::kProp, centre, half, nullptr, nullptr);
        total += found.GetCount();
        found.Clear();
        grid->FindObjects(found, CSpacialManager::kBuilding, centre, half, nullptr, nullptr);
        total += found.GetCount();
        benchmark::ClobberMemory();
    }
    state.counters["found_per_tick"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BeamPlainBoxQueries)->Unit(benchmark::kMicrosecond);

// The plain box queries with what the firing tick must do with their results:
// each object found takes the area damage through its own damage hook. The
// firing tick over this row is what the ray and the rest of the tick cost.
void BM_BeamBoxQueriesAndDamage(benchmark::State& state)
{
    BeamField field;
    CSpacialManager* grid = CSpacialManager::Instance();
    const Qorv::Vector3 centre(0.0f, 1.0f, 0.0f);
    const Qorv::Vector3 half(kBeamRadius, kBeamRadius, kBeamRadius);
    const Qorv::Vector3 from(0.0f, 20.0f, 0.0f);
    Qorv::FixedArray<void*, 128> found;
    guBeamHits = 0;
    for (auto _ : state)
    {
        found.Clear();
        grid->FindObjects(found, CSpacialManager::kProp, centre, half, nullptr, nullptr);
        for (int32_t i = 0; i < found.GetCount(); ++i)
            static_cast<CGameOid*>(found[i])->TakeDamage(1.0f, kDamageActionBeam, kDamageUfoBeam, from, kInflictorNone);
        found.Clear();
        grid->FindObjects(found, CSpacialManager::kBuilding, centre, half, nullptr, nullptr);
        for (int32_t i = 0; i < found.GetCount(); ++i)
            static_cast<CGameOid*>(found[i])->TakeDamage(1.0f, kDamageActionBeam, kDamageUfoBeam, from, kInflictorNone);
        benchmark::ClobberMemory();
    }
    state.counters["hits_per_tick"] =
        benchmark::Counter(static_cast<double>(guBeamHits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BeamBoxQueriesAndDamage)->Unit(benchmark::kMicrosecond);

// The death ray's ray alone (the same cast from the saucer down through the
// burnt prop's box body), to show what of the firing tick is the physics
// kit's cast rather than the beam's own work.
void BM_BeamRayCast(benchmark::State& state)
{
    BeamField field;
    const Qorv::Vector3 from(0.0f, 20.0f, 0.0f);
    const Qorv::Vector3 to = from + Qorv::Vector3(0.0f, -1.0f, 0.0f) * field.deathRayBlock.maFireRows[1].mfRange;
    int64_t hits = 0;
    for (auto _ : state)
    {
        const CWeaponFireBeam::SBeamRayHit hit =
            CWeaponFireBeam::CastBeamRay(from, to, CWeaponFireBeam::kCollisionLayer, 0);
        hits += hit.mbHit ? 1 : 0;
        benchmark::DoNotOptimize(hit.mfFraction);
    }
    if (hits != state.iterations())
        state.SkipWithError("the ray missed the burnt prop");
}
BENCHMARK(BM_BeamRayCast)->Unit(benchmark::kMicrosecond);

} // namespace
