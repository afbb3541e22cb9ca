// Props per tick: the prop manager's nine phase lists over 500 resting props
// beside the same 4,500 bit tests done plainly; 100 tossed crates in a pile
// on the ground with their collision damage code, beside the same pile
// without contact listeners (microseconds per step, callbacks, damage calls
// and allocations per step); and the locator manager over 4,000
// far locators (locators looked at per tick; the time against the 33.4 ms frame).
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/math/Vector3.h"
#include "framework/camera/CCamera.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/ai/CLocatorProp.h"
#include "game/ai/CLocatorPropManager.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/physics/Shape.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <vector>

extern std::atomic<uint64_t> guHostNews;

namespace {

constexpr float kTick = 0.0333667f;

void BM_PropManagerIdleProps(benchmark::State& state)
{
    PropManager::Init();
    std::vector<CGameOidProp*> props;
    for (uint32_t i = 0; i < PropManager::kMaxProps; ++i)
    {
        props.push_back(new CGameOidProp());
        PropManager::AddObject(props.back()); // every phase off: at rest
    }
    for (auto _ : state)
        PropManager::Update(kTick);
    state.counters["bit_tests"] = PropManager::kPhaseCount * PropManager::kMaxProps;
    PropManager::Shutdown();
    for (CGameOidProp* prop : props)
        delete prop;
}
BENCHMARK(BM_PropManagerIdleProps);

void BM_PlainBitTests(benchmark::State& state)
{
    uint32_t bits[PropManager::kPhaseCount][PropManager::kMaskWords] = {};
    void* objects[PropManager::kMaxProps] = {};
    benchmark::DoNotOptimize(bits);
    uint32_t hits = 0;
    for (auto _ : state)
    {
        for (uint32_t list = 0; list < PropManager::kPhaseCount; ++list)
            for (uint32_t slot = 0; slot < PropManager::kMaxProps; ++slot)
                if ((bits[list][slot >> 5] & (1u << (slot & 31))) && objects[slot])
                    ++hits;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_PlainBitTests);

// A crate tossed into the pile: its contact callbacks run the prop's own
// collision damage code, counted on the way in; or, with no listener, none run.
class FlyingProp : public CGameOidProp
{
public:
    void Fly(bool listening)
    {
        // As a tossed prop: dynamic on the simulated-prop layer, credited to player 1.
        _enablePhysicsBody(true);
        mpPhysicsBody->SetCollisionLayer(11, muCollisionGroup);
        mpPhysicsBody->ChangeMotionType(CPhysicsParams::kMotionDynamic);
        miState = kStateThrown;
        miCollisionDamageType = 2;
        meThrower = kInflictorPlayer1;
        if (!listening)
            mpPhysicsBody->GetRigidBody()->RemoveContactListener(this);
    }
    static uint64_t suCallbacks;
    static uint64_t suDamageCalls;

    bool OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3& point, float speed, bool& handled) override
    {
        ++suCallbacks;
        return CGameOidProp::OnCollidedDynamicProp(other, point, speed, handled);
    }
    bool OnCollidedScenery(const Qorv::Vector3& point, const Qorv::Vector3& normal, float speed) override
    {
        ++suCallbacks;
        return CGameOidProp::OnCollidedScenery(point, normal, speed);
    }

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& at,
                     EInflictorType inflictor) override
    {
        ++suDamageCalls;
        CGameOidProp::_takeDamage(amount, action, type, at, inflictor);
    }
};
uint64_t FlyingProp::suDamageCalls = 0;
uint64_t FlyingProp::suCallbacks = 0;

struct GroundOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

void BM_FlyingPropsWithContacts(benchmark::State& state)
{
    QorvBench::StartGamePhysics(true);
    PropManager::Init();
    GroundOwner owner;
    RigidBodyDesc desc;
    desc.shape = Qorv::PhysicsKit::Shape::CreateBox(Qorv::PhysicsKit::Vec3{60, 0.5f, 60});
    desc.position = Qorv::PhysicsKit::Vec3{0, -0.5f, 0};
    desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
    desc.filterInfo = CollisionShapes::FilterInfo(1, 0);
    CGameRigidBody* ground = CGameRigidBody::Create(desc, &owner);
    desc.shape->RemoveReference();
    PhysicsManager::AddEntity(ground);

    CPhysicsParams box;
    box.muShapeKind = CPhysicsParams::kShapeBox;
    box.mDimensions = Qorv::Vector3(1, 1, 1);
    box.muMotionType = CPhysicsParams::kMotionDynamic;
    box.mfMass = 10.0f;
    CParamBlockProp block;
    block.mpPhysicsParams = &box;
    block.mfMaxHealth = 1e9f; // hurt by every hit, never broken
    block.mfTossDamageGiven = 1.0f;
    block.mfTossDamageTaken = 1.0f;
    CParamBlockWorld world;
    world.mfPropCollDamageSpeedThreshold = 0.5f;
    world.mfLowVelocityThreshold = 0.5f;
    world.mfVelocityRange = 5.0f;
    const bool listening = state.range(0) != 0;
    std::vector<FlyingProp*> props;
    for (int i = 0; i < 100; ++i)
    {
        FlyingProp* prop = new FlyingProp();
        prop->SetPropParameterBlock(&block);
        // A pile: five columns of twenty, each crate just above the last.
        prop->InitializePosition(Qorv::Vector3(1.5f * static_cast<float>(i % 5), 0.6f + 1.05f * (i / 5), 0.0f),
                                 Qorv::Quat());
        if (!prop->GetPhysicsBody())
        {
            state.SkipWithError("a prop got no body");
            delete prop;
            break;
        }
        prop->Fly(listening);
        const uint32_t slot = PropManager::AddObject(prop);
        PropManager::EnablePhase(PropManager::kPhaseDynamics, slot);
        props.push_back(prop);
    }
    uint64_t steps = 0;
    const uint64_t callbacksBefore = FlyingProp::suCallbacks;
    const uint64_t damageBefore = FlyingProp::suDamageCalls;
    const uint64_t newsBefore = guHostNews.load();
    for (auto _ : state)
    {
        if (++steps % 60 == 0)
        {
            state.PauseTiming();
            for (FlyingProp* prop : props) // thrown again, so new contacts keep coming
                prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(0, 4, 0));
            state.ResumeTiming();
        }
        PhysicsManager::Poll(kTick);
        TriggerPhantomShape::ProcessDeferredLeaves();
        PropManager::Update(kTick);
    }
    // Read before the counters' own keys and nodes are allocated.
    const uint64_t news = guHostNews.load() - newsBefore;
    state.counters["callbacks_per_step"] = benchmark::Counter(
        static_cast<double>(FlyingProp::suCallbacks - callbacksBefore), benchmark::Counter::kAvgIterations);
    state.counters["damage_calls_per_step"] = benchmark::Counter(
        static_cast<double>(FlyingProp::suDamageCalls - damageBefore), benchmark::Counter::kAvgIterations);
    state.counters["host_news_per_step"] =
        benchmark::Counter(static_cast<double>(news), benchmark::Counter::kAvgIterations);
    PropManager::Shutdown();
    for (FlyingProp* prop : props)
        delete prop;
    ground->Release();
    TriggerPhantomShape::ProcessDeferredLeaves();
    PhysicsManager::Shutdown();
    PhysicsManager::SetWorldParametersHook(nullptr);
}
// Argument 0: the same pile with no contact listener; 1: the props' damage code.
BENCHMARK(BM_FlyingPropsWithContacts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LocatorManager4000(benchmark::State& state)
{
    CLocatorPropManager::Init();
    CPlayerManager::Init(1, 1);
    // Props spawn around the player's camera: far from every locator.
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    if (CCamera* camera = player ? player->GetCamera(player->GetCurrentCameraType()) : nullptr)
        camera->mData.mPosition = Qorv::Vector3(-100000.0f, 0.0f, 0.0f);
    std::vector<CLocatorProp*> locators;
    for (int i = 0; i < 4000; ++i)
    {
        CLocatorProp* locator = new CLocatorProp();
        locator->SetControlPos(
            Qorv::Vector3(static_cast<float>(i % 64) * 4.0f, 0.0f, static_cast<float>(i / 64) * 4.0f));
        CLocatorPropManager::Instance()->RegisterForUnspawnedPropUpdate(locator->mUnspawnedNode);
        locators.push_back(locator);
    }
    for (auto _ : state)
        CLocatorPropManager::Update();
    state.counters["checks_per_tick"] = CLocatorPropManager::Instance()->GetLastChecks();
    for (CLocatorProp* locator : locators)
        delete locator;
    CPlayerManager::Shutdown();
    CLocatorPropManager::Shutdown();
}
BENCHMARK(BM_LocatorManager4000);

} // namespace
