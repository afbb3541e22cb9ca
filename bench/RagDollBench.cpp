// Four ragdolls over the 60,000-triangle world: one step of each per tick
// beside one Poll of that world, against the Poll alone in the same run. The
// ragdolls are lifted and dropped again every two seconds so the figure mixes
// falling, colliding and lying still.
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/PhysicsWorldInfo.h"
#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Vector3.h"
#include "tools/lib/collision/CollisionWriter.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures the cost of stepping ragdolls as the difference between two runs of the same scene. A
// Scene builds the static mesh world and, if asked, the ragdolls; its Tick steps each ragdoll and
// then polls the physics world once. run() takes the scene through 30 untimed ticks, then times
// one Tick per iteration and adds up the floor contacts, which show how much of the time the
// ragdolls spent touching the ground.
constexpr float kTick = 0.0333667f;
constexpr int kRagDolls = 4;
constexpr int kDropTicks = 60;

struct Owner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

class Scene
{
public:
    explicit Scene(bool ragdolls)
    {
        QorvBench::StartGamePhysics();
        // Static, so the material outlives every Scene that hands its address to the mesh.
        static CCollisionMaterial sMaterial[1];
        mpWorldMesh = QorvBench::MakeWorldMesh(sMaterial, sizeof(CCollisionMaterial));
        if (mpWorldMesh)
            QorvBench::AddWorldBodies(*mpWorldMesh, &mOwner, RigidBodyDesc(), mWorldBodies);
        CRagDoll::InitManagement();
        // Without ragdolls the list stays empty, which reduces Tick to the Poll and makes
        // FloorContacts return 0.
        for (int i = 0; ragdolls && i < kRagDolls; ++i)
            mRagDolls.push_back(CRagDoll::CreateRagDoll(nullptr, Home(i)));
        PhysicsManager::Poll(kTick);
    }
    ~Scene()
    {
        // Ragdolls go before their management is shut down, and bodies are released while the
        // physics manager is still up. The mesh and the owner are members, so they outlast this
        // whole body.
        for (CRagDoll* ragdoll : mRagDolls)
            CRagDoll::DestroyRagDoll(ragdoll);
        CRagDoll::ShutDownManagement();
        for (CGameRigidBody* body : mWorldBodies)
            body->Release();
        PhysicsManager::Shutdown();
    }

    void Tick()
    {
        // Counted up before the test, so the first drop is tick 60; after the 30 warm-up ticks
        // that is the 30th timed one.
        const bool drop = ++miTick % kDropTicks == 0;
        for (size_t i = 0; i < mRagDolls.size(); ++i)
        {
            CRagDoll* ragdoll = mRagDolls[i];
            // Every particle moves up by the same 2 units, so the ragdoll keeps its pose.
            if (drop)
                for (unsigned int j = 0; j < ragdoll->GetParticleCount(); ++j)
                    ragdoll->SetParticlePosition(j, ragdoll->GetParticlePosition(j) + Qorv::Vector3(0, 2, 0), true);
            // Ragdolls 0 and 2 also get a sideways push; 1 and 3 are just lifted.
            if (drop && i % 2 == 0)
                ragdoll->SetTargetBodyVelocity(Qorv::Vector3(3, 0, 1));
            // As an owner does: impacts damp the step, a settled body is damped hard.
            ragdoll->SetDamping(ragdoll->IsSettled()                           ? 0.8f
                                : ragdoll->GetCollider().GetParticleCollided() ? 0.1f
                                                                               : 0.002f);
            // The damping chosen above rests on the settled and collided state from before this
            // step.
            ragdoll->EarlyUpdate();
            ragdoll->Update();
        }
        PhysicsManager::Poll(kTick);
    }

    int FloorContacts() const
    {
        int contacts = 0;
        for (CRagDoll* ragdoll : mRagDolls)
            contacts += static_cast<int>(ragdoll->GetStepAgenda().CountFloorConstraints());
        return contacts;
    }

private:
    // Places them in a row along x at -30, -10, 10 and 30.
    static Qorv::Vector3 Home(int i) { return Qorv::Vector3(-30.0f + 20.0f * static_cast<float>(i), 0.5f, 5.0f); }

    Owner mOwner;
    int miTick = 0;
    std::unique_ptr<Qorv::CollisionObjectList> mpWorldMesh;
    std::vector<CGameRigidBody*> mWorldBodies;
    std::vector<CRagDoll*> mRagDolls;
};

void run(benchmark::State& state, bool ragdolls)
{
    Scene scene(ragdolls);
    for (int i = 0; i < 30; ++i)
        scene.Tick();
    int contacts = 0;
    for (auto _ : state)
    {
        scene.Tick();
        contacts += scene.FloorContacts();
    }
    state.counters["floor_contacts_per_tick"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}

void BM_Poll_MeshWorldFourRagDollSteps(benchmark::State& state)
{
    run(state, true);
}

void BM_Poll_MeshWorldNoRagDolls(benchmark::State& state)
{
    run(state, false);
}

} // namespace

BENCHMARK(BM_Poll_MeshWorldFourRagDollSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Poll_MeshWorldNoRagDolls)->Unit(benchmark::kMicrosecond);
