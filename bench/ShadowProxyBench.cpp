// Shadow proxies over the 60,000-triangle world: microseconds per Poll with
// ten proxies sliding over the ground (each keyframed every tick and
// collecting the triangles under it) beside the same world and 100 bouncing
// boxes without them, and the allocations counted across the timed ticks
// (after the first collection).
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/PhysicsWorldInfo.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/physics/CHavokShadowInterface.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "tools/lib/collision/CollisionWriter.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Runs one physics scene with or without shadow proxies, so that the difference between the two
// times is what the proxies cost. run() builds a Scene, lets it settle, and then times Tick(),
// which moves the proxies, throws up landed boxes and polls the physics once. The physics manager
// is global state that a Scene starts in its constructor and shuts down in its destructor, so one
// Scene has to be gone before the next is built.
constexpr int kBoxes = 100;
constexpr int kProxies = 10;
constexpr uint32_t kBoxLayer = 11;
constexpr float kTick = 0.0333667f;

struct Owner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerProp; }
};

class Scene
{
public:
    explicit Scene(bool proxies)
    {
        QorvBench::StartGamePhysics();
        // The layer is set on the class, not on one proxy, and so before the first proxy is made.
        CHavokShadowInterface::SetCollisionLayer(23);
        // The proxies read the triangles' material records: real ones, without params.
        static CCollisionMaterial sMaterial[1];
        mpWorldMesh = QorvBench::MakeWorldMesh(sMaterial, sizeof(CCollisionMaterial));
        RigidBodyDesc ground;
        ground.restitution = 1.0f;
        // Without a mesh no ground bodies are added, and mWorldBodies stays empty.
        if (mpWorldMesh)
            QorvBench::AddWorldBodies(*mpWorldMesh, &mOwner, ground, mWorldBodies);
        CPhysicsParams boxParams;
        boxParams.muMotionType = CPhysicsParams::kMotionDynamic;
        for (int i = 0; i < kBoxes; ++i)
        {
            // Homes form a 10 by 10 grid, 10 units apart, at heights 1 to 7 so that the boxes do
            // not all land together. Box 37 gets x = -45 + 70 = 25, y = 1 + 2 = 3 and z = -45 + 30
            // = -15.
            mHomes.emplace_back(-45.0f + 10.0f * (i % 10), 1.0f + (i % 7), -45.0f + 10.0f * (i / 10));
            mBoxes.emplace_back(new CPhysicsBody());
            mBoxes.back()->SetupPhysicsBody(&boxParams, kBoxLayer, 0, &mOwner, 0);
            mBoxes.back()->SetPos(mHomes.back());
            mBoxes.back()->Add();
        }
        // Both variants share the setup up to here, so they differ only in the proxies.
        if (!proxies)
            return;
        for (int i = 0; i < kProxies; ++i)
        {
            mProxies.emplace_back(new CHavokShadowInterface(mLight));
            CHavokShadowInterface* proxy = mProxies.back().get();
            proxy->Enable();
            proxy->SetMaxAngle(60.0f);
            // Tick 0 is the start of the path that Tick() follows from tick 1, so the first
            // keyframe is an ordinary small step and not a jump.
            proxy->SetPosition(Centre(i, 0));
            proxy->SetDimensions(Qorv::Vector3(2.0f, 3.0f, 2.0f));
            proxy->StartCollection();
        }
    }
    ~Scene()
    {
        // Proxies, boxes and world bodies go while the physics is still up, and Shutdown()
        // follows. The world mesh is a member and is freed after this body has run, so it outlives
        // the bodies made from it.
        mProxies.clear();
        mBoxes.clear();
        for (CGameRigidBody* body : mWorldBodies)
            body->Release();
        PhysicsManager::Shutdown();
        PhysicsManager::SetWorldParametersHook(nullptr);
    }

    // Proxies circle their spots at about 2 units a second; boxes that have
    // landed are thrown up again towards their own spot.
    void Tick()
    {
        ++miTick;
        // Keyframes are set before the Poll below, so that step carries the proxies to this tick's
        // places.
        for (int i = 0; i < static_cast<int>(mProxies.size()); ++i)
            mProxies[static_cast<size_t>(i)]->SetPositionKeyframe(kTick, Centre(i, miTick));
        for (size_t i = 0; i < mBoxes.size(); ++i)
        {
            Qorv::Vector3 pos, velocity;
            mBoxes[i]->GetPos(pos);
            mBoxes[i]->GetVelocity(velocity);
            // Low and almost still vertically counts as landed. The throw keeps the load steady
            // over a long run: a box lying 2 units short of its home in x gets 0.5 * 2 + 0.5 = 1.5
            // sideways and 6 upwards. The constant 0.5 terms push even a box that lies exactly at
            // home.
            if (pos.y < 0.7f && velocity.y < 0.5f && velocity.y > -0.5f)
                mBoxes[i]->SetVelocity(
                    Qorv::Vector3(0.5f * (mHomes[i].x - pos.x) + 0.5f, 6.0f, 0.5f * (mHomes[i].z - pos.z) - 0.5f));
        }
        PhysicsManager::Poll(kTick);
    }

    // Sums what the proxies hold at the moment of the call; without proxies it is 0.
    unsigned int HeldTriangles() const
    {
        unsigned int held = 0;
        for (const auto& proxy : mProxies)
            held += proxy->GetTriangleCollisionCount();
        return held;
    }

private:
    static Qorv::Vector3 Centre(int i, int tick)
    {
        // The place comes from the tick count and not from the last place, so no error builds up.
        // 0.2 radians a second on a radius of 10 gives the 2 units a second, and adding i puts the
        // proxies at different points of their circles. Proxy 3 at tick 0 is near x = -20 - 9.9 =
        // -29.9, z = -20 + 1.4 = -18.6.
        const float angle = 0.2f * kTick * static_cast<float>(tick) + static_cast<float>(i);
        return Qorv::Vector3(-50.0f + 10.0f * static_cast<float>(i) + 10.0f * std::cos(angle), 1.0f,
                             -20.0f + 10.0f * std::sin(angle));
    }

    Owner mOwner;
    Qorv::Vector3 mLight{0.0f, -1.0f, 0.0f};
    int miTick = 0;
    std::unique_ptr<Qorv::CollisionObjectList> mpWorldMesh;
    std::vector<CGameRigidBody*> mWorldBodies;
    std::vector<std::unique_ptr<CPhysicsBody>> mBoxes;
    // Runs parallel to mBoxes: entry i is the home of box i.
    std::vector<Qorv::Vector3> mHomes;
    std::vector<std::unique_ptr<CHavokShadowInterface>> mProxies;
};

void run(benchmark::State& state, bool proxies)
{
    Scene scene(proxies);
    for (int i = 0; i < 60; ++i) // past the first fall and the first collection
        scene.Tick();
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    for (auto _ : state)
        scene.Tick();
    // This is the total over the timed ticks, not a count per tick, so a single late allocation
    // still shows.
    state.counters["allocations"] = static_cast<double>(Qorv::Memory::GetAllocationCount() - before);
    state.counters["triangles_held"] = scene.HeldTriangles();
}

void BM_PhysicsPoll_MeshWorld100BoxesTenShadowProxies(benchmark::State& state)
{
    run(state, true);
}

void BM_PhysicsPoll_MeshWorld100BoxesNoShadowProxies(benchmark::State& state)
{
    run(state, false);
}

} // namespace

BENCHMARK(BM_PhysicsPoll_MeshWorld100BoxesTenShadowProxies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsPoll_MeshWorld100BoxesNoShadowProxies)->Unit(benchmark::kMicrosecond);
