// Physics step per tick: 100 boxes kept bouncing on a static collision world
// of 60,000 triangles in three objects (layers 1, 2 and 3) among 60 trigger
// volumes, with the game's layer table in the filter, in a continuous world,
// reported as microseconds per Poll and as a share of the 33.37 ms frame
// ("frame_share"); beside the same boxes on the same world with no triggers
// and no filter.
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/PhysicsWorldInfo.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Vector3.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "tools/lib/collision/CollisionWriter.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBoxes = 100;
constexpr int kTriggers = 60;
constexpr uint32_t kBoxLayer = 11;
constexpr uint32_t kTriggerLayer = 16; // meets the boxes' layer
constexpr double kFrameSeconds = 0.03337;
constexpr float kTick = 0.0333667f;

struct Owner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerProp; }
    void BodyEnter(CRigidBodyOwner*) override { ++muEnters; }
    unsigned muEnters = 0;
};

class Scene
{
public:
    explicit Scene(bool triggersAndFilter)
    {
        QorvBench::StartGamePhysics(triggersAndFilter);

        // The world's bodies as the collision worlds build them.
        static const uint8_t sMaterial[1] = {};
        mpWorldMesh = QorvBench::MakeWorldMesh(sMaterial, 1);
        RigidBodyDesc ground;
        ground.mass = 50000.0f;
        ground.restitution = 1.0f;
        if (mpWorldMesh)
            QorvBench::AddWorldBodies(*mpWorldMesh, &mOwner, ground, mWorldBodies);
        CPhysicsParams boxParams;
        boxParams.muMotionType = CPhysicsParams::kMotionDynamic;
        for (int i = 0; i < kBoxes; ++i)
        {
            mHomes.emplace_back(-45.0f + 10.0f * (i % 10), 1.0f + (i % 7), -45.0f + 10.0f * (i / 10));
            mBoxes.push_back(Add(boxParams, kBoxLayer, 0, mHomes.back()));
        }
        if (!triggersAndFilter)
            return;
        CPhysicsParams zoneParams;
        zoneParams.muFlags = 0;                          // a trigger volume
        zoneParams.mDimensions = Qorv::Vector3(6, 2, 6); // boxes pass in and out at the top of their bounce
        for (int i = 0; i < kTriggers; ++i)
            Add(zoneParams, kTriggerLayer, CPhysicsBody::kOptionFixedOnly,
                Qorv::Vector3(-45.0f + 10.0f * (i % 10), 2.5f, -45.0f + 15.0f * (i / 10)));
    }
    ~Scene()
    {
        mBodies.clear();
        for (CGameRigidBody* body : mWorldBodies)
            body->Release();
        TriggerPhantomShape::ProcessDeferredLeaves();
        PhysicsManager::Shutdown();
        PhysicsManager::SetWorldParametersHook(nullptr);
    }

    // Boxes that have landed and slowed are thrown up again, back towards
    // their own spot, so all keep moving and none wanders off the floor.
    void Tick()
    {
        for (size_t i = 0; i < mBoxes.size(); ++i)
        {
            Qorv::Vector3 pos, velocity;
            mBoxes[i]->GetPos(pos);
            mBoxes[i]->GetVelocity(velocity);
            if (pos.y < 0.7f && velocity.y < 0.5f && velocity.y > -0.5f)
                mBoxes[i]->SetVelocity(
                    Qorv::Vector3(0.5f * (mHomes[i].x - pos.x) + 0.5f, 6.0f, 0.5f * (mHomes[i].z - pos.z) - 0.5f));
        }
        PhysicsManager::Poll(kTick);
        TriggerPhantomShape::ProcessDeferredLeaves();
    }

    int CountAwake() const
    {
        int awake = 0;
        for (const CPhysicsBody* box : mBoxes)
            awake += box->IsActive() ? 1 : 0;
        return awake;
    }

    Owner mOwner;

private:
    CPhysicsBody* Add(const CPhysicsParams& params, uint32_t layer, uint32_t options, const Qorv::Vector3& pos)
    {
        mBodies.emplace_back(new CPhysicsBody());
        CPhysicsBody* body = mBodies.back().get();
        body->SetupPhysicsBody(&params, layer, 0, &mOwner, options);
        body->SetPos(pos);
        body->Add();
        return body;
    }

    std::unique_ptr<Qorv::CollisionObjectList> mpWorldMesh;
    std::vector<CGameRigidBody*> mWorldBodies;
    std::vector<std::unique_ptr<CPhysicsBody>> mBodies;
    std::vector<CPhysicsBody*> mBoxes;
    std::vector<Qorv::Vector3> mHomes;
};

void run(benchmark::State& state, bool triggersAndFilter)
{
    Scene scene(triggersAndFilter);
    for (int i = 0; i < 60; ++i) // past the first fall
        scene.Tick();
    for (auto _ : state)
        scene.Tick();
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["trigger_enters_per_poll"] =
        static_cast<double>(scene.mOwner.muEnters) / static_cast<double>(state.iterations() + 60);
    state.counters["boxes_awake"] = scene.CountAwake();
}

void BM_PhysicsPoll_MeshWorld100Boxes60TriggersLayerTable(benchmark::State& state)
{
    run(state, true);
}

void BM_PhysicsPoll_MeshWorld100BoxesBaseline(benchmark::State& state)
{
    run(state, false);
}

} // namespace

BENCHMARK(BM_PhysicsPoll_MeshWorld100Boxes60TriggersLayerTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsPoll_MeshWorld100BoxesBaseline)->Unit(benchmark::kMicrosecond);
