// The deep probe: one probe a press, the strike that sticks in a human and the
// brain drain that sends it home, the miss that turns it back, the pool of
// eight return curves, the timed return when its human goes, and the
// ammunition each probe hands back exactly once however it ends.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/gfx/anim/Spline.h"
#include "framework/camera/ViewManager.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/pickups/CPickupBrain.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/weapons/CParamBlockWeaponDeepProbe.h"
#include "game/weapons/CWeaponDeepProbe.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileDeepProbe.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kProbeTick = 1.0f / 30.0f;

class DeepProbeTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 20000;
        CInventoryManager::Instance()->Reset();
        PropManager::Init();
        CProjectileManager::Init();
        mbPoolWasMade = CProjectileDeepProbe::GetFreeSplineCount() > 0;
        CProjectileDeepProbe::Init();
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        CPlayerManager::Init(1, 1u);
        CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
        ASSERT_NE(nullptr, player);
        player->SetAvatarMode(CPlayer::kAvatarModeZeth);
        mpZeth = player->GetZeth();
        ASSERT_NE(nullptr, mpZeth);
        mArch.SetName("Probe");
        mArch.mfReturnSpeed = 2.0f; // half a second home
        mArch.mfMinCurveDist = 1.0f;
        mArch.mfMaxCurveDist = 2.0f;
        mFX.SetName("ProbeFX");
        mFX.mfCollisionRadius = 0.1f;
        mBlock.miMaxAmmo = 5;
        mBlock.maFireRows[0].mpProjectileArchetype = &mArch;
        mBlock.maFireRows[0].mpProjectileEffectsParams = &mFX;
        mpWeapon = static_cast<CWeaponDeepProbe*>(mpZeth->GetWeapon(CGameOidZeth::kWeaponDeepProbe));
        ASSERT_NE(nullptr, mpWeapon);
        ASSERT_TRUE(mpWeapon->Initialize(mpZeth, &mBlock, false));
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mBox.muMotionType = CPhysicsParams::kMotionFixed;
        mPropBlock.mfMaxHealth = 100.0f;
        mPropBlock.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mPropBlock.mpPhysicsParams = &mBox;
    }
    void TearDown() override
    {
        CProjectileManager::Shutdown();
        for (uint32_t handle : mauObjects)
            CGameObject::DestroyObject(CGameObject::FromHandle(handle));
        CGameObject::PurgeDeadObjects();
        CPlayerManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        if (!mbPoolWasMade)
            CProjectileDeepProbe::Shutdown();
        PropManager::Shutdown();
        CEffect::PurgeFireAndForgets();
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // A probe as the weapon would make it; the test's end frees it.
    CProjectileDeepProbe* Probe(float drain = 1.0f)
    {
        auto* probe = static_cast<CProjectileDeepProbe*>(mArch.MakeObject());
        EXPECT_NE(nullptr, probe);
        probe->Initialize(Vector3(0.0f, 1.0f, 5.0f), Vector3(0.0f, 0.0f, 1.0f), 50.0f, 20.0f, mpZeth, &mFX);
        probe->SetParams(drain, false, 0.0f);
        CGameObject::ManageObject(probe);
        mauObjects.push_back(probe->GetHandle());
        return probe;
    }
    // A human of the default tuning unless another block (or none) is given.
    CGameOidAIHuman* Human(const char* name) { return Human(name, &mDefaultAI); }
    CGameOidAIHuman* Human(const char* name, const CParamBlockAIHuman* ai)
    {
        auto* human = new CGameOidAIHuman();
        human->SetName(name);
        human->SetPropParameterBlock(&mPropBlock);
        if (ai)
            human->SetAIParameterBlock(ai);
        human->InitializePosition(Vector3(0.0f, 0.0f, 8.0f), Qorv::Quat());
        EXPECT_EQ(0u, human->Init());
        human->Enable();
        mauObjects.push_back(human->GetHandle());
        return human;
    }
    static void Strike(CProjectileDeepProbe* probe, CGameOidProp* prop)
    {
        SBodyEnterData data{prop->GetPhysicsBody()->GetRigidBody(), nullptr, 0xFFFFFFFFu};
        probe->OnBodyEnter(&data);
        probe->UpdateCollidedObject();
    }
    // Presses that each fire one probe, leaving room for units to come back.
    void Spend(int presses)
    {
        for (int i = 0; i < presses; ++i)
        {
            mpWeapon->TriggerPress();
            mpWeapon->Update(kProbeTick, nullptr);
            mpWeapon->TriggerRelease();
        }
    }
    static bool Tick(CProjectileDeepProbe* probe, uint32_t ms = 33)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += ms;
        return probe->Update(kProbeTick);
    }
    // Ticks until the probe ends (at most n); the number of ticks it took.
    static int RunOut(CProjectileDeepProbe* probe, int n = 100)
    {
        for (int i = 1; i <= n; ++i)
            if (!Tick(probe))
                return i;
        return -1;
    }

    bool mbPoolWasMade = false;
    CGameOidZeth* mpZeth = nullptr;
    CWeaponDeepProbe* mpWeapon = nullptr;
    CProjectileDeepProbeArchetype mArch;
    CParamBlockProjectileFX mFX;
    CParamBlockWeaponDeepProbe mBlock;
    CPhysicsParams mBox;
    CParamBlockProp mPropBlock;
    CParamBlockAIHuman mRunnerAI; // immune to the probe's health damage, as by default
    CParamBlockAIHuman mDefaultAI;
    std::vector<uint32_t> mauObjects;
};

TEST_F(DeepProbeTest, HoldingTheTriggerFiresOneProbeAPress)
{
    EXPECT_EQ(&mBlock.GetAutoCollectParams(), CPickupBrain::GetAutoCollectParams()) << "handed to the brains";
    mpWeapon->TriggerPress();
    for (int i = 0; i < 3; ++i)
        mpWeapon->Update(kProbeTick, nullptr);
    EXPECT_EQ(1u, mpWeapon->GetProbesOut());
    EXPECT_EQ(4u, mpWeapon->GetAmmoCount());
    mpWeapon->TriggerRelease();
    mpWeapon->TriggerPress();
    mpWeapon->Update(kProbeTick, nullptr);
    mpWeapon->TriggerRelease();
    EXPECT_EQ(2u, mpWeapon->GetProbesOut());
    EXPECT_EQ(3u, mpWeapon->GetAmmoCount());
    mpWeapon->ProjectileReturn();
    mpWeapon->ProjectileReturn();
    EXPECT_EQ(0u, mpWeapon->GetProbesOut());
    EXPECT_EQ(5u, mpWeapon->GetAmmoCount());
}

// The curves are clamped cubics over six points; a probe that misses turns
// back at once and comes home along one, handing its unit back once.
TEST_F(DeepProbeTest, AMissTurnsBackAlongACubicCurveAndHandsItsUnitBackOnce)
{
    ASSERT_EQ(CProjectileDeepProbe::kPoolSize, CProjectileDeepProbe::GetFreeSplineCount());
    auto* wall = new CGameOidProp();
    wall->SetPropParameterBlock(&mPropBlock);
    wall->InitializePosition(Vector3(0.0f, 0.0f, 9.0f), Qorv::Quat());
    ASSERT_EQ(0u, wall->Init());
    mauObjects.push_back(wall->GetHandle());
    Spend(2);
    const uint32_t before = mpWeapon->GetAmmoCount();
    CProjectileDeepProbe* probe = Probe();
    Strike(probe, wall);
    EXPECT_TRUE(probe->HasStruck());
    EXPECT_TRUE(Tick(probe));
    ASSERT_TRUE(probe->IsReturning());
    const Qorv::Spline* curve = probe->GetSpline();
    EXPECT_EQ(3u, curve->GetDegree());
    EXPECT_EQ(6u, curve->GetControlPointCount());
    const float knots[10] = {0.0f, 0.0f, 0.0f, 0.0f, 0.33f, 0.66f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (unsigned int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(knots[i], curve->GetKnots()[i]) << i;
    EXPECT_EQ(CProjectileDeepProbe::kPoolSize - 1, CProjectileDeepProbe::GetFreeSplineCount());
    EXPECT_EQ(15, RunOut(probe)) << "half a second at 1/30 s a tick";
    EXPECT_EQ(before + 1, mpWeapon->GetAmmoCount());
    EXPECT_EQ(CProjectileDeepProbe::kPoolSize, CProjectileDeepProbe::GetFreeSplineCount());
    CGameObject::DestroyObject(probe);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(before + 1, mpWeapon->GetAmmoCount()) << "not again when destroyed";
}

// With all eight curves out a ninth probe waits where it is and takes the
// first curve given back; if the alien leaves its foot form the returning
// probes end at once, each handing its unit back once.
TEST_F(DeepProbeTest, ANinthProbeWaitsForACurveAndLeavingFootFormEndsTheReturnsAtOnce)
{
    mBlock.miMaxAmmo = 20;
    ASSERT_TRUE(mpWeapon->Initialize(mpZeth, &mBlock, false));
    Spend(10);
    const uint32_t ammo = mpWeapon->GetAmmoCount();
    ASSERT_EQ(10u, ammo);
    std::vector<CProjectileDeepProbe*> probes;
    for (unsigned int i = 0; i < 9; ++i)
    {
        probes.push_back(Probe());
        probes.back()->ReturnToZeth(Vector3(0.0f, 1.0f, 6.0f + i));
    }
    for (unsigned int i = 0; i < 8; ++i)
        EXPECT_TRUE(probes[i]->IsReturning()) << i;
    EXPECT_FALSE(probes[8]->IsReturning());
    EXPECT_EQ(0u, CProjectileDeepProbe::GetFreeSplineCount());

    EXPECT_GT(RunOut(probes[0]), 0);
    EXPECT_EQ(ammo + 1, mpWeapon->GetAmmoCount());
    probes[8]->ReturnToZeth(Vector3(0.0f, 1.0f, 14.0f));
    EXPECT_TRUE(probes[8]->IsReturning()) << "the curve given back";

    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeNone);
    for (unsigned int i = 1; i < 9; ++i)
        EXPECT_FALSE(Tick(probes[i], 0)) << i;
    EXPECT_EQ(ammo + 9, mpWeapon->GetAmmoCount()) << "once each";
    EXPECT_EQ(CProjectileDeepProbe::kPoolSize, CProjectileDeepProbe::GetFreeSplineCount());
    for (CProjectileDeepProbe* probe : probes)
        EXPECT_TRUE(probe->HasReturnedAmmo());
}

// A struck human drains its brain at its tuning's rate (its whole brain over
// its mind-bullet run time: 100 over 2 s by default, 60 over 3 s here) times
// the probe's multiplier; at 0 it logs, and the probe flies home. A rate of 0
// (a multiplier of 0, or a human without tuning) would never drain: the
// probe goes home at once.
TEST_F(DeepProbeTest, TheBrainDrainsAtTheTuningsRateByTheMultiplierAndAZeroRateSendsTheProbeHomeAtOnce)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    CParamBlockAIHuman slow;
    slow.mfBrainHealth = 60.0f;
    slow.mfMindBulletDeathRunTime = 3.0f;
    struct SCase
    {
        const CParamBlockAIHuman* ai;
        float multiplier;
        int ticks; // until the brain is out
    };
    for (const SCase c : {SCase{&mDefaultAI, 1.0f, 60}, SCase{&mDefaultAI, 2.0f, 30}, SCase{&slow, 1.0f, 90}})
    {
        CGameOidAIHuman* human = Human("Dummy3", c.ai);
        CProjectileDeepProbe* probe = Probe(c.multiplier);
        Strike(probe, human);
        ASSERT_EQ(human, probe->GetHuman());
        EXPECT_EQ(probe, human->GetDeepProbe());
        EXPECT_FALSE(human->CanDeepProbe()) << "one probe at a time";
        EXPECT_TRUE(Tick(probe));
        EXPECT_TRUE(probe->IsHeldByHuman());
        EXPECT_FALSE(probe->DestroyOnCutscene());
        int ticks = 0;
        while (!human->HasBrainBeenExtracted() && ticks < 1000)
        {
            human->UpdateBrainDrain(kProbeTick);
            ++ticks;
        }
        EXPECT_NEAR(c.ticks, ticks, 1) << c.multiplier;
        EXPECT_EQ(nullptr, human->GetDeepProbe());
        EXPECT_TRUE(probe->IsReturning());
    }
    const std::vector<std::string> infos = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(3, std::count(infos.begin(), infos.end(), "AIHuman: Dummy3 brain extracted"));

    for (const SCase c : {SCase{&mDefaultAI, 0.0f, 0}, SCase{nullptr, 1.0f, 0}})
    {
        CGameOidAIHuman* human = Human("Dummy5", c.ai);
        CProjectileDeepProbe* probe = Probe(c.multiplier);
        Strike(probe, human);
        EXPECT_TRUE(Tick(probe));
        human->UpdateBrainDrain(kProbeTick);
        EXPECT_TRUE(probe->IsReturning()) << c.multiplier;
        EXPECT_FALSE(human->HasBrainBeenExtracted());
        EXPECT_FLOAT_EQ(100.0f, human->GetBrainHealth());
    }
}

// A probe whose hit is a deep probe (action 4) starts the probe run: the
// probe that has just stuck in the human does not keep its own hit from
// killing it, a second probe finds the human taken, and the living drain
// leaves the run's brain to Dying.
TEST_F(DeepProbeTest, AProbesDeepProbeHitRunsTheHumanOffWithTheProbeStuckInIt)
{
    mArch.meDamageAction = static_cast<EDamageAction>(4);
    mArch.meDamageType = kDamageProbe;
    CGameOidAIHuman* human = Human("Runner");
    human->SetAIParameterBlock(&mRunnerAI);
    ASSERT_TRUE(mRunnerAI.mbImmuneToProbeHealthDamage);
    CProjectileDeepProbe* probe = Probe(2.0f);
    Strike(probe, human);
    EXPECT_EQ(probe, human->GetDeepProbe());
    EXPECT_TRUE(human->IsDead());
    EXPECT_TRUE(human->IsDeepProbed());
    EXPECT_FALSE(human->CanDeepProbe());
    CProjectileDeepProbe* second = Probe(2.0f);
    Strike(second, human);
    EXPECT_EQ(probe, human->GetDeepProbe()) << "the first stays";
    EXPECT_TRUE(Tick(probe));
    EXPECT_TRUE(probe->IsHeldByHuman());
    const float brain = human->GetBrainHealth();
    human->UpdateBrainDrain(kProbeTick);
    EXPECT_EQ(brain, human->GetBrainHealth());
    EXPECT_FALSE(human->HasBrainBeenExtracted());
}

// A human that despawns holding a probe sends it home unseen after
// 0.5 + the drain time it had left at its own rate; a human whose tuning
// drains nothing leaves no time to wait.
TEST_F(DeepProbeTest, AProbeWhoseHumanDespawnsReturnsUnseenAfterItsRemainingDrain)
{
    CParamBlockAIHuman still;
    still.mfMindBulletDeathRunTime = 0.0f;
    struct SCase
    {
        const CParamBlockAIHuman* ai;
        int drainTicks;
        uint32_t waitMs; // until the probe is home
    };
    // 12 ticks at 100 a second take 40 of 100: 0.6 s left.
    for (const SCase c : {SCase{&mDefaultAI, 12, 1100}, SCase{&still, 0, 500}})
    {
        Spend(1);
        const uint32_t before = mpWeapon->GetAmmoCount();
        CGameOidAIHuman* human = Human("Dummy6", c.ai);
        CProjectileDeepProbe* probe = Probe(2.0f);
        Strike(probe, human);
        EXPECT_TRUE(Tick(probe));
        for (int i = 0; i < c.drainTicks; ++i)
            human->UpdateBrainDrain(kProbeTick);
        human->Despawn(true);
        CGameObject::PurgeDeadObjects();
        EXPECT_EQ(nullptr, probe->GetHuman());
        EXPECT_TRUE(Tick(probe, c.waitMs - 10)) << "within a millisecond of float";
        EXPECT_FALSE(probe->IsReturning()) << "no visible flight";
        EXPECT_FALSE(Tick(probe, 10)) << c.waitMs;
        EXPECT_EQ(before + 1, mpWeapon->GetAmmoCount());
    }
}

// The brain a probe pulls out waits the probe's fade delay, then flies to
// the player who fired the probe.
TEST_F(DeepProbeTest, AProbeHandsItsFadeDelayAndFirerToTheBrainItPullsOut)
{
    CProjectileDeepProbe* probe = Probe();
    probe->SetParams(1.0f, true, 1.5f);
    CPickupBrain brain;
    probe->StartBrainAutoCollect(&brain);
    EXPECT_TRUE(brain.IsAutoCollecting());
    EXPECT_EQ(1500u, brain.GetDelay());
    EXPECT_EQ(0, brain.GetFirer());
    probe->StartBrainAutoCollect(nullptr); // no brain came out: nothing to hand over
}

class DeepProbeBlockTest : public QorvTest::ObjectRecordTest
{};

TEST_F(DeepProbeBlockTest, AFadeMinimumAboveItsMaximumFailsTheLoadAndNoArchetypeFailsTheLink)
{
    constexpr uint64_t kProbeId = 0x860000030ull;
    Qorv::Tools::SObjectRecord arch{kProbeId, "CProjectileDeepProbeArchetype", "ProbeArch", {}};
    ASSERT_TRUE(QorvTest::ReadObjectRecord(arch));
    QorvTest::LogCapture log;
    struct SCase
    {
        uint64_t id;
        bool archetype;
        float minFade;
        bool loads;
    };
    const SCase cases[] = {
        {0x860000031ull, true, 1.0f, true}, {0x860000033ull, false, 1.0f, true}, {0x860000032ull, true, 3.0f, false}};
    for (const SCase& c : cases)
    {
        Qorv::Tools::PropertyListBuilder own;
        if (c.archetype)
            own.Instance("Projectile Archetype Ref", kProbeId);
        own.Float("Level 1 Drain Speed Multipier", 3.0f).Int("Level 2 Max Ammo", 9);
        own.Float("Min Brain Fade Timer", c.minFade).Float("Max Brain Fade Timer", 2.5f);
        own.Float("Return Speed", 4.0f).Vector("Return Offset", 1.0f, 2.0f, 3.0f);
        Qorv::Tools::SObjectRecord record{c.id, "CParamBlockWeaponDeepProbe", "ProbeParams", {}};
        record.List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 3));
        record.List("CParamBlockWeaponDeepProbe", own);
        auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponDeepProbe>(record);
        EXPECT_EQ(c.loads, block != nullptr) << c.id;
        if (!block)
            continue;
        EXPECT_FLOAT_EQ(1.0f, block->GetDrainMultiplier(0));
        EXPECT_FLOAT_EQ(3.0f, block->GetDrainMultiplier(1));
        EXPECT_EQ(3u, block->GetMaxAmmo(0));
        EXPECT_EQ(9u, block->GetMaxAmmo(2));
        EXPECT_FLOAT_EQ(4.0f, block->GetAutoCollectParams().mfReturnSpeed);
        EXPECT_FLOAT_EQ(2.0f, block->GetAutoCollectParams().mReturnOffset.y);
    }
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(cases[0].id));
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(cases[1].id));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), "Weapons: a deep probe block has no probe archetype"));
    EXPECT_EQ(1, std::count_if(errors.begin(), errors.end(), [](const std::string& e) {
                  return e.find("\"Min Brain Fade Timer\" 3 is above \"Max Brain Fade Timer\" 2.5") !=
                         std::string::npos;
              }));
}

} // namespace
