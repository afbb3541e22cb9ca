// Path search and path following on a 500-waypoint graph (a 25 x 20 grid,
// 10 units apart, each waypoint leading to its four neighbours).
// "us_per_search" and the allocation counts are per ComputePathTo over pairs
// spread across the graph, beside a plain breadth-first search over the same
// connection arrays with a preallocated parent table (target: at most twice
// its time); then per TravelTo4, and the re-plans of 100 travellers chasing
// moving goals for 60 simulated seconds ("replans_per_s" for all of them,
// "replans_per_tick_each" for one: far below 1, never every frame).
#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CGameObject.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/ai/navigation/CWaypoint.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// Only differences between two readings are used, so allocations made before a search do not
// matter.
extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

// Waypoint i stands at column i % 25 and row i / 25: number 27 is column 2, row 1, at (20, 0, 10).
constexpr int kNavColumns = 25;
constexpr int kNavRows = 20;
constexpr int kNavWaypoints = kNavColumns * kNavRows;
constexpr float kNavSpacing = 10.0f;
constexpr int kNavPairs = 64;

// Holds the same graph twice, as waypoints joined in a navigation mesh and as plain index lists,
// so that the engine's search and the baseline walk the same connections.
class NavGrid
{
public:
    NavGrid()
    {
        // The list allocator and the global object lists are set up before the first waypoint is
        // constructed.
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        for (int i = 0; i < kNavWaypoints; ++i)
        {
            mWaypoints.push_back(std::make_unique<CWaypoint>());
            mWaypoints.back()->Place(Position(i));
            mIndex[mWaypoints.back().get()] = i;
        }
        mAdjacency.resize(kNavWaypoints);
        for (int i = 0; i < kNavWaypoints; ++i)
        {
            const int column = i % kNavColumns;
            const int row = i / kNavColumns;
            std::vector<const CWaypoint*> to;
            // Both copies of the graph are filled in this one order, so the two searches meet a
            // waypoint's neighbours in the same sequence.
            const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            for (const auto& step : steps)
            {
                const int c = column + step[0];
                const int r = row + step[1];
                // No wrapping at the borders: corners keep two neighbours, other border waypoints
                // three and inner ones four, 1,910 one-way links in all.
                if (c < 0 || c >= kNavColumns || r < 0 || r >= kNavRows)
                    continue;
                to.push_back(mWaypoints[static_cast<size_t>(r * kNavColumns + c)].get());
                mAdjacency[static_cast<size_t>(i)].push_back(r * kNavColumns + c);
            }
            mWaypoints[static_cast<size_t>(i)]->SetConnections(to.data(), static_cast<uint32_t>(to.size()));
        }
        std::vector<CWaypoint*> list;
        for (auto& w : mWaypoints)
            list.push_back(w.get());
        mMesh.SetWaypoints(list.data(), list.size());
        // The multipliers share no factor with 500, so the 64 starts all differ, as do the 64
        // goals, and no pair starts at its own goal. Pair 0 runs from 0 to 250, pair 1 from 131 to
        // 87.
        for (int p = 0; p < kNavPairs; ++p)
            mPairs.push_back({(p * 131) % kNavWaypoints, (p * 337 + 250) % kNavWaypoints});
    }
    static Qorv::Vector3 Position(int i)
    {
        return Qorv::Vector3(static_cast<float>(i % kNavColumns) * kNavSpacing, 0.0f,
                             static_cast<float>(i / kNavColumns) * kNavSpacing);
    }
    const CWaypoint* At(int i) const { return mWaypoints[static_cast<size_t>(i)].get(); }

    std::vector<std::unique_ptr<CWaypoint>> mWaypoints;
    std::unordered_map<const CWaypoint*, int> mIndex;
    std::vector<std::vector<int>> mAdjacency;
    std::vector<std::pair<int, int>> mPairs;
    // Declared after mWaypoints, so it is destroyed first, while the waypoints it was given still
    // exist.
    CNavigationMesh mMesh;
};

// The allocation totals are divided by the iterations. The time is an inverted rate, elapsed /
// (iterations x 1e-6): 1,000 searches in 2 ms give 2 us.
void countAllocations(benchmark::State& state, uint64_t engineAllocs, uint64_t hostNews)
{
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
    state.counters["us_per_search"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NavComputePathTo(benchmark::State& state)
{
    NavGrid grid;
    std::vector<const CWaypoint*> path;
    // A shortest path between opposite corners has 24 + 19 + 1 = 44 waypoints, so at this capacity
    // such paths never make the vector grow and add to the counts.
    path.reserve(64);
    size_t pair = 0;
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    size_t lengths = 0;
    for (auto _ : state)
    {
        const auto& p = grid.mPairs[pair];
        pair = pair + 1 == grid.mPairs.size() ? 0 : pair + 1;
        // Both counters are read right around the search, so that nothing else in the loop is
        // charged to it.
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        grid.mMesh.ComputePathTo(grid.At(p.first), grid.At(p.second), path);
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        lengths += path.size();
    }
    // Guards against timing searches that all fail: if every path was empty, the run is reported
    // as an error.
    if (lengths == 0)
        state.SkipWithError("no path found");
    countAllocations(state, engineAllocs, hostNews);
}
BENCHMARK(BM_NavComputePathTo);

// The same searches over index arrays: a preallocated parent table and queue.
void BM_NavPlainBreadthFirst(benchmark::State& state)
{
    NavGrid grid;
    // Holds -2 for a waypoint not yet reached, -1 for the start and otherwise the waypoint it was
    // reached from.
    std::vector<int> parent(kNavWaypoints);
    // A waypoint is queued only when its parent is first set, so at most 500 entries are written
    // and the queue never has to wrap.
    std::vector<int> queue(kNavWaypoints);
    std::vector<int> path;
    path.reserve(64);
    size_t pair = 0;
    size_t lengths = 0;
    for (auto _ : state)
    {
        const auto& p = grid.mPairs[pair];
        pair = pair + 1 == grid.mPairs.size() ? 0 : pair + 1;
        // Clearing the table is part of each search and is timed with it.
        std::fill(parent.begin(), parent.end(), -2);
        size_t head = 0;
        size_t tail = 0;
        queue[tail++] = p.first;
        parent[static_cast<size_t>(p.first)] = -1;
        bool found = false;
        while (head < tail)
        {
            const int w = queue[head++];
            // The search ends when the goal is taken from the queue, not when it is first seen.
            if (w == p.second)
            {
                found = true;
                break;
            }
            for (int c : grid.mAdjacency[static_cast<size_t>(w)])
                if (parent[static_cast<size_t>(c)] == -2)
                {
                    parent[static_cast<size_t>(c)] = w;
                    queue[tail++] = c;
                }
        }
        path.clear();
        // Follows the parents from the goal back to the start, whose -1 ends the walk; the
        // reversal then puts the start first. With no route the walk begins at -1 and the path
        // stays empty.
        for (int w = found ? p.second : -1; w >= 0; w = parent[static_cast<size_t>(w)])
            path.push_back(w);
        std::reverse(path.begin(), path.end());
        lengths += path.size();
        benchmark::DoNotOptimize(path.data());
    }
    if (lengths == 0)
        state.SkipWithError("no path found");
    // The zeros are fixed, not measured: the table, queue and path are allocated before the loop.
    countAllocations(state, 0, 0);
}
BENCHMARK(BM_NavPlainBreadthFirst);

void BM_NavTravelTo4(benchmark::State& state)
{
    NavGrid grid;
    CPathfinder::Init();
    {
        Qorv::Vector3 traveller;
        CPathfinder finder;
        finder.SetNavigationMesh(&grid.mMesh);
        // Set once although traveller changes on each iteration, so the finder has to read it
        // through the reference. Traveller is declared first and therefore outlives the finder.
        finder.SetClientPos(traveller);
        size_t pair = 0;
        uint64_t engineAllocs = 0;
        uint64_t hostNews = 0;
        for (auto _ : state)
        {
            const auto& p = grid.mPairs[pair];
            pair = pair + 1 == grid.mPairs.size() ? 0 : pair + 1;
            // Start and goal lie 2 and 3 units off their waypoints, less than half the spacing of
            // 10, so p.first and p.second remain the nearest ones.
            traveller = NavGrid::Position(p.first) + Qorv::Vector3(3.0f, 0.0f, 2.0f);
            finder.SetNavigationMesh(&grid.mMesh); // no plan carried over
            const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
            const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
            benchmark::DoNotOptimize(finder.TravelTo4(NavGrid::Position(p.second) + Qorv::Vector3(2.0f, 0.0f, 3.0f)));
            engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
            hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        }
        countAllocations(state, engineAllocs, hostNews);
    }
    CPathfinder::Shutdown();
}
BENCHMARK(BM_NavTravelTo4);

// 100 travellers at 5 units a second chase goals that circle the grid for
// 60 s of 30 Hz ticks; a re-plan is a change of the path's first waypoint or
// length, or a path appearing.
void BM_NavMovingGoalReplans(benchmark::State& state)
{
    NavGrid grid;
    CPathfinder::Init();
    constexpr int kTravellers = 100;
    constexpr int kTicks = 60 * 30;
    // The game timer is static and shared with other code, so its value is put back after the run.
    const uint32_t savedTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
    uint64_t replans = 0;
    uint64_t travellerTicks = 0;
    for (auto _ : state)
    {
        // Sized once and never resized: each finder is given a reference to its element and must
        // see it move. The finders are declared later, so they are destroyed first.
        std::vector<Qorv::Vector3> positions(kTravellers);
        std::vector<std::unique_ptr<CPathfinder>> finders;
        for (int t = 0; t < kTravellers; ++t)
        {
            positions[static_cast<size_t>(t)] = NavGrid::Position((t * 37) % kNavWaypoints) + Qorv::Vector3(1, 0, 1);
            finders.push_back(std::make_unique<CPathfinder>());
            finders.back()->SetNavigationMesh(&grid.mMesh);
            finders.back()->SetClientPos(positions[static_cast<size_t>(t)]);
        }
        for (int tick = 0; tick < kTicks; ++tick)
        {
            // The clock is moved by hand, once per tick and before any traveller is updated, so
            // all 100 see the same time.
            CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
            for (int t = 0; t < kTravellers; ++t)
            {
                // Each goal advances 0.01 radians a tick, 18 radians or nearly three turns in
                // 1,800 ticks, and the t term spreads the goals around the ellipse. With x from 20
                // to 220 and z from 15 to 175 they stay inside the 240 x 190 grid.
                const float angle = static_cast<float>(tick) * 0.01f + static_cast<float>(t);
                const Qorv::Vector3 goal(120.0f + 100.0f * std::sin(angle), 0.0f, 95.0f + 80.0f * std::cos(angle));
                CPathfinder& finder = *finders[static_cast<size_t>(t)];
                // The path is noted before the update, as the update may replace it. An empty path
                // counts as a null first waypoint.
                const CWaypoint* firstBefore = finder.GetPath().empty() ? nullptr : finder.GetPath().front();
                const size_t sizeBefore = finder.GetPath().size();
                float yaw = 0.0f;
                if (finder.UpdateAndGetAngleDynamic(yaw, goal))
                {
                    Qorv::Vector3& pos = positions[static_cast<size_t>(t)];
                    // One tick's step at 5 units a second, about 0.167 units. A yaw of 0 points
                    // along +z. Writing through pos moves the position the finder reads on its
                    // next update.
                    pos = pos + Qorv::Vector3(std::sin(yaw), 0.0f, std::cos(yaw)) * (5.0f / 30.0f);
                }
                const CWaypoint* firstAfter = finder.GetPath().empty() ? nullptr : finder.GetPath().front();
                // A new path with the same first waypoint and length is not counted, nor is a path
                // that becomes empty.
                if (firstAfter && (firstAfter != firstBefore || finder.GetPath().size() != sizeBefore))
                    ++replans;
                ++travellerTicks;
            }
        }
    }
    CGameTimer::suGameTimerLowerOrderMilliseconds = savedTime;
    CPathfinder::Shutdown();
    const double seconds = static_cast<double>(state.iterations()) * 60.0;
    state.counters["replans_per_s"] = static_cast<double>(replans) / seconds;
    // Each iteration has 100 x 1,800 = 180,000 traveller ticks. With 18,000 re-plans in one
    // iteration this would show 0.1, and replans_per_s would show 300.
    state.counters["replans_per_tick_each"] = static_cast<double>(replans) / static_cast<double>(travellerTicks);
}
BENCHMARK(BM_NavMovingGoalReplans)->Unit(benchmark::kMillisecond);

} // namespace
