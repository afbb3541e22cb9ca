// The zapper's tree: one firing tick with a target count of 3 among 200 AI
// humans in reach (prune, the chaining passes, the damage pass, the zaps'
// animation), beside the three plain box queries of the grid that the AI pass
// would make around the linked targets (a full chain makes none). "engine_allocs" and "host_news" count the
// allocations per tick of a steady chain; both must be 0 (nodes are pooled).
#include "engine/core/containers/FixedArray.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/weapons/CParamBlockWeaponZapper.h"
#include "game/weapons/CWeaponZapper.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr int kZapHumans = 200;
constexpr float kZapTickSeconds = 1.0f / 30.0f;

struct ZapLcg
{
    uint32_t x = 24680u;
    float Next(float lo, float hi)
    {
        x = x * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
    }
};

// A least AI human: a prop that answers as an AI actor.
class ZapBenchHuman : public CGameOidProp
{
public:
    void* GetAs(const void* classInfo) override
    {
        return classInfo == &CGameOidAI::s_ClassInfo ? &mAI : CGameOidProp::GetAs(classInfo);
    }
    CGameOidAI mAI;
};

class ZapBenchOwner : public CGameOid
{
public:
    void GetProvidedPos(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

// The grid, 200 humans ahead of the origin and a zapper locked on the one nearest (0, 0, 10).
struct ZapField
{
    CParamBlockProp block;
    CParamBlockWeaponZapper tuning;
    ZapBenchOwner owner;
    std::vector<CGameOidProp*> humans;
    CGameOidProp* main = nullptr;
    std::unique_ptr<CWeaponZapper> zapper;

    ZapField()
    {
        QorvBench::StartGamePhysics();
        // The tree listens for its targets' destruction through list nodes.
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CSpacialManager::CreateInstance()->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(8, 240, 8), 16, 16);
        block.mfMaxHealth = 100.0f;
        block.mfTorsoHeight = 1.0f;
        block.mfCollideRadius = 0.5f;
        block.mCollisionExtents = Qorv::Vector3(0.5f, 1.0f, 0.5f);
        block.muFlagsB = CParamBlockProp::kShadowOffAlways;
        ZapLcg random;
        float best = 1e30f;
        for (int i = 0; i < kZapHumans; ++i)
        {
            auto* human = new ZapBenchHuman();
            human->SetPropParameterBlock(&block);
            const Qorv::Vector3 at(random.Next(-6, 6), 0.0f, random.Next(4, 16));
            human->InitializePosition(at, Qorv::Quat());
            human->Init();
            human->Enable();
            humans.push_back(human);
            const float d = at.x * at.x + (at.z - 10.0f) * (at.z - 10.0f);
            if (d < best)
            {
                best = d;
                main = human;
            }
        }
        // No drain and no damage: the chain stays as it is from tick to tick.
        tuning.mfMaxEnergy = 1.0f;
        tuning.mfDischargePerSecond = 0.0f;
        for (float& radius : tuning.mafZapRadius)
            radius = 900.0f;
        for (SEffectZapParams* record : {&tuning.mZapParams, &tuning.mBranchParams})
        {
            record->muSegments = 12;
            record->muStrands = 4;
        }
        zapper.reset(new CWeaponZapper());
        zapper->Initialize(&owner, &tuning, false);
        zapper->SwitchTo(false);
        zapper->SetAimDirection(Qorv::Vector3(0.0f, 0.0f, 1.0f));
        zapper->UpdatePosition();
        zapper->TriggerPress();
        zapper->Update(kZapTickSeconds, main);
    }
    ~ZapField()
    {
        zapper.reset();
        for (CGameOidProp* human : humans)
            CGameObject::DestroyObject(human);
        CGameObject::PurgeDeadObjects();
        CSpacialManager::DestroyInstance();
    }
};

void BM_ZapTreeFiringTick200Humans(benchmark::State& state)
{
    ZapField field;
    if (field.zapper->GetZapArc().GetLinkedCount() != 3)
    {
        state.SkipWithError("the chain did not reach three targets");
        return;
    }
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        field.zapper->Update(kZapTickSeconds, field.main);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        benchmark::DoNotOptimize(field.zapper->GetZapArc().GetLinkedCount());
    }
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ZapTreeFiringTick200Humans)->Unit(benchmark::kMicrosecond);

// The baseline: the AI pass's three box queries around the linked targets, unfiltered.
void BM_ZapTreeThreeBoxQueries200Humans(benchmark::State& state)
{
    ZapField field;
    if (field.zapper->GetZapArc().GetLinkedCount() != 3)
    {
        state.SkipWithError("the chain did not reach three targets");
        return;
    }
    std::vector<Qorv::Vector3> centres;
    for (const auto* node = field.zapper->GetZapArc().GetRoot(); node && node->mpTarget;)
    {
        Qorv::Vector3 at;
        node->mpTarget->GetTargetPoint(at, kTargetPointDefault);
        centres.push_back(at);
        node = node->mpFirstChild ? node->mpFirstChild : node->mpNextSibling;
    }
    const Qorv::Vector3 reach(5.0f, 5.0f, 5.0f);
    for (auto _ : state)
    {
        int32_t total = 0;
        for (const Qorv::Vector3& centre : centres)
        {
            Qorv::FixedArray<void*, CWeaponZapper::CZapArc::kMaxQueryResults> found;
            CSpacialManager::Instance()->FindObjects(found, CSpacialManager::kProp, centre, reach, nullptr, nullptr);
            total += found.GetCount();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["queries"] = static_cast<double>(centres.size());
}
BENCHMARK(BM_ZapTreeThreeBoxQueries200Humans)->Unit(benchmark::kMicrosecond);

} // namespace
