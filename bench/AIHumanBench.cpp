// 150 AI humans from the second level's civilian archetype, half walking and
// half running in fear around the square, with two local players: one tick of
// each human's pre-collide and post-collide updates plus the class's
// GlobalUpdate. "us_per_human" is that tick divided by 150; the crowd's whole
// tick should stay within 1/20 of a frame (1.67 ms). "engine_allocs" and
// "host_news" count its allocations after warm-up, which must be 0. The
// baseline ticks 150 idle crates the same way.
#include "engine/core/math/Quat.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CPropArchetype.h"

#include "bench/BenchLevel2.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr int kCrowd = 150;
constexpr float kCrowdTick = 0.0333667f;
const Qorv::Vector3 kSquare(12.0f, 0.0f, 12.0f);

template <class T>
T* MadeFrom(const char* archetypeName)
{
    if (!CObjectRegistry::spCurrentManager)
        return nullptr;
    CNamedObject* named = CObjectRegistry::spCurrentManager->GetObjectByName(archetypeName);
    auto* archetype = named ? static_cast<CPropArchetype*>(named->GetAs(&CPropArchetype::s_ClassInfo)) : nullptr;
    CGameObject* made = archetype ? archetype->MakeObject() : nullptr;
    return made ? static_cast<T*>(made->GetAs(&T::s_ClassInfo)) : nullptr;
}

// The crowd stands on a ring of rings around the square; everything goes with it.
template <class T>
class Crowd
{
public:
    explicit Crowd(const char* archetypeName)
    {
        if (!QorvBench::StartTwoPlayerLevel2())
            return;
        for (int i = 0; i < kCrowd; ++i)
        {
            T* member = MadeFrom<T>(archetypeName);
            if (!member)
                return;
            const float angle = static_cast<float>(i) * 0.41f;
            const float reach = 2.0f + static_cast<float>(i % 5);
            member->InitializePosition(kSquare + Qorv::Vector3(reach * std::sin(angle), 0.0f, reach * std::cos(angle)),
                                       Qorv::Quat());
            member->Enable();
            mMembers.push_back(member);
        }
        mbReady = true;
    }
    ~Crowd()
    {
        for (T* member : mMembers)
            CGameObject::DestroyObject(member);
        CGameObject::MaintainDefferedLists();
        CGameObject::PurgeDeadObjects();
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    bool IsReady() const { return mbReady; }
    const std::vector<T*>& Members() const { return mMembers; }

private:
    std::vector<T*> mMembers;
    bool mbReady = false;
};

// Walkers circle the square; the fearful run out from it and are turned back
// when they stray, as a behaviour would steer them.
void Steer(const std::vector<CGameOidAIHuman*>& humans)
{
    for (size_t i = 0; i < humans.size(); ++i)
    {
        Qorv::Vector3 at;
        humans[i]->GetProvidedPos(at);
        const Qorv::Vector3 out = at - kSquare;
        const float outward = std::atan2(out.x, out.z);
        if (i % 2 == 0)
            humans[i]->AIDesireMove(CGameOidAI::kMovingWalk, outward + 1.5707963f);
        else
            humans[i]->AIDesireMove(CGameOidAI::kMovingRunFear,
                                    out.x * out.x + out.z * out.z > 100.0f ? outward + 3.1415926f : outward);
    }
}

template <class T>
void TickCrowd(const std::vector<T*>& members)
{
    CGameTimer::suGameTimerLowerOrderMilliseconds += CGameTimer::SecondsToMilliseconds(kCrowdTick);
    for (T* member : members)
        member->PreCollideUpdate(kCrowdTick);
    for (T* member : members)
        member->PostCollideUpdate(kCrowdTick);
}

void BM_AIHumanCrowdTick(benchmark::State& state)
{
    Crowd<CGameOidAIHuman> crowd("CivilianArch");
    if (!crowd.IsReady())
    {
        state.SkipWithError("no civilians on the second level");
        return;
    }
    const std::vector<CGameOidAIHuman*>& humans = crowd.Members();
    for (int warm = 0; warm < 60; ++warm)
    {
        Steer(humans);
        TickCrowd(humans);
        CGameOidAIHuman::GlobalUpdate(kCrowdTick);
    }
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        Steer(humans);
        TickCrowd(humans);
        CGameOidAIHuman::GlobalUpdate(kCrowdTick);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
    }
    int moving = 0;
    for (CGameOidAIHuman* human : humans)
        moving += human->GetState() == CGameOidAI::kStateMoving;
    state.counters["moving"] = moving;
    state.counters["us_per_human"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCrowd * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AIHumanCrowdTick);

// The same crowd standing idle, the baseline of the one below.
void BM_AIHumanIdleCrowdTick(benchmark::State& state)
{
    Crowd<CGameOidAIHuman> crowd("CivilianArch");
    if (!crowd.IsReady())
    {
        state.SkipWithError("no civilians on the second level");
        return;
    }
    for (int warm = 0; warm < 60; ++warm)
        TickCrowd(crowd.Members());
    for (auto _ : state)
    {
        TickCrowd(crowd.Members());
        CGameOidAIHuman::GlobalUpdate(kCrowdTick);
    }
    state.counters["us_per_human"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCrowd * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AIHumanIdleCrowdTick);

// 150 humans of whom 8 were killed and thrown (ragdolls while the pool of four
// lasts, prop throws after) and 4 are zapped every tick; the rest idle.
// "ragdolls" and "thrown" count the bodies with a ragdoll and in the air when
// the measured ticks begin. Only a figure whose archetype enables ragdolls
// gets one: the civilians of the demo disc do not, so theirs fly as props.
// Each thrown body that finishes fading calls the level script's
// GBL_OnPropDeathFinished once, whose printed line is a new Lua string: up to
// 8 engine allocations in a run, from the script, none from the call itself.
void BM_AIHumanBodyCrowdTick(benchmark::State& state)
{
    Crowd<CGameOidAIHuman> crowd("CivilianArch");
    if (!crowd.IsReady())
    {
        state.SkipWithError("no civilians on the second level");
        return;
    }
    const std::vector<CGameOidAIHuman*>& humans = crowd.Members();
    const Qorv::Vector3 at;
    const auto zap = [&humans, &at]() {
        for (int i = 8; i < 12; ++i)
            humans[i]->TakeDamage(0.0f, kDamageActionZap, kDamageZapper, at, kInflictorNone);
    };
    const auto throwDead = [&humans]() {
        for (int i = 0; i < 8; ++i)
        {
            if (!humans[i]->IsDead())
                humans[i]->Kill();
            if (!humans[i]->IsThrown())
                humans[i]->PKThrow(Qorv::Vector3(1.0f, 6.0f, 0.0f), 0);
        }
    };
    for (int warm = 0; warm < 60; ++warm)
    {
        throwDead();
        zap();
        TickCrowd(humans);
        CGameOidAIHuman::GlobalUpdate(kCrowdTick);
    }
    // The bodies as the measured ticks begin: thrown ones may have landed and
    // faded by the end.
    int ragdolls = 0;
    int thrown = 0;
    for (CGameOidAIHuman* human : humans)
    {
        ragdolls += human->GetRagDoll() != nullptr;
        thrown += human->IsThrown();
    }
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        zap();
        TickCrowd(humans);
        CGameOidAIHuman::GlobalUpdate(kCrowdTick);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
    }
    int zapped = 0;
    for (CGameOidAIHuman* human : humans)
        zapped += human->GetState() == CGameOidAIHuman::kStateZapped;
    state.counters["ragdolls"] = ragdolls;
    state.counters["thrown"] = thrown;
    state.counters["zapped"] = zapped;
    state.counters["us_per_human"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCrowd * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AIHumanBodyCrowdTick);

void BM_IdlePropCrowdTick(benchmark::State& state)
{
    Crowd<CGameOidProp> crowd("CrateType");
    if (!crowd.IsReady())
    {
        state.SkipWithError("no crates on the second level");
        return;
    }
    for (auto _ : state)
        TickCrowd(crowd.Members());
    state.counters["us_per_prop"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCrowd * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdlePropCrowdTick);

} // namespace
