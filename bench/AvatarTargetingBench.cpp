// Avatar targeting: one UpdateTargetList with 512 aim-targetable props in the
// query box (the gather's whole capacity), beside a loop that only reads the
// same props' target points in the grid's order. "ns_per_candidate" is the
// time of one pass over the number of props; the update should stay within
// three times the plain loop. "engine_allocs" and "host_news" count the
// allocations per update; both must be 0.
#include "engine/core/memory/Memory.h"
#include "framework/physics/CSpacialManager.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr int kTargetingProps = 512;
constexpr float kTargetingRange = 40.0f;
const Qorv::Vector3 kTargetingOrigin(0.0f, 0.0f, 0.0f);
const Qorv::Vector3 kTargetingAim(0.0f, 0.0f, 1.0f);

struct TargetingLcg
{
    uint32_t x = 13579u;
    float Next(float lo, float hi)
    {
        x = x * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
    }
};

// The grid and 512 props spread through the box ahead of the origin.
struct TargetingField
{
    CParamBlockProp block;
    std::vector<CGameOidProp*> props;

    TargetingField()
    {
        QorvBench::StartGamePhysics();
        CSpacialManager::CreateInstance()->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(8, 240, 8), 16, 16);
        block.mfMaxHealth = 100.0f;
        block.mfTorsoHeight = 1.0f;
        block.mfCollideRadius = 0.5f;
        block.mCollisionExtents = Qorv::Vector3(0.5f, 0.5f, 0.5f);
        block.muFlagsA = CParamBlockProp::kPKTargetableByZeth;
        block.muFlagsB = CParamBlockProp::kShadowOffAlways;
        TargetingLcg random;
        for (int i = 0; i < kTargetingProps; ++i)
        {
            auto* prop = new CGameOidProp();
            prop->SetPropParameterBlock(&block);
            prop->InitializePosition(Qorv::Vector3(random.Next(-18, 18), random.Next(-5, 5), random.Next(2, 38)),
                                     Qorv::Quat());
            prop->Init();
            prop->Enable();
            props.push_back(prop);
        }
    }
    ~TargetingField()
    {
        for (CGameOidProp* prop : props)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        CSpacialManager::DestroyInstance();
    }
};

STargetingParams TargetingParams()
{
    STargetingParams params;
    params.mfConeCosine = std::cos(40.0f * 0.01745329f);
    params.mfConeForgiveness = 0.25f;
    params.mfAngleDistancePriority = 0.5f;
    return params;
}

void SetPerCandidate(benchmark::State& state)
{
    state.counters["ns_per_candidate"] = benchmark::Counter(
        kTargetingProps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TargetingUpdate512(benchmark::State& state)
{
    TargetingField field;
    CGameOidAvatarTargeting targeting(nullptr);
    const STargetingParams params = TargetingParams();
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        targeting.UpdateTargetList(params, kTargetingRange, 0, kTargetingOrigin, kTargetingAim, kTargetPointDefault,
                                   0.0f);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        benchmark::DoNotOptimize(targeting.GetCandidate(kTargetSlotAny).mpObject);
    }
    if (!targeting.GetCandidate(kTargetSlotAny).mpObject)
        state.SkipWithError("no candidate in the box");
    SetPerCandidate(state);
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TargetingUpdate512);

// The baseline: the same props' target points, read in the order the grid returns them.
void BM_TargetingReadTargetPoints512(benchmark::State& state)
{
    TargetingField field;
    Qorv::FixedArray<void*, kTargetingProps> found;
    const float half = 0.5f * kTargetingRange;
    CSpacialManager::Instance()->FindObjects(found, CSpacialManager::kProp, Qorv::Vector3(0, 0, half),
                                             Qorv::Vector3(half, half, half), nullptr, nullptr);
    if (found.GetCount() != kTargetingProps)
        state.SkipWithError("not every prop is in the box");
    for (auto _ : state)
    {
        Qorv::Vector3 sum(0.0f, 0.0f, 0.0f);
        for (int32_t i = 0; i < found.GetCount(); ++i)
        {
            Qorv::Vector3 point;
            static_cast<CGameOidProp*>(found[i])->GetTargetPoint(point, kTargetPointDefault);
            sum.x += point.x;
            sum.y += point.y;
            sum.z += point.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    SetPerCandidate(state);
}
BENCHMARK(BM_TargetingReadTargetPoints512);

} // namespace
