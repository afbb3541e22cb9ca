// The saucer's per-tick collision work over a dense mesh: its obstacle
// slowing (the closest points of the 10 m outer sphere, each cutting the
// approach) and the sphere resolve of its move, over 10,000 and 50,000
// triangles within 10 m of it, beside the bare closest-point query on the
// same mesh; with the points returned and the allocations per tick
// ("engine_allocs", "host_news").
#include "bench/BenchWorld.h"
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/ClosestPoint.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhantomSphereShape.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

extern std::atomic<uint64_t> guHostNews;

namespace {

constexpr uint32_t kSaucerMeshLayer = 6;
constexpr float kSaucerPatch = 20.0f; // m across, centred under the saucer
constexpr float kSaucerOuter = 10.0f;
constexpr float kSaucerInner = 1.0f;

struct SaucerBenchOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return 3; }
};

float SaucerBenchHeight(float x, float z)
{
    return 0.6f * std::sin(x * 1.7f) + 0.6f * std::cos(z * 1.3f);
}

// A bumpy ground patch of about `triangles` triangles, the saucer 4 m over its middle.
class SaucerBenchScene
{
public:
    explicit SaucerBenchScene(int triangles)
    {
        PhysicsManager::Init(0.0f);
        PhysicsManager::SetKeyframedObjectsCollide(true);
        PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-100, -100, -100), Qorv::Vector3(100, 100, 100));
        ISect::SphereColInit(4, kSaucerMeshLayer, 4, 0xFFFFFFFFu);
        const int quads = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
        mTriangles = 2 * quads * quads;
        Qorv::PhysicsKit::Shape* shape = QorvBench::CreateGridMesh(quads, kSaucerPatch, SaucerBenchHeight);
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = shape;
        desc.filterInfo = Qorv::PhysicsKit::CalcFilterInfo(kSaucerMeshLayer, 0);
        mpGround = CGameRigidBody::Create(desc, &mOwner);
        shape->RemoveReference();
        PhysicsManager::AddEntity(mpGround);

        // The obstacle sphere and the collision sphere, as the saucer's.
        ISect::CreatePhantomSphereShape(mpOuterBody, mpOuter, kSaucerOuter, 0.0f, 4, 0, &mOwner);
        ISect::SetPhantomSphereShapePos(mpOuterBody, mpOuter, mAt);
        PhysicsManager::AddEntity(mpOuterBody);
        ISect::CreatePhantomSphereShape(mpInnerBody, mpInner, kSaucerInner, 2.0f, 4, 0, &mOwner);
        ISect::SetPhantomSphereShapePos(mpInnerBody, mpInner, mAt);
        PhysicsManager::AddEntity(mpInnerBody);
        PhysicsManager::Poll(1.0f / 30.0f);
    }
    ~SaucerBenchScene()
    {
        PhysicsManager::RemoveEntity(mpOuterBody);
        PhysicsManager::RemoveEntity(mpInnerBody);
        ISect::DestroyPhantomSphereShape(mpOuterBody, mpOuter);
        ISect::DestroyPhantomSphereShape(mpInnerBody, mpInner);
        PhysicsManager::RemoveEntity(mpGround);
        mpGround->Release();
        ISect::SphereColShutdown();
        PhysicsManager::Shutdown();
    }

    SaucerBenchOwner mOwner;
    CGameRigidBody* mpGround = nullptr;
    CGameRigidBody* mpOuterBody = nullptr;
    PhantomSphereShape* mpOuter = nullptr;
    CGameRigidBody* mpInnerBody = nullptr;
    PhantomSphereShape* mpInner = nullptr;
    Qorv::Vector3 mAt{0.0f, 4.0f, 0.0f};
    int mTriangles = 0;
};

void SaucerCountAllocations(benchmark::State& state, uint64_t engineBefore, uint64_t hostBefore)
{
    const uint64_t engine = Qorv::Memory::GetAllocationCount() - engineBefore;
    const uint64_t host = guHostNews.load(std::memory_order_relaxed) - hostBefore;
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engine), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(host), benchmark::Counter::kAvgIterations);
}

// The baseline: the outer sphere's closest points alone.
void BM_SaucerClosestPointsOnly(benchmark::State& state)
{
    SaucerBenchScene scene(static_cast<int>(state.range(0)));
    Qorv::PhysicsKit::ClosestPoint points[CGameOidUfo::kMaxObstaclePoints];
    int count = scene.mpOuter->GetClosestPoints(scene.mAt, kSaucerOuter, points, CGameOidUfo::kMaxObstaclePoints);
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    for (auto _ : state)
    {
        count = scene.mpOuter->GetClosestPoints(scene.mAt, kSaucerOuter, points, CGameOidUfo::kMaxObstaclePoints);
        benchmark::DoNotOptimize(points);
    }
    SaucerCountAllocations(state, engineBefore, hostBefore);
    state.counters["points"] = count;
    state.counters["triangles"] = scene.mTriangles;
}
BENCHMARK(BM_SaucerClosestPointsOnly)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A flying tick's collision work: the obstacle slowing of a saucer diving at
// "Normal Speed", then the resolve of its collision sphere's move.
void BM_SaucerSlowTowardObstaclesAndResolve(benchmark::State& state)
{
    SaucerBenchScene scene(static_cast<int>(state.range(0)));
    CParamBlockUfo params;
    params.mfOuterCollideRadius = kSaucerOuter;
    params.mfCollideSphereRadius = kSaucerInner;
    Qorv::PhysicsKit::ClosestPoint points[CGameOidUfo::kMaxObstaclePoints];
    const Qorv::Vector3 old = scene.mAt;
    int count = 0;
    auto tick = [&]() {
        count = scene.mpOuter->GetClosestPoints(scene.mAt, kSaucerOuter, points, CGameOidUfo::kMaxObstaclePoints);
        Qorv::Vector3 velocity(3.0f, -5.0f, 1.0f);
        CGameOidUfo::SlowTowardPoints(params, points, count, velocity);
        Qorv::Vector3 position = old + velocity * (1.0f / 30.0f);
        benchmark::DoNotOptimize(
            ISect::ResolveSphereCollisionPSS(position, old, kSaucerInner, nullptr, scene.mpInner, false));
        benchmark::DoNotOptimize(position);
    };
    tick(); // the kit keeps its scratch between queries
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    for (auto _ : state)
        tick();
    SaucerCountAllocations(state, engineBefore, hostBefore);
    state.counters["points"] = count;
    state.counters["triangles"] = scene.mTriangles;
}
BENCHMARK(BM_SaucerSlowTowardObstaclesAndResolve)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace
