// 150 soldiers fighting 2 aliens on a 100 m square of the physics
// benchmarks' ground: each tick every soldier takes one combat step (chase,
// shoot, back off) and walks at the speed and heading it asked for; the
// aliens circle so the soldiers keep moving. Reported per tick: the ground
// probes, the combat sight rays and side-step rays ("ground_rays",
// "sight_rays", "side_rays"), the metres walked per ground probe
// ("m_per_probe", at least 2) and "us_per_tick". BM_CombatCrowdGroundMap is
// the same crowd with the ground answered from a map instead of the ray; the
// crowd should stay within 1.5 times it. Each alien's player fires past a
// soldier every tick, so the soldiers near the shots dodge.
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/containers/LinkedList.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/VectorMath.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hooks/GameSpecific.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/behaviors/A_GenericCombatant.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Combat.h"
#include "game/ai/behaviors/CSolidGroundChecker.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CParamBlockProp.h"
#include "game/weapons/CWeapon.h"

#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSoldiers = 150;
constexpr float kHalfSquare = 50.0f;
constexpr float kTick = 0.0333667f;

struct CombatLcg
{
    uint32_t x = 13579u;
    float Next(float lo, float hi)
    {
        x = x * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
    }
};

struct GroundOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerProp; }
};

// A soldier that moves itself as its request says, for want of the physics
// character step.
class CombatSoldier : public CGameOidAIHuman
{
public:
    // Returns the metres walked.
    float Walk(float dt)
    {
        if (GetState() != kStateMoving)
            return 0.0f;
        const float yaw = GetTargetMovementYaw();
        const float step = GetTargetSpeed() * dt;
        mPosition.x += std::sin(yaw) * step;
        mPosition.z += std::cos(yaw) * step;
        return step;
    }
};

// A gun whose shots go nowhere: the soldiers aim, fire and space their bursts.
class CombatGun : public CWeapon
{};

// An alien circling its centre at 3 m/s.
class CombatAlien : public CGameOid
{
public:
    CombatAlien(const Qorv::Vector3& centre, float phase) : mCentre(centre), mfPhase(phase) { Move(0.0f); }
    void Move(float dt)
    {
        mfPhase += dt * 3.0f / 15.0f;
        mPosition = mCentre + Qorv::Vector3(15.0f * std::sin(mfPhase), 0.0f, 15.0f * std::cos(mfPhase));
        mVelocity = Qorv::Vector3(3.0f * std::cos(mfPhase), 0.0f, -3.0f * std::sin(mfPhase));
    }
    void GetProvidedPos(Qorv::Vector3& out) const override { out = mPosition; }
    void GetVelocity(Qorv::Vector3& out) const override { out = mVelocity; }
    float GetHealth() const override { return 100.0f; }
    float GetMaxHealth() const override { return 100.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}

private:
    Qorv::Vector3 mCentre;
    Qorv::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mfPhase;
};

// The alien's last shot and where it stands, which it keeps to itself.
class CombatShooter : public CGameOidZeth
{
public:
    static CGameClockTimer CGameOidZeth::*Timer() { return &CombatShooter::mLastShotTimer; }
    static Qorv::Vector3 CGameOidZeth::*Direction() { return &CombatShooter::mLastShotDirection; }
    static Qorv::Vector3 CGameOid::*Position() { return &CombatShooter::mPosition; }
};

// The ground under the square is solid everywhere.
int32_t combatGroundMap(const Qorv::Vector3&)
{
    return CSolidGroundChecker::kSolidGround;
}

class CombatCrowd
{
public:
    explicit CombatCrowd(bool groundMap)
    {
        QorvBench::StartGamePhysics();
        static const uint8_t sMaterial[1] = {};
        mpWorldMesh = QorvBench::MakeWorldMesh(sMaterial, 1);
        if (mpWorldMesh)
            QorvBench::AddWorldBodies(*mpWorldMesh, &mOwner, RigidBodyDesc(), mWorldBodies);
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        CGameTimer::Reset();
        CSolidGroundChecker::spGroundMap = groundMap ? &combatGroundMap : nullptr;
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(2, 3u);

        mProp.mfMaxHealth = 20.0f;
        mProp.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mAI.mfWalkRate = 2.0f;
        mAI.mfRunRate = 6.0f;
        mAI.mfBackupRate = 1.5f;
        mAI.mfMaxSpeed = 6.0f;
        mAI.mfMaxAccel = 100.0f;
        mAI.mfMaxDecel = 100.0f;
        mAI.mfMinAimingDelay = 0.5f;
        mAI.mfMaxAimingDelay = 1.0f;
        mAI.mfFiringFrameDelay = 0.1f;
        mAI.mfShotDodgeAngle = std::cos(15.0f * 3.14159265f / 180.0f); // as loaded
        mCombat.mfMeleeAttackRange = 2.5f * 2.5f;
        mCombat.mfMinShootDistance = 5.0f * 5.0f;
        mCombat.mfMaxShootDistance = 25.0f * 25.0f;
        mCombat.mfMaxChaseAndShootDistance = 30.0f * 30.0f;
        mCombat.mfMaxChaseDistance = 200.0f * 200.0f; // everyone fights
        mAliens.push_back(std::make_unique<CombatAlien>(Qorv::Vector3(-20.0f, 0.0f, 0.0f), 0.0f));
        mAliens.push_back(std::make_unique<CombatAlien>(Qorv::Vector3(20.0f, 0.0f, 0.0f), 3.0f));
        CombatLcg random;
        for (int i = 0; i < kSoldiers; ++i)
        {
            auto* soldier = new CombatSoldier();
            soldier->SetPropParameterBlock(&mProp);
            soldier->Init();
            soldier->InitializePosition(
                Qorv::Vector3(random.Next(-kHalfSquare, kHalfSquare), 0.0f, random.Next(-kHalfSquare, kHalfSquare)),
                Qorv::Quat());
            soldier->SetAIParameterBlock(&mAI);
            soldier->SetWeapon(new CombatGun());
            soldier->Enable();
            mSoldiers.push_back(soldier);
            mActions.push_back(std::make_unique<A_GenericCombatant>(&mCombat));
        }
    }
    ~CombatCrowd()
    {
        for (CGameObject* soldier : mSoldiers)
            CGameObject::DestroyObject(soldier);
        CGameObject::PurgeDeadObjects();
        CSolidGroundChecker::spGroundMap = nullptr;
        CPlayerManager::Shutdown();
        CGameTimer::Reset();
        for (CGameRigidBody* body : mWorldBodies)
            body->Release();
        PhysicsManager::Shutdown();
        PhysicsManager::SetWorldParametersHook(nullptr);
    }
    CombatCrowd(const CombatCrowd&) = delete;
    CombatCrowd& operator=(const CombatCrowd&) = delete;

    // Returns the metres walked.
    float Tick()
    {
        CGameTimer::Advance(kTick);
        for (size_t a = 0; a < mAliens.size(); ++a)
        {
            mAliens[a]->Move(kTick);
            _fire(static_cast<int>(a));
        }
        float walked = 0.0f;
        for (size_t i = 0; i < mSoldiers.size(); ++i)
        {
            mActions[i]->Execute(mSoldiers[i], mAliens[i % mAliens.size()].get());
            mSoldiers[i]->PreCollideUpdate(kTick);
            walked += mSoldiers[i]->Walk(kTick);
        }
        return walked;
    }

private:
    // The player's alien stands where the alien circles and shoots past the
    // next soldier in turn that stands within its 20 m.
    void _fire(int player)
    {
        CLocalPlayer* local = CPlayerManager::GetLocalPlayer(player);
        CGameOidZeth* zeth = local ? local->GetZeth() : nullptr;
        if (!zeth)
            return;
        Qorv::Vector3 from;
        mAliens[static_cast<size_t>(player)]->GetProvidedPos(from);
        Qorv::Vector3 at = from;
        for (size_t tries = 0; tries < mSoldiers.size(); ++tries)
        {
            mSoldiers[muNextVictim++ % mSoldiers.size()]->GetProvidedPos(at);
            const Qorv::Vector3 d = at - from;
            const float distSquared = Qorv::Dot(d, d);
            if (distSquared > 16.0f && distSquared < 361.0f)
                break;
        }
        zeth->*CombatShooter::Position() = from;
        zeth->*CombatShooter::Direction() = Qorv::VectorNormalisedOrZ(at + Qorv::Vector3(0.3f, 0.0f, 0.0f) - from);
        (zeth->*CombatShooter::Timer()).Start();
    }

    size_t muNextVictim = 0;
    GroundOwner mOwner;
    std::unique_ptr<Qorv::CollisionObjectList> mpWorldMesh;
    std::vector<CGameRigidBody*> mWorldBodies;
    CParamBlockProp mProp;
    CParamBlockAIHuman mAI;
    CParamBlockBehavior_Combat mCombat;
    std::vector<std::unique_ptr<CombatAlien>> mAliens;
    std::vector<CombatSoldier*> mSoldiers;
    std::vector<std::unique_ptr<A_GenericCombatant>> mActions;
};

void runCombatCrowd(benchmark::State& state, bool groundMap)
{
    CombatCrowd crowd(groundMap);
    for (int i = 0; i < 30; ++i)
        crowd.Tick(); // the first surprises and sight rays
    const uint32_t groundBefore = CSolidGroundChecker::suProbeCount;
    const uint32_t sightBefore = A_GenericCombatant::suSightRayCount;
    const uint32_t sideBefore = A_GenericCombatant::suSideStepRayCount;
    double walked = 0.0;
    for (auto _ : state)
        walked += crowd.Tick();
    const double probes = CSolidGroundChecker::suProbeCount - groundBefore;
    state.counters["us_per_tick"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ground_rays"] = benchmark::Counter(probes, benchmark::Counter::kAvgIterations);
    state.counters["sight_rays"] = benchmark::Counter(
        static_cast<double>(A_GenericCombatant::suSightRayCount - sightBefore), benchmark::Counter::kAvgIterations);
    state.counters["side_rays"] = benchmark::Counter(
        static_cast<double>(A_GenericCombatant::suSideStepRayCount - sideBefore), benchmark::Counter::kAvgIterations);
    state.counters["m_per_probe"] = probes > 0.0 ? walked / probes : 0.0;
}

void BM_CombatCrowd(benchmark::State& state)
{
    runCombatCrowd(state, false);
}
BENCHMARK(BM_CombatCrowd);

void BM_CombatCrowdGroundMap(benchmark::State& state)
{
    runCombatCrowd(state, true);
}
BENCHMARK(BM_CombatCrowdGroundMap);

} // namespace
