// Queries on a 60,000-triangle ground mesh: 100 segment casts through ISect
// beside 100 plain kit casts, 100 ground queries through the world and
// through ground-find boxes, and one sphere resolve among six overlapping
// bodies with its allocations counted ("engine_allocs", "host_news").
#include "bench/BenchWorld.h"
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhantomSphereShape.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <vector>

// Each benchmark builds its own Scene, which starts the static PhysicsManager and ISect, fills the
// world, and shuts both down in its destructor, so two Scenes must not be alive at once. The query
// benchmarks walk the same mPoints, which keeps their times comparable, and mPhantoms holds the
// ground-find box for the point at the same index. Building and teardown stay outside the timed
// loops. The sphere benchmark adds its own boxes and body, then takes the allocation counters just
// before and just after its loop.
extern std::atomic<uint64_t> guHostNews;

namespace {

constexpr int kQuadsX = 150;
constexpr int kQuadsZ = 200; // 2 x 150 x 200 = 60,000 triangles
constexpr float kCell = 1.0f;
// Sets how many points and phantoms Scene makes, and groundQueries indexes both lists up to it.
// The benchmark names carry the 100, so they must change with it.
constexpr int kQueries = 100;
constexpr uint32_t kGroundLayer = 6;

struct Owner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return 3; }
};

// Stays within -1 and 1, since each wave has an amplitude of 0.5. The query points at y = 3 are
// therefore above the ground everywhere.
float Height(float x, float z)
{
    return 0.5f * std::sin(x * 0.3f) + 0.5f * std::cos(z * 0.2f);
}

class Scene
{
public:
    Scene()
    {
        PhysicsManager::Init(0.0f);
        PhysicsManager::SetKeyframedObjectsCollide(true);
        PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-500, -100, -500), Qorv::Vector3(500, 100, 500));
        ISect::SphereColInit(4, kGroundLayer, 4, 0xFFFFFFFFu);

        Add(QorvBench::CreateGridMesh(kQuadsX, kQuadsZ, kCell, -75.0f, -100.0f, Height), Qorv::Vector3());

        // Scattered boxes standing on the ground, as props would.
        for (int i = 0; i < 200; ++i)
            Add(Qorv::PhysicsKit::Shape::CreateBox(Qorv::PhysicsKit::Vec3{0.5f, 0.5f, 0.5f}),
                Qorv::Vector3(-70.0f + 7.0f * (i % 20), 2.0f, -95.0f + 9.5f * (i / 20)));

        for (int i = 0; i < kQueries; ++i)
        {
            // A diagonal across the mesh: x runs from -60 to 59.79 and z from -80 to 81.37 at i =
            // 99, so the points keep clear of its edges.
            const Qorv::Vector3 point(-60.0f + 1.21f * i, 3.0f, -80.0f + 1.63f * i);
            mPoints.push_back(point);
            CGroundFindPhantom* phantom = ISect::CreateGroundFindPhantom(point, 2.0f, kGroundLayer, 0);
            PhysicsManager::AddPhantom(phantom->GetKitPhantom());
            mPhantoms.push_back(phantom);
        }
        PhysicsManager::Poll(1.0f / 30.0f);
    }
    ~Scene()
    {
        // Phantoms and bodies go while the world is still up; the managers they were made under
        // shut down last, in the reverse of their starting order.
        for (CGroundFindPhantom* phantom : mPhantoms)
            delete phantom;
        for (CGameRigidBody* body : mBodies)
            body->Release();
        ISect::SphereColShutdown();
        PhysicsManager::Shutdown();
    }

    // Takes over the caller's reference to shape, which is dropped once the body is made, so a
    // caller must not use the shape afterwards. The body is kept in mBodies and released by the
    // destructor.
    CGameRigidBody* Add(Qorv::PhysicsKit::Shape* shape, const Qorv::Vector3& at)
    {
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = shape;
        desc.position = Qorv::PhysicsKit::Vec3{at.x, at.y, at.z};
        desc.filterInfo = Qorv::PhysicsKit::CalcFilterInfo(kGroundLayer, 0);
        CGameRigidBody* body = CGameRigidBody::Create(desc, &mOwner);
        shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mBodies.push_back(body);
        return body;
    }

    // Every body points at this one owner. The destructor releases the bodies in mBodies before
    // members are destroyed, so the owner outlives them.
    Owner mOwner;
    std::vector<CGameRigidBody*> mBodies;
    std::vector<CGroundFindPhantom*> mPhantoms;
    std::vector<Qorv::Vector3> mPoints;
};

// Slanted segments crossing the ground.
Qorv::Vector3 From(const Qorv::Vector3& p)
{
    return Qorv::Vector3(p.x, p.y + 10.0f, p.z);
}

// For p = (-60, 3, -80) the segment runs from (-60, 13, -80) to (-57, -7, -78). Its ends lie above
// 1 and below -1, the limits of Height, so it has to cross the ground.
Qorv::Vector3 To(const Qorv::Vector3& p)
{
    return Qorv::Vector3(p.x + 3.0f, p.y - 10.0f, p.z + 2.0f);
}

void BM_PlainKitRayCast100(benchmark::State& state)
{
    Scene scene;
    const uint32_t word = Qorv::PhysicsKit::CalcFilterInfo(4, 0);
    for (auto _ : state)
        for (const Qorv::Vector3& p : scene.mPoints)
        {
            Qorv::PhysicsKit::RayHit hit;
            // The ends are worked out inside the timed loop here and in BM_DoRayISect100 alike, so
            // that cost cancels out between the two.
            const Qorv::Vector3 from = From(p), to = To(p);
            benchmark::DoNotOptimize(PhysicsManager::gpWorld->CastRay(
                Qorv::PhysicsKit::Vec3{from.x, from.y, from.z}, Qorv::PhysicsKit::Vec3{to.x, to.y, to.z}, word, hit));
        }
}
BENCHMARK(BM_PlainKitRayCast100)->Unit(benchmark::kMicrosecond);

void BM_DoRayISect100(benchmark::State& state)
{
    Scene scene;
    const uint32_t word = Qorv::PhysicsKit::CalcFilterInfo(4, 0);
    for (auto _ : state)
        for (const Qorv::Vector3& p : scene.mPoints)
        {
            Qorv::Vector3 hit, normal;
            const CCollisionMaterial* material = nullptr;
            benchmark::DoNotOptimize(ISect::DoRayISect(From(p), To(p), hit, normal, &material, word));
        }
}
BENCHMARK(BM_DoRayISect100)->Unit(benchmark::kMicrosecond);

// The phantoms exist in both variants, so the worlds are identical and just the last argument
// differs: null asks the world, otherwise the point's own box is used.
void groundQueries(benchmark::State& state, bool withPhantoms)
{
    Scene scene;
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i)
        {
            Qorv::Vector3 hit, normal;
            benchmark::DoNotOptimize(
                ISect::DoGroundISect(scene.mPoints[static_cast<size_t>(i)], hit, normal, nullptr, 1.0f, 40.0f, 0,
                                     withPhantoms ? scene.mPhantoms[static_cast<size_t>(i)] : nullptr));
        }
}

void BM_DoGroundISect100World(benchmark::State& state)
{
    groundQueries(state, false);
}
BENCHMARK(BM_DoGroundISect100World)->Unit(benchmark::kMicrosecond);

void BM_DoGroundISect100Phantoms(benchmark::State& state)
{
    groundQueries(state, true);
}
BENCHMARK(BM_DoGroundISect100Phantoms)->Unit(benchmark::kMicrosecond);

// A sphere of radius 1 pressed into the ground among five boxes around it.
void BM_SphereResolveAmongSixBodies(benchmark::State& state)
{
    Scene scene;
    // The ground here is at about 0.54, so the centre sits at about 1.14 and a sphere of radius 1
    // reaches 0.4 below the surface.
    const Qorv::Vector3 centre(0.3f, Height(0.3f, 0.2f) + 0.6f, 0.2f);
    const Qorv::Vector3 offsets[5] = {{1.2f, 0, 0}, {-1.2f, 0, 0}, {0, 0, 1.2f}, {0, 0, -1.2f}, {0.9f, 0.9f, 0.9f}};
    for (const Qorv::Vector3& offset : offsets)
        scene.Add(Qorv::PhysicsKit::Shape::CreateBox(Qorv::PhysicsKit::Vec3{0.4f, 0.4f, 0.4f}), centre + offset);
    CGameRigidBody* body = nullptr;
    PhantomSphereShape* shape = nullptr;
    ISect::CreatePhantomSphereShape(body, shape, 1.0f, 2.0f, 4, 0, &scene.mOwner);
    ISect::SetPhantomSphereShapePos(body, shape, centre);
    PhysicsManager::AddEntity(body);
    PhysicsManager::Poll(1.0f / 30.0f);
    const int listed = shape->GetOverlapCount();
    // The earlier position handed to the resolve, 0.2 back along x, as if the sphere had just
    // moved towards the box on the +x side.
    const Qorv::Vector3 old(centre.x - 0.2f, centre.y, centre.z);
    // One warm-up resolve: the kit keeps its scratch between queries.
    Qorv::Vector3 warm = centre;
    ISect::ResolveSphereCollisionPSS(warm, old, 1.0f, nullptr, shape, false);
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    for (auto _ : state)
    {
        // A fresh copy each time, so every iteration resolves the same overlap and not the result
        // of the one before.
        Qorv::Vector3 position = centre;
        benchmark::DoNotOptimize(ISect::ResolveSphereCollisionPSS(position, old, 1.0f, nullptr, shape, false));
    }
    // Both differences are taken before state.counters is touched, because filling that map may
    // allocate and would be counted.
    const uint64_t engine = Qorv::Memory::GetAllocationCount() - engineBefore;
    const uint64_t host = guHostNews.load(std::memory_order_relaxed) - hostBefore;
    // kAvgIterations divides by the iteration count: 3000 allocations over 1000 iterations would
    // show as 3. The listed counter below is a plain value.
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engine), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(host), benchmark::Counter::kAvgIterations);
    state.counters["listed"] = listed;
    // This body never went through Scene::Add, so the destructor does not know it; it has to leave
    // the world and be destroyed here, before the Scene shuts down.
    PhysicsManager::RemoveEntity(body);
    ISect::DestroyPhantomSphereShape(body, shape);
}
BENCHMARK(BM_SphereResolveAmongSixBodies)->Unit(benchmark::kMicrosecond);

} // namespace
