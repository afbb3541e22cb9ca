// The AI poll with perception: 150 AI humans and 30 car-tagged props spread
// over a 200 m square in the spatial grid, two players' avatars among them,
// the game's physics world for the sight rays. "us_per_poll" is the mean of
// one AIManager::Poll after warm-up and "max_us" the slowest; "sight_rays"
// counts the rays per poll; "engine_allocs" and "host_news" the allocations
// per poll, which must be 0. BM_AIPoll is the same poll with perception that
// has no prop to scan from. The budget: a mean of at most 1/30 of a tick.
//
// BM_AIPollWander: the same poll over 150 humans wandering a 60-waypoint mesh
// (10 x 6, 10 m apart) and chatting when they meet within 3 m, two players
// among them; the humans move between polls (not timed). "tick_us" is the
// length of a tick, beside which the mean must stay at most 1/20.
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/AIManager.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/behaviors/B_Wander.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"
#include "game/ai/behaviors/CSolidGroundChecker.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CParamBlockWorld.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// Measures AIManager::Poll on two synthetic scenes, each built by a constructor and taken down by
// its destructor. Both write process-wide state: the game timer, the spatial manager, the AI
// manager, the player list and, for the wander, the ground lookup, so only one scene may be alive
// at a time. A benchmark builds its scene, runs untimed ticks, then in each iteration advances the
// game clock, polls, and sums the counter differences read around the poll. In the wander scene
// the headings that come out of the AI feed the next MoveHumans, which changes what the following
// poll sees.
extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr int kPerceptionHumans = 150;
constexpr int kPerceptionCars = 30;
// Coordinates run from -100 to 100, so the square's 200 m side is shorter than the 256 m covered
// by the spatial grid.
constexpr float kPerceptionHalfSquare = 100.0f;
// Seconds per tick. A thirtieth of it, the perception budget, is about 1112 us, and a twentieth,
// the wander budget, about 1668 us.
constexpr float kPerceptionTick = 0.0333667f;

// Random numbers with a fixed seed: each crowd makes its own instance, so a scene starts from the
// same sequence however many times the benchmark function is run. Adding or removing a draw shifts
// every later position and yaw, which makes timings hard to compare with earlier ones.
struct PerceptionLcg
{
    uint32_t x = 24680u;
    float Next(float lo, float hi)
    {
        // The unsigned arithmetic wraps modulo 2^32 by definition, which the generator relies on.
        x = x * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, and dividing by 2^24
        // gives a fraction in [0, 1). The first draw from the seed is about 0.801, so Next(-100,
        // 100) returns about 60.2.
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
    }
};

// A player's alien standing still, in play.
class PerceptionAvatar : public CGameOidLocalAvatar
{
public:
    explicit PerceptionAvatar(const Qorv::Vector3& at) : CGameOidLocalAvatar(false)
    {
        // The fields are written directly, with no activation call: type, place, full health and
        // the active flag are all the setup this avatar gets.
        SetGameOidType(kTagZeth);
        mPosition = at;
        mfHealth = mfMaxHealth = 100.0f;
        miFaction = 3;
        muAvatarFlags |= kAvatarFlagActive;
    }
    // The empty overrides here and below keep the avatar passive: it has no update of its own, and
    // damage passed to _takeDamage leaves its health at 100.
    void PerFrameUpdate(float) override {}
    bool ShowTargetingReticule() const override { return false; }
    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override
    {
        lookAt = mPosition;
        yaw = 0.0f;
    }

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
    void _onActivate() override {}
    void _onDeactivate() override {}
};

// Lets the bench fill a player slot without the game's start-up. The avatar is borrowed: the crowd
// owns it and must keep it alive as long as this player points to it.
class PerceptionPlayer : public CPlayer
{
public:
    explicit PerceptionPlayer(CGameOidLocalAvatar* avatar) { mpCurrentAvatar = avatar; }
    // Runs before the base destructor, which therefore finds no current avatar.
    ~PerceptionPlayer() override { mpCurrentAvatar = nullptr; }
    void Init(int) override {}
    void Shutdown() override {}
    void SystemTickUpdate() override {}
    void GameSimTickUpdate(float) override {}
    void GameRunUpdate(float) override {}
    void BeginSuspendGameplay() override {}
    void EndSuspendGameplay() override {}
    void BeginCutscene() override {}
    void EndCutscene() override {}
};

class PerceptionCrowd
{
public:
    PerceptionCrowd()
    {
        // Physics, the list nodes, the clock, the spatial grid and the AI manager are all set up
        // before the first object is created.
        QorvBench::StartGamePhysics();
        // The focus listens to its object's destruction: that needs the list nodes.
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        CGameTimer::Reset();
        // 8 m cells over 256 m in x and z.
        CSpacialManager::CreateInstance()->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(8, 240, 8), 32, 32);
        AIManager::Init();
        // The humans and the cars share this one block by address, so it is filled in before the
        // loops and has to outlive them all.
        mProp.mfMaxHealth = 20.0f;
        mProp.mCollisionExtents = Qorv::Vector3(0.5f, 1.0f, 0.5f);
        mProp.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mAI.mfAwarenessRange = 5.0f;
        // The squared ranges are separate fields and nothing here derives them: 5 gives 25 and 15
        // gives 225. Change a range and its square together.
        mAI.mfAwarenessRangeSquared = 25.0f;
        mAI.mfPeripheralRange = 15.0f;
        mAI.mfPeripheralRangeSquared = 225.0f;
        mAI.mfVisibilityAngle = 0.5f;
        mAI.mfIdentifyRange = 225.0f;
        mAI.mfMaxFear = 100.0f;
        PerceptionLcg random;
        auto spot = [&random] {
            return Qorv::Vector3(random.Next(-kPerceptionHalfSquare, kPerceptionHalfSquare), 0.0f,
                                 random.Next(-kPerceptionHalfSquare, kPerceptionHalfSquare));
        };
        for (int i = 0; i < kPerceptionHumans; ++i)
        {
            // Held as a raw pointer and released through DestroyObject in the destructor, not by
            // delete or a smart pointer.
            auto* human = new CGameOidAIHuman();
            human->SetPropParameterBlock(&mProp);
            human->Init();
            human->InitializePosition(spot(), Qorv::Quat());
            human->SetTargetYaw(random.Next(-3.14159f, 3.14159f));
            // The AI block is set before Enable, so the human is fully configured by the time it
            // goes into play.
            human->SetAIParameterBlock(&mAI);
            human->Enable();
            mObjects.push_back(human);
        }
        for (int i = 0; i < kPerceptionCars; ++i)
        {
            auto* car = new CGameOidProp();
            car->SetPropParameterBlock(&mProp);
            car->Init();
            car->InitializePosition(spot(), Qorv::Quat());
            // The tag is what sets these props apart as cars; apart from it they use the same
            // block as the humans.
            car->SetGameOidType(CGameOid::kTagCar);
            car->Enable();
            mObjects.push_back(car);
        }
        for (int i = 0; i < 2; ++i)
        {
            mAvatars.push_back(std::make_unique<PerceptionAvatar>(spot()));
            // The player takes the avatar's raw address. It stays valid when mAvatars grows,
            // because the vector moves the unique_ptr and not the avatar.
            mPlayers.push_back(std::make_unique<PerceptionPlayer>(mAvatars.back().get()));
            CPlayerManager::smapPlayerList[i] = mPlayers.back().get();
        }
        // Raised only after both slots are filled, so the count never covers an empty slot.
        CPlayerManager::smiNumPlayers = 2;
        // A first poll over the finished scene, outside the measurement, so its one-time work is
        // not charged to the benchmark.
        AIManager::Poll(kPerceptionTick);
    }
    ~PerceptionCrowd()
    {
        // Objects go first, while the managers and the parameter blocks they were given still
        // exist. The purge then follows before anything else is taken down.
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        CGameObject::PurgeDeadObjects();
        // The global list holds raw pointers to players owned here, so the count and the slots are
        // cleared before the players are freed.
        CPlayerManager::smiNumPlayers = 0;
        for (CPlayer*& player : CPlayerManager::smapPlayerList)
            player = nullptr;
        // Players before avatars, since each player points to an avatar.
        mPlayers.clear();
        mAvatars.clear();
        AIManager::Shutdown();
        CSpacialManager::DestroyInstance();
        CGameTimer::Reset();
    }
    // A copy would tear down the same global managers and destroy the same objects a second time.
    PerceptionCrowd(const PerceptionCrowd&) = delete;
    PerceptionCrowd& operator=(const PerceptionCrowd&) = delete;

private:
    CParamBlockProp mProp;
    CParamBlockAIHuman mAI;
    std::vector<CGameObject*> mObjects;
    std::vector<std::unique_ptr<PerceptionAvatar>> mAvatars;
    std::vector<std::unique_ptr<PerceptionPlayer>> mPlayers;
};

void BM_AIPollPerception(benchmark::State& state)
{
    PerceptionCrowd crowd;
    // With the poll in the constructor, seven polls have run before the first measured one.
    for (int i = 0; i < 6; ++i)
    {
        CGameTimer::Advance(kPerceptionTick);
        AIManager::Poll(kPerceptionTick); // warm-up
    }
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    double maxUs = 0.0;
    // Read after the warm-up, so the difference taken at the end covers the measured polls alone.
    const uint32_t raysBefore = CGameOidAI::suSightRayCount;
    for (auto _ : state)
    {
        CGameTimer::Advance(kPerceptionTick);
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        // This clock pair encloses Poll alone and feeds max_us, while the framework's own timing
        // also covers the clock advance and the counter reads. Being wall time, max_us also
        // includes any moment the thread was switched out.
        const auto start = std::chrono::steady_clock::now();
        AIManager::Poll(kPerceptionTick);
        const auto end = std::chrono::steady_clock::now();
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        maxUs = std::max(maxUs, std::chrono::duration<double, std::micro>(end - start).count());
    }
    // The rate is iterations * 1e-6 per second, and inverting it gives microseconds per poll. For
    // 1000 polls in 0.2 s: 0.001 / 0.2 = 0.005, inverted 200 us.
    state.counters["us_per_poll"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["max_us"] = maxUs;
    state.counters["sight_rays"] = benchmark::Counter(static_cast<double>(CGameOidAI::suSightRayCount - raysBefore),
                                                      benchmark::Counter::kAvgIterations);
    // An average over the iterations, so a rare allocation shows as a small fraction: one in 1000
    // polls reads 0.001, which is still not 0.
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AIPollPerception);

constexpr int kWanderColumns = 10;
constexpr int kWanderRows = 6;
// Ten columns have nine gaps and six rows have five, so the mesh spans 90 m by 50 m.
constexpr float kWanderSpacing = 10.0f;

// A wandering human without a body: the bench walks it along its heading.
class WanderBenchHuman : public CGameOidAIHuman
{
public:
    void Walk(float dt)
    {
        // A human in any other state keeps its place.
        if (GetState() != kStateMoving)
            return;
        Qorv::Vector3 heading;
        Qorv::muGetHeadingVecFromYaw(heading, mfTargetMovementYaw);
        // One fixed speed for every kind of movement, with no collision: 1.5 m/s over a tick is
        // about 0.05 m.
        mPosition = mPosition + heading * (1.5f * dt);
    }
};

// 150 humans on the default wander of a 60-waypoint mesh, chatting within 3 m.
class WanderCrowd
{
public:
    WanderCrowd()
    {
        QorvBench::StartGamePhysics();
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        CGameTimer::Reset();
        CSpacialManager::CreateInstance()->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(8, 240, 8), 32, 32);
        AIManager::Init();
        // The mesh is complete before any human is given its address.
        _buildMesh();
        // Flat solid ground everywhere: the movers walk on instead of waiting at drops.
        mpSavedGroundMap = CSolidGroundChecker::spGroundMap;
        // The lookup is a process-wide function pointer, so the lambda must capture nothing to
        // convert to it. The destructor puts the saved one back; otherwise later benchmarks would
        // run on this flat ground.
        CSolidGroundChecker::spGroundMap = [](const Qorv::Vector3&) -> int32_t {
            return CSolidGroundChecker::kSolidGround;
        };
        mWorld.mfHumanInteractDistance = 9.0f; // 3 m, squared
        mWander.mfHumanInteractChance = 0.8f;
        mProp.mfMaxHealth = 20.0f;
        mProp.mCollisionExtents = Qorv::Vector3(0.5f, 1.0f, 0.5f);
        mProp.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mAI.mfAwarenessRange = 5.0f;
        mAI.mfAwarenessRangeSquared = 25.0f;
        mAI.mfPeripheralRange = 15.0f;
        mAI.mfPeripheralRangeSquared = 225.0f;
        mAI.mfVisibilityAngle = 0.5f;
        mAI.mfIdentifyRange = 225.0f;
        mAI.mfMaxFear = 100.0f;
        mAI.mfFearFleeThreshold = 40.0f;
        mAI.mfWalkRate = 1.5f;
        mAI.mfRunRate = 4.0f;
        mAI.mfMaxSpeed = 5.0f;
        mAI.mfMaxAccel = 20.0f;
        mAI.mfMaxDecel = 20.0f;
        PerceptionLcg random;
        // Half the mesh's extent, 45 m here and 25 m in z. _buildMesh centres the waypoints with
        // the same formula, so humans and avatars start within the mesh's rectangle.
        const float halfX = 0.5f * kWanderSpacing * (kWanderColumns - 1);
        const float halfZ = 0.5f * kWanderSpacing * (kWanderRows - 1);
        for (int i = 0; i < kPerceptionHumans; ++i)
        {
            auto* human = new WanderBenchHuman();
            human->SetPropParameterBlock(&mProp);
            human->Init();
            human->InitializePosition(Qorv::Vector3(random.Next(-halfX, halfX), 0.0f, random.Next(-halfZ, halfZ)),
                                      Qorv::Quat());
            human->SetTargetYaw(random.Next(-3.14159f, 3.14159f));
            human->SetAIParameterBlock(&mAI);
            human->SetWanderNavigationMesh(&mMesh);
            // All the humans share one wander block, and both it and the mesh are set before
            // Enable.
            human->SetDefaultBehavior(&mWander);
            human->Enable();
            mHumans.push_back(human);
        }
        for (int i = 0; i < 2; ++i)
        {
            mAvatars.push_back(std::make_unique<PerceptionAvatar>(
                Qorv::Vector3(random.Next(-halfX, halfX), 0.0f, random.Next(-halfZ, halfZ))));
            mPlayers.push_back(std::make_unique<PerceptionPlayer>(mAvatars.back().get()));
            CPlayerManager::smapPlayerList[i] = mPlayers.back().get();
        }
        CPlayerManager::smiNumPlayers = 2;
        AIManager::Poll(kPerceptionTick);
    }
    ~WanderCrowd()
    {
        // The humans were given the addresses of the mesh and the blocks, so they are destroyed
        // here in the body, before those members go.
        for (CGameObject* object : mHumans)
            CGameObject::DestroyObject(object);
        CGameObject::PurgeDeadObjects();
        CPlayerManager::smiNumPlayers = 0;
        for (CPlayer*& player : CPlayerManager::smapPlayerList)
            player = nullptr;
        mPlayers.clear();
        mAvatars.clear();
        AIManager::Shutdown();
        CSpacialManager::DestroyInstance();
        CSolidGroundChecker::spGroundMap = mpSavedGroundMap;
        CGameTimer::Reset();
    }
    WanderCrowd(const WanderCrowd&) = delete;
    WanderCrowd& operator=(const WanderCrowd&) = delete;

    // The humans' own update between polls: they walk where the wander sent them.
    void MoveHumans()
    {
        for (WanderBenchHuman* human : mHumans)
        {
            // The update comes first, so that Walk uses the state and yaw it leaves behind.
            human->PreCollideUpdate(kPerceptionTick);
            human->Walk(kPerceptionTick);
        }
    }

    // Where each human stands.
    std::vector<Qorv::Vector3> Positions() const
    {
        std::vector<Qorv::Vector3> at;
        for (WanderBenchHuman* human : mHumans)
            at.push_back(human->GetPositionReference());
        return at;
    }
    // Humans that have met a chat partner, and those on a path.
    void Count(int& partnered, int& onPath) const
    {
        // Counts humans, not pairs, as things stand at the moment of the call. A human whose
        // default slot is empty or holds something other than a wander adds to neither number.
        partnered = onPath = 0;
        for (WanderBenchHuman* human : mHumans)
        {
            B_Base* slot = human->GetBehaviorSlot(CGameOidAI::kBehaviorDefault);
            auto* wander = slot ? static_cast<B_Wander*>(slot->GetAs(&B_Wander::s_ClassInfo)) : nullptr;
            if (!wander)
                continue;
            partnered += wander->GetAction().GetChatPartner() ? 1 : 0;
            onPath += wander->GetAction().GetPathfinder()->GetCurrentWaypoint() ? 1 : 0;
        }
    }

private:
    void _buildMesh()
    {
        const float halfX = 0.5f * kWanderSpacing * (kWanderColumns - 1);
        const float halfZ = 0.5f * kWanderSpacing * (kWanderRows - 1);
        // Waypoints are stored row by row. Index 23 is column 3, row 2, which lands at x = 30 - 45
        // = -15 and z = 20 - 25 = -5.
        for (int i = 0; i < kWanderColumns * kWanderRows; ++i)
        {
            mWaypoints.push_back(std::make_unique<CWaypoint>());
            mWaypoints.back()->Place(Qorv::Vector3(static_cast<float>(i % kWanderColumns) * kWanderSpacing - halfX,
                                                   0.0f,
                                                   static_cast<float>(i / kWanderColumns) * kWanderSpacing - halfZ));
        }
        // Linking needs a second pass, because a waypoint also connects to ones with a higher
        // index, which must already exist.
        for (int i = 0; i < kWanderColumns * kWanderRows; ++i)
        {
            const int column = i % kWanderColumns;
            const int row = i / kWanderColumns;
            std::vector<const CWaypoint*> to;
            // Neighbours along the two axes, no diagonals: a corner gets two links, an edge three,
            // an inner waypoint four. Every link exists in both directions, because the neighbour
            // finds this waypoint by the opposite step.
            const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            for (const auto& step : steps)
            {
                const int c = column + step[0];
                const int r = row + step[1];
                // The column test stops a link from wrapping into the next row: index 9 must not
                // connect to index 10.
                if (c >= 0 && c < kWanderColumns && r >= 0 && r < kWanderRows)
                    to.push_back(mWaypoints[static_cast<size_t>(r * kWanderColumns + c)].get());
            }
            mWaypoints[static_cast<size_t>(i)]->SetConnections(to.data(), static_cast<uint32_t>(to.size()));
        }
        std::vector<CWaypoint*> list;
        for (auto& waypoint : mWaypoints)
            list.push_back(waypoint.get());
        mMesh.SetWaypoints(list.data(), list.size());
    }

    CParamBlockWorld mWorld;
    CParamBlockProp mProp;
    CParamBlockAIHuman mAI;
    CParamBlockBehavior_Wander mWander;
    // Declared before the mesh, so it is destroyed after it and the mesh's waypoints outlive the
    // mesh.
    std::vector<std::unique_ptr<CWaypoint>> mWaypoints;
    CNavigationMesh mMesh;
    std::vector<WanderBenchHuman*> mHumans;
    int32_t (*mpSavedGroundMap)(const Qorv::Vector3&) = nullptr;
    std::vector<std::unique_ptr<PerceptionAvatar>> mAvatars;
    std::vector<std::unique_ptr<PerceptionPlayer>> mPlayers;
};

void BM_AIPollWander(benchmark::State& state)
{
    WanderCrowd crowd;
    // Warm-up past the 20 s before interactables are looked for, and through
    // the first paths and chats.
    for (int i = 0; i < 900; ++i)
    {
        // The same order as in the measured loop: clock, movement, poll. 900 ticks are about 30 s
        // of game time.
        CGameTimer::Advance(kPerceptionTick);
        crowd.MoveHumans();
        AIManager::Poll(kPerceptionTick);
    }
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    double maxUs = 0.0;
    // Taken outside the counted stretch, so the vector's own allocations do not appear in
    // host_news.
    const std::vector<Qorv::Vector3> before = crowd.Positions();
    for (auto _ : state)
    {
        // Keeps the clock advance and the walking out of us_per_poll; only what follows
        // ResumeTiming is timed.
        state.PauseTiming();
        CGameTimer::Advance(kPerceptionTick);
        crowd.MoveHumans();
        state.ResumeTiming();
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        AIManager::Poll(kPerceptionTick);
        const auto end = std::chrono::steady_clock::now();
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
        maxUs = std::max(maxUs, std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.counters["us_per_poll"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["max_us"] = maxUs;
    state.counters["tick_us"] = kPerceptionTick * 1e6;
    int partnered = 0;
    int onPath = 0;
    // A snapshot after the last poll, not an average over the run.
    crowd.Count(partnered, onPath);
    const std::vector<Qorv::Vector3> after = crowd.Positions();
    // Compares squared straight-line distance with 1, so a human counts once it ends more than 1 m
    // from its start. At about 0.05 m a tick, Walk alone needs some 20 iterations for that, so a
    // very short run can report few or none.
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i)
        moved += Qorv::Dot(after[i] - before[i], after[i] - before[i]) > 1.0f ? 1 : 0;
    state.counters["moved"] = moved;
    state.counters["partnered"] = partnered;
    state.counters["on_path"] = onPath;
    // With nobody on a path the poll did not do the work this benchmark is meant to time, so the
    // run is reported as an error instead of a good result.
    if (onPath == 0)
        state.SkipWithError("nobody wanders the mesh");
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AIPollWander);

} // namespace
