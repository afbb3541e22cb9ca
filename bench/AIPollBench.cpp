// The AI poll: 180 actors (150 human-like, sharing one behaviour object; 30
// car-like, each with a behaviour of its own) on the game's schedule with the
// shared perception, their processes counting their runs. "us_per_poll" is
// one AIManager::Poll after warm-up; "engine_allocs" and "host_news" count
// its allocations, which must be 0. The baseline makes the same virtual calls
// on the same entries in a plain loop; the poll should stay within 1.5 times it.
// BM_AIPollWithVehicles adds 30 self-driving cars and 5 self-driving tanks
// wandering a 60-waypoint road graph: they should add at most 1/60 of a tick
// (about 0.56 ms) to the humans-only poll and no allocations.
#include "engine/ai/AgentManager.h"
#include "engine/ai/ProcessManager.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/AIManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CGameOidAITank.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr int kPollHumans = 150;
constexpr int kPollCars = 30;
constexpr float kPollTick = 0.0333667f;

class PollActor : public CGameOidAI
{
public:
    void UpdateAIState() override { ++muUpdates; }
    void Enable() { _enableAgent(); }
    uint64_t muUpdates = 0;
};

class PollBehavior : public B_Base
{
public:
    PollBehavior() : B_Base(GameAIProcess::DefaultAIProcessParameters()) {}
    uint32_t Execute(Qorv::ProcessParameters&, float budget) override
    {
        benchmark::DoNotOptimize(budget);
        ++muRuns;
        return 0;
    }
    const char* GetDebugText() const override { return "PollBehavior"; }
    uint64_t muRuns = 0;
};

// 180 enabled actors on a fresh schedule, taken in by one poll.
class PollCrowd
{
public:
    PollCrowd()
    {
        AIManager::Init();
        mpShared = new PollBehavior;
        for (int i = 0; i < kPollHumans + kPollCars; ++i)
        {
            mActors.push_back(std::make_unique<PollActor>());
            PollBehavior* behavior = i < kPollHumans ? mpShared : new PollBehavior;
            mActors.back()->GetAgent()->SetBehavior(*behavior);
            if (i >= kPollHumans)
                behavior->Release(); // the agent's reference is the only one
            mActors.back()->Enable();
        }
        AIManager::Poll(kPollTick);
    }
    ~PollCrowd()
    {
        mActors.clear();
        mpShared->Release();
        AIManager::Shutdown();
    }
    PollCrowd(const PollCrowd&) = delete;
    PollCrowd& operator=(const PollCrowd&) = delete;

    uint64_t Runs() const
    {
        uint64_t runs = mpShared->muRuns;
        for (const auto& actor : mActors)
            runs += actor->muUpdates;
        return runs;
    }

private:
    std::vector<std::unique_ptr<PollActor>> mActors;
    PollBehavior* mpShared = nullptr;
};

// The measured polls after warm-up, timed and counted; `advanceClock` moves the
// game clock a tick before each, as vehicles' plans read it.
void MeasurePolls(benchmark::State& state, const PollCrowd& crowd, bool advanceClock)
{
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        if (advanceClock)
            CGameTimer::Advance(kPollTick);
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        AIManager::Poll(kPollTick);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
    }
    if (crowd.Runs() == 0)
        state.SkipWithError("no process ran");
    state.counters["us_per_poll"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}

void BM_AIPoll(benchmark::State& state)
{
    PollCrowd crowd;
    for (int i = 0; i < 6; ++i)
        AIManager::Poll(kPollTick); // warm-up
    MeasurePolls(state, crowd, false);
}
BENCHMARK(BM_AIPoll);

constexpr int kPollRoadSide = 10; // a 10 x 6 grid of waypoints, 60 in all, 20 apart
constexpr int kPollRoadRows = 6;
constexpr int kPollCabs = 30;
constexpr int kPollTanks = 5;

// The crowd plus cabs and tanks driving themselves over a road grid.
class PollTraffic
{
public:
    PollTraffic()
    {
        CPathfinder::Init();
        for (int i = 0; i < kPollRoadSide * kPollRoadRows; ++i)
        {
            mRoad.push_back(std::make_unique<CWaypoint>());
            mRoad.back()->Place(Qorv::Vector3(20.0f * static_cast<float>(i % kPollRoadSide), 0.0f,
                                              20.0f * static_cast<float>(i / kPollRoadSide)));
        }
        std::vector<CWaypoint*> all;
        for (int i = 0; i < kPollRoadSide * kPollRoadRows; ++i)
        {
            const int x = i % kPollRoadSide;
            const int z = i / kPollRoadSide;
            std::vector<const CWaypoint*> to;
            if (x > 0)
                to.push_back(mRoad[i - 1].get());
            if (x + 1 < kPollRoadSide)
                to.push_back(mRoad[i + 1].get());
            if (z > 0)
                to.push_back(mRoad[i - kPollRoadSide].get());
            if (z + 1 < kPollRoadRows)
                to.push_back(mRoad[i + kPollRoadSide].get());
            mRoad[i]->SetConnections(to.data(), static_cast<uint32_t>(to.size()));
            all.push_back(mRoad[i].get());
        }
        mMesh.SetWaypoints(all.data(), all.size());
        for (int i = 0; i < kPollCabs + kPollTanks; ++i)
        {
            mVehicles.push_back(i < kPollCabs ? std::make_unique<CGameOidAICar>() : std::make_unique<CGameOidAITank>());
            CGameOidAICar& vehicle = *mVehicles.back();
            vehicle.SetDrivingBlock(i < kPollCabs ? static_cast<const CParamBlockBehavior*>(&mCabDrive) : &mTankDrive);
            vehicle.SetPosition(mRoad[static_cast<size_t>(i * 7) % mRoad.size()]->GetPosition());
            vehicle.SetWanderNavigationMesh(&mMesh);
            vehicle.Enable();
        }
    }
    ~PollTraffic()
    {
        mVehicles.clear();
        CPathfinder::Shutdown();
    }
    PollTraffic(const PollTraffic&) = delete;
    PollTraffic& operator=(const PollTraffic&) = delete;

private:
    std::vector<std::unique_ptr<CWaypoint>> mRoad;
    CNavigationMesh mMesh;
    CParamBlockBehavior_Car mCabDrive;
    CParamBlockBehavior_Tank mTankDrive;
    std::vector<std::unique_ptr<CGameOidAICar>> mVehicles;
};

void BM_AIPollWithVehicles(benchmark::State& state)
{
    PollCrowd crowd;
    PollTraffic traffic;
    for (int i = 0; i < 30; ++i) // warm-up: every vehicle has planned a path
    {
        CGameTimer::Advance(kPollTick);
        AIManager::Poll(kPollTick);
    }
    MeasurePolls(state, crowd, true);
}
BENCHMARK(BM_AIPollWithVehicles);

// The baseline: the entries the three polls of a cycle run, each list called
// in a plain loop.
void BM_AIPollDirectCalls(benchmark::State& state)
{
    PollCrowd crowd;
    Qorv::ProcessManager* managers[] = {&AIManager::spInstance->GetPerceiveManager(),
                                        &AIManager::spInstance->GetBehaviorManager()};
    std::vector<Qorv::ProcessParameters> due[3];
    const uint64_t next = managers[0]->GetFrame() + 1;
    for (uint32_t poll = 0; poll < 3; ++poll)
        for (Qorv::ProcessManager* manager : managers)
            for (uint32_t i = 0; i < manager->GetCount(); ++i)
            {
                const Qorv::ProcessParameters& entry = manager->GetEntry(i);
                if (entry.muFrequency && (next + poll) % entry.muFrequency == entry.muPhase)
                    due[poll].push_back(entry);
            }
    uint32_t poll = 0;
    for (auto _ : state)
    {
        for (Qorv::ProcessParameters& entry : due[poll])
            entry.mpProcess->Execute(entry, 0.001f);
        poll = poll == 2 ? 0 : poll + 1;
    }
    if (crowd.Runs() == 0)
        state.SkipWithError("no process ran");
    state.counters["us_per_poll"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AIPollDirectCalls);

} // namespace
