// Ball lightning: "Max Ammo" (5) balls of four arcs each drifting through a
// crowd of 100 least AI humans and 100 props, one tick of the physics step
// (the balls' zones moving through the crowd) and every ball's update (zones
// placed, homing, zap choice and switch-outs, arcs animated, damage), beside
// the same tick of the crowd without balls. "engine_allocs" and "host_news"
// count the allocations per tick once the balls are out: both must be 0 (the
// arc records are made at launch).
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CGameObject.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/actors/CGameOid.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileBallLightning.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

extern std::atomic<uint64_t> guHostNews; // counted by the frame benchmark's operator new

namespace {

constexpr int kBallCrowd = 100; // of each: humans and props
constexpr int kBalls = 5;       // the block's "Max Ammo"
constexpr float kBallTickSeconds = 1.0f / 30.0f;
// Over the ground's first strip, on layer 1 as a level's ground is: the balls'
// ground probe does not meet the middle strip's layer 2.
constexpr float kFieldX = -40.0f;

struct BallLcg
{
    uint32_t x = 13579u;
    float Next(float lo, float hi)
    {
        x = x * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
    }
};

struct BallGroundOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

struct BallField
{
    CPhysicsParams box;
    CParamBlockProp block;
    CProjectileBallLightningArch arch;
    CParamBlockProjectileFX fx;
    std::vector<CGameOidProp*> crowd;
    std::vector<CProjectileBallLightning*> balls;
    BallGroundOwner groundOwner;
    std::unique_ptr<Qorv::CollisionObjectList> groundMesh;
    std::vector<CGameRigidBody*> ground;

    explicit BallField(bool withBalls)
    {
        QorvBench::StartGamePhysics();
        // The balls keep their height over the ground their probe finds: without
        // one they sink under gravity until their zones lose the crowd.
        static CCollisionMaterial sGroundMaterial[1];
        groundMesh = QorvBench::MakeWorldMesh(sGroundMaterial, sizeof(CCollisionMaterial));
        if (groundMesh)
            QorvBench::AddWorldBodies(*groundMesh, &groundOwner, RigidBodyDesc(), ground);
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        // The balls are managed as the weapon's are: that needs the object lists.
        CGameObject::InitGlobalLists();
        PropManager::Init();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 1000;
        CGameOid::AllowDamage(true);
        block.mfMaxHealth = 1.0e9f; // nobody dies: the arcs stay where they are
        block.mfTorsoHeight = 1.0f;
        block.mfCollideRadius = 0.5f;
        block.mCollisionExtents = Qorv::Vector3(0.5f, 1.0f, 0.5f);
        block.muFlagsB = CParamBlockProp::kShadowOffAlways;
        // A body each, for the balls' zones to find.
        box.muShapeKind = CPhysicsParams::kShapeBox;
        box.mDimensions = Qorv::Vector3(0.4f, 1.0f, 0.4f);
        box.muMotionType = CPhysicsParams::kMotionKeyframed;
        block.mpPhysicsParams = &box;
        BallLcg random;
        for (int i = 0; i < 2 * kBallCrowd; ++i)
        {
            CGameOidProp* prop = i < kBallCrowd ? new CGameOidAIHuman() : new CGameOidProp();
            prop->SetPropParameterBlock(&block);
            prop->InitializePosition(Qorv::Vector3(kFieldX + random.Next(-12, 12), 0.0f, random.Next(-12, 12)),
                                     Qorv::Quat());
            prop->Init();
            prop->Enable();
            crowd.push_back(prop);
        }
        if (!withBalls)
            return;
        arch.SetName("BenchBall");
        arch.mfTargetSearchRadius = 6.0f;
        arch.mfChangeTargetTime = 1.0f;
        arch.mfMaxTurnRate = 1.5f;
        arch.mfZapRadius = 4.0f;
        arch.mfDeathDelayWhenZappingNoAI = 1.0e6f;
        arch.mfMinHeight = 1.0f;
        arch.mfMaxHeight = 2.0f;
        arch.mfAvgFluctuationVelocity = 0.5f;
        arch.mfMinZapHeightRatio = 0.3f;
        arch.mfMaxZapHeightRatio = 0.9f;
        arch.mfAvgZapFluctuationVelocity = 1.0f;
        arch.mZapParams.muSegments = 8;
        arch.mZapParams.muStrands = 2;
        arch.mZapParams.FixupParams();
        fx.mfCollisionRadius = 0.3f;
        for (int i = 0; i < kBalls; ++i)
        {
            auto* ball = static_cast<CProjectileBallLightning*>(arch.MakeObject());
            if (!ball)
                continue;
            const Qorv::Vector3 at(kFieldX + random.Next(-8, 8), 1.0f, random.Next(-8, 8));
            ball->Initialize(at, Qorv::Vector3(0.0f, 0.0f, 1.0f), 1.0e6f, 1.0f, nullptr, &fx);
            ball->SetParams(4, 10.0f, nullptr, 1.0f, 1.0f);
            CGameObject::ManageObject(ball);
            ball->Enable();
            balls.push_back(ball);
        }
    }
    ~BallField()
    {
        for (CProjectileBallLightning* ball : balls)
            CGameObject::DestroyObject(ball);
        for (CGameOidProp* prop : crowd)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        for (CGameRigidBody* body : ground)
            body->Release();
        PropManager::Shutdown();
        CGameTimer::Reset();
    }
    void Tick()
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += 33;
        PhysicsManager::Poll(kBallTickSeconds);
        for (CProjectileBallLightning* ball : balls)
            ball->Update(kBallTickSeconds);
    }
    uint32_t Zaps() const
    {
        uint32_t zaps = 0;
        for (const CProjectileBallLightning* ball : balls)
            zaps += ball->GetZapCount();
        return zaps;
    }
    uint32_t Listed() const
    {
        uint32_t listed = 0;
        for (const CProjectileBallLightning* ball : balls)
            listed += ball->GetWaitingAICount() + ball->GetWaitingPropCount() + ball->GetCandidateCount();
        return listed;
    }
};

void RunBallTicks(benchmark::State& state, bool withBalls)
{
    BallField field(withBalls);
    // The launch: dashes end, zones fill and the arcs are taken.
    for (int i = 0; i < 30; ++i)
        field.Tick();
    uint64_t engineAllocs = 0;
    uint64_t hostNews = 0;
    for (auto _ : state)
    {
        const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
        const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
        field.Tick();
        engineAllocs += Qorv::Memory::GetAllocationCount() - engineBefore;
        hostNews += guHostNews.load(std::memory_order_relaxed) - hostBefore;
    }
    state.counters["engine_allocs"] =
        benchmark::Counter(static_cast<double>(engineAllocs), benchmark::Counter::kAvgIterations);
    state.counters["host_news"] = benchmark::Counter(static_cast<double>(hostNews), benchmark::Counter::kAvgIterations);
    state.counters["arcs"] = static_cast<double>(field.Zaps());
    state.counters["listed"] = static_cast<double>(field.Listed());
    state.counters["balls"] = static_cast<double>(field.balls.size());
}

void BM_BallLightningMaxAmmoBallsTick(benchmark::State& state)
{
    RunBallTicks(state, true);
}
BENCHMARK(BM_BallLightningMaxAmmoBallsTick)->Unit(benchmark::kMicrosecond);

// The baseline: the same crowd's physics tick without balls.
void BM_BallLightningCrowdTickWithoutBalls(benchmark::State& state)
{
    RunBallTicks(state, false);
}
BENCHMARK(BM_BallLightningCrowdTickWithoutBalls)->Unit(benchmark::kMicrosecond);

} // namespace
