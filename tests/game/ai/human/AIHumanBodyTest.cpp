// What the world does to an AI human's body and what a hit does to it: car
// and prop impacts, knock-downs, stuns and zaps, the ragdoll of a dead body
// lifted, put down or sunk, damage by the kind of hit, dying and lying dead,
// the disintegration and the death's statistics.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/core/math/Quat.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CWaterHeightManager.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/ai/heat/HeatManagerRecord.h"

#include <gtest/gtest.h>

namespace {

using H = CGameOidAIHuman;
using Inventory = CInventoryManager;
using Qorv::Vector3;
namespace Kit = Qorv::PhysicsKit;

constexpr uint32_t kBodyTestStart = 700000;
constexpr float kTick = 1.0f / 30.0f;

// Opens the state the tests set up directly.
class BodyProbeHuman : public CGameOidAIHuman
{
public:
    void SetState(int state) { ChangeState(state); }
    using CGameOidAIHuman::GetLastDamageAction;
};

class AIHumanBodyTest : public QorvTest::AIHumanFixture<>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = kBodyTestStart;
        Inventory::Instance()->Reset();
        CRagDoll::ShutDownManagement();

        mBlock.mfDeathTimeUntilFade = 1.0f;
        mAI.mfHitByCarDamage = 10.0f;
        mAI.mfHitByCarKnockdownDuration = 2.0f;
        mAI.mfZapDurationForKnockdown = 0.5f;
        mAI.mfPostZapStunDuration = 3.0f;
        mAI.mfDeathTilFadeStandard = 0.5f;
        mAI.mfRunRate = 4.0f;
        mAI.mfBrainHealth = 100.0f;
        mAI.mfMaxDeadBrainHealth = 50.0f;
    }
    void TearDown() override
    {
        DestroyHumansAndFigure();
        CRagDoll::ShutDownManagement();
        Inventory::Instance()->Reset();
        AIHumanFixture::TearDown();
    }
    void MakeFigure(bool ragdolls)
    {
        CAnimObjectAIArchetype::sbEnableRagDoll = ragdolls;
        AIHumanFixture::MakeFigure({"idle", "Stunned", "BeingZapped", "knockbackfall", "knockbackgetup", "Death",
                                    "Death2", "DeepProbeRun", "Thrown", "StunRecover"});
        CAnimObjectAIArchetype::sbEnableRagDoll = false;
    }
    BodyProbeHuman* MakeHuman(int designerType = 2, bool ragdolls = false)
    {
        if (!mpFigure)
            MakeFigure(ragdolls);
        mArchetype.miDesignerType = designerType;
        return PlaceHuman<BodyProbeHuman>("Civ", Vector3(1.0f, 0.0f, 2.0f));
    }
    static void Tick(H* human, float dt = kTick)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += CGameTimer::SecondsToMilliseconds(dt);
        human->PreCollideUpdate(dt);
        human->PostCollideUpdate(dt);
    }
    static void Hit(H* human, float amount, int action, EDamageType type = kDamageStandard)
    {
        human->TakeDamage(amount, static_cast<EDamageAction>(action), type, Vector3(), kInflictorPlayer1);
    }
    static unsigned int General(unsigned int item)
    {
        return Inventory::Instance()->GetItemCount(
            Inventory::InventoryItemSpec(static_cast<Inventory::EInventoryItemGeneral>(item)));
    }
    static unsigned int AIEvent(int designerType, unsigned int event)
    {
        return Inventory::Instance()->GetItemCount(Inventory::InventoryItemSpec(
            static_cast<Inventory::EDesignerType>(designerType), static_cast<Inventory::EAIEventType>(event)));
    }
};

// A car at exactly speed 1 does nothing; faster, it hurts, knocks down and
// stuns; a second car or prop impact while down neither hurts nor re-stuns.
// Near the end the human gets up, and the stun's end leaves it standing.
TEST_F(AIHumanBodyTest, CarsKnockDownOnceAndTheStunEndsWithGettingUp)
{
    BodyProbeHuman* human = MakeHuman();
    CGameOidAICar car;
    human->HitByCar(&car, 1.0f);
    EXPECT_EQ(30.0f, human->GetHealth());
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());

    human->HitByCar(&car, 1.5f);
    EXPECT_EQ(20.0f, human->GetHealth());
    EXPECT_EQ(H::kStateStunned, human->GetState());
    EXPECT_TRUE(human->IsKnockedDown());
    EXPECT_TRUE(human->IsIncapacitated());
    EXPECT_EQ(2.0f, human->GetKnockDownStunLength());
    EXPECT_STREQ("knockbackfall", human->GetAnimOb()->GetCurAnimRefName());

    Tick(human);
    const float left = human->GetStunTimeLeft();
    human->HitByCar(&car, 9.0f);
    bool handled = false;
    EXPECT_TRUE(human->OnCollidedDynamicProp(&car, Vector3(), 3.0f, handled));
    EXPECT_EQ(20.0f, human->GetHealth()) << "no second hit while down";
    EXPECT_EQ(left, human->GetStunTimeLeft()) << "no second stun";

    // Through three quarters of the stun: getting up, then standing.
    while (human->GetStunTimeLeft() > 0.5f)
        Tick(human);
    EXPECT_STREQ("knockbackgetup", human->GetAnimOb()->GetCurAnimRefName());
    while (human->GetState() == H::kStateStunned)
        Tick(human);
    EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState());
    EXPECT_FALSE(human->IsKnockedDown());
    EXPECT_FALSE(human->IsIncapacitated());
}

// A prop or light car that counts knocks the human down for 5 s; a car of
// destroy priority 10 or more kills it and asks to ignore the contact.
TEST_F(AIHumanBodyTest, HeavyCarsKillOnContactLighterImpactsKnockDown)
{
    const struct
    {
        uint32_t priority;
        bool killed;
    } cases[] = {{9, false}, {10, true}, {200, true}};
    for (const auto& c : cases)
    {
        BodyProbeHuman* human = MakeHuman();
        CGameOidAICar car;
        car.SetDestroyPriority(c.priority);
        bool handled = false;
        const bool counted = human->OnCollidedDynamicProp(&car, Vector3(), 3.0f, handled);
        EXPECT_EQ(c.killed, human->IsDead()) << c.priority;
        EXPECT_EQ(c.killed, handled) << c.priority;
        EXPECT_EQ(!c.killed, counted) << c.priority;
        if (!c.killed)
        {
            EXPECT_EQ(H::kStateStunned, human->GetState());
            EXPECT_EQ(5.0f, human->GetStunTimeLeft());
        }
    }
}

// Zaps that keep coming hold the human in Zapped; the first tick without one
// ends it: Idle before "Zap Duration For Knockdown", Stunned for "Post Zap
// Stun Duration" after it. An immune block takes the damage but no zap.
TEST_F(AIHumanBodyTest, ZapsHoldUntilTheyStopThenStunOrIdleByTheirLength)
{
    const struct
    {
        int ticks;
        int state;
    } cases[] = {{5, CGameOidProp::kStateIdle}, {30, H::kStateStunned}};
    for (const auto& c : cases)
    {
        BodyProbeHuman* human = MakeHuman();
        for (int i = 0; i < c.ticks; ++i)
        {
            Hit(human, 0.1f, kDamageActionZap, kDamageZapper);
            Tick(human);
            ASSERT_EQ(H::kStateZapped, human->GetState()) << i;
            EXPECT_TRUE(human->IsIncapacitated());
        }
        EXPECT_NE(CZapColorCalculator::kIdle, human->GetZapColor().GetState());
        Tick(human);
        EXPECT_EQ(c.state, human->GetState()) << c.ticks;
        EXPECT_EQ(CZapColorCalculator::kRelease, human->GetZapColor().GetState());
        if (c.state == H::kStateStunned)
            EXPECT_EQ(3.0f, human->GetStunTimeLeft());
        else
            EXPECT_FALSE(human->IsIncapacitated());
    }
    mAI.mbImmuneToZapEffects = true;
    BodyProbeHuman* immune = MakeHuman();
    Hit(immune, 1.0f, kDamageActionZap, kDamageZapper);
    EXPECT_EQ(CGameOidProp::kStateIdle, immune->GetState());
    EXPECT_EQ(29.0f, immune->GetHealth());
}

// A dead human lifted by psychokinesis hovers as a ragdoll pulled towards
// the hold; put down, it is thrown as a ragdoll at rest. A figure without
// ragdolls hovers as a prop. A stunned human cannot be carried or targeted.
TEST_F(AIHumanBodyTest, ADeadHumanLiftedHoversAsARagdollAndIsPutDownAtRest)
{
    BodyProbeHuman* human = MakeHuman(2, true);
    human->Kill();
    ASSERT_TRUE(human->IsDead());
    human->PKHover(Vector3(1.0f, 3.0f, 2.0f), 0);
    EXPECT_EQ(H::kStateHoverRagDoll, human->GetState());
    ASSERT_NE(nullptr, human->GetRagDoll());
    EXPECT_EQ(1u, CRagDoll::GetRagDollCount());
    Tick(human);
    EXPECT_EQ(H::kStateHoverRagDoll, human->GetState());

    human->PutDown();
    EXPECT_EQ(H::kStateThrownRagDoll, human->GetState());
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), human->GetThrowVelocity());
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), human->GetRagDoll()->GetPushVelocity());
    EXPECT_FALSE(human->IsPKTargetable());

    mpFigure.reset();
    BodyProbeHuman* plain = MakeHuman(2, false);
    plain->Kill();
    plain->PKHover(Vector3(1.0f, 3.0f, 2.0f), 0);
    EXPECT_EQ(CGameOidProp::kStatePKHover, plain->GetState());
    EXPECT_EQ(nullptr, plain->GetRagDoll());

    BodyProbeHuman* stunned = MakeHuman(2, false);
    stunned->Stun(1.0f);
    EXPECT_FALSE(stunned->IsCarryableByPK(2));
}

// The block's death effect is left playing where a dead human is despawned;
// a living one despawned leaves none.
TEST_F(AIHumanBodyTest, ADeadHumanDespawnedLeavesItsDeathEffectBehind)
{
    std::unique_ptr<QorvTest::TestEffectArchetype> puff(QorvTest::TestEffectArchetype::Make("DeathPuff", 5.0f));
    mAI.mpDeathEffectArchetype = puff.get();
    const unsigned int before = CEffect::GetFireAndForgetCount();
    MakeHuman(2, false)->Despawn(false);
    EXPECT_EQ(before, CEffect::GetFireAndForgetCount()) << "alive";
    BodyProbeHuman* dead = MakeHuman(2, false);
    dead->Kill();
    dead->Despawn(false);
    EXPECT_EQ(before + 1, CEffect::GetFireAndForgetCount());
    mAI.mpDeathEffectArchetype = nullptr;
    CEffect::PurgeFireAndForgets(); // the puff goes before its archetype does
}

// A dead human thrown by psychokinesis flies as a ragdoll with the throw's
// velocity while the pool has one.
TEST_F(AIHumanBodyTest, ADeadHumanThrownFliesAsARagdoll)
{
    BodyProbeHuman* human = MakeHuman(2, true);
    human->Kill();
    ASSERT_TRUE(human->IsDead());
    human->PKThrow(Vector3(1.0f, 6.0f, 0.0f), 0);
    EXPECT_EQ(H::kStateThrownRagDoll, human->GetState());
    ASSERT_NE(nullptr, human->GetRagDoll());
    EXPECT_EQ(Vector3(1.0f, 6.0f, 0.0f), human->GetThrowVelocity());
}

// A thrown ragdoll under water is pushed up (it falls less than one in the
// air) and may not settle until it leaves the throw.
TEST_F(AIHumanBodyTest, ARagdollUnderWaterIsPushedUpAndNeverSettles)
{
    const float sea = 5.0f;
    float fell[2] = {};
    for (int wet = 0; wet < 2; ++wet)
    {
        if (wet)
        {
            CWaterHeightManager::Init();
            CWaterHeightManager::Instance()->SetSeaLevelSource(&sea);
        }
        BodyProbeHuman* human = MakeHuman(2, true);
        human->Kill();
        human->SetState(H::kStateThrownRagDoll);
        CRagDoll* ragdoll = human->GetRagDoll();
        ASSERT_NE(nullptr, ragdoll);
        ragdoll->SetNeedsFloor(false);
        const float start = ragdoll->GetParticlePosition(0).y;
        for (int i = 0; i < 10; ++i)
        {
            Tick(human);
            // The figure's ragdoll node steps it once per animation update.
            ragdoll->EarlyUpdate();
            ragdoll->Update();
        }
        fell[wet] = start - ragdoll->GetParticlePosition(0).y;
        EXPECT_EQ(wet == 0, human->IsRagDollSettlingAllowed()) << wet;
        EXPECT_EQ(H::kStateThrownRagDoll, human->GetState());
        CGameObject::DestroyObject(human);
        mHumans.pop_back();
    }
    EXPECT_LT(fell[1], fell[0]) << "buoyancy slows the fall";
    CWaterHeightManager::Shutdown();
}

// Damage by the kind of hit: the drop-off immunity, mind bullets on the brain
// only, melee, the zombie gun's own type, and a disintegrator without
// skeleton as ordinary damage and an ordinary death.
TEST_F(AIHumanBodyTest, DamageByActionFollowsTheKindOfHit)
{
    mAI.mbHasSkeleton = false;
    mAI.mbImmuneToZombieHealthDamage = false;
    BodyProbeHuman* human = MakeHuman();
    human->StartDamageImmunity();
    Hit(human, 5.0f, kDamageActionPlain);
    EXPECT_EQ(30.0f, human->GetHealth()) << "lost inside the 500 ms";
    for (int i = 0; i < 16; ++i)
        Tick(human);
    Hit(human, 5.0f, kDamageActionPlain);
    EXPECT_EQ(25.0f, human->GetHealth());

    Hit(human, 40.0f, 3, kDamageMindBullets);
    EXPECT_EQ(25.0f, human->GetHealth());
    EXPECT_EQ(60.0f, human->GetBrainHealth());
    Hit(human, 90.0f, 3, kDamageMindBullets);
    EXPECT_EQ(0.0f, human->GetBrainHealth());
    EXPECT_FALSE(human->IsDead()) << "an empty brain alone does not kill";

    Hit(human, 5.0f, kDamageActionMelee, kDamageMelee);
    EXPECT_EQ(20.0f, human->GetHealth());

    // The zombie gun hurts as ordinary damage of type ZOMBIE_GUN, whatever type it names.
    Hit(human, 5.0f, 12, kDamageStandard);
    EXPECT_EQ(15.0f, human->GetHealth());
    EXPECT_EQ(kDamageZombieGun, human->GetLastDamageType());
    EXPECT_EQ(kDamageActionPlain, human->GetLastDamageAction());

    // Without "Has Skeleton" the disintegrator kills an ordinary death.
    Hit(human, 50.0f, kDamageActionBeam, kDamageDisintegrator);
    EXPECT_TRUE(human->IsDead());
    EXPECT_EQ(H::kStateDying, human->GetState());
    EXPECT_EQ(kDamageActionPlain, human->GetLastDamageAction());
    EXPECT_FALSE(human->IsDisintegrating());
    const std::string anim = human->GetAnimOb()->GetCurAnimRefName();
    EXPECT_TRUE(anim == "Death" || anim == "Death2") << anim;
    Hit(human, 5.0f, 12, kDamageStandard); // on the dead: no harm done
}

// The deep probe: with the default immunity to its health damage the human
// dies and runs off; without it the damage kills an ordinary death that still
// counts as a probe kill.
TEST_F(AIHumanBodyTest, TheProbeRunsAnImmuneHumanOffAndKillsAnotherOrdinarily)
{
    mAI.mbImmuneToProbeHealthDamage = true;
    BodyProbeHuman* immune = MakeHuman(5);
    Hit(immune, 100.0f, 4, kDamageProbe);
    EXPECT_TRUE(immune->IsDead());
    EXPECT_EQ(H::kStateDying, immune->GetState());
    EXPECT_TRUE(immune->IsDeepProbed());
    EXPECT_EQ(4.0f, immune->GetTargetSpeed());
    EXPECT_STREQ("DeepProbeRun", immune->GetAnimOb()->GetCurAnimRefName());
    // No probe stuck in it: the brain is gone at once and it falls.
    Tick(immune);
    EXPECT_FALSE(immune->IsDeepProbed());
    EXPECT_TRUE(immune->HasBrainBeenExtracted());
    EXPECT_EQ(0.0f, immune->GetTargetSpeed());

    mAI.mbImmuneToProbeHealthDamage = false;
    BodyProbeHuman* plain = MakeHuman(5);
    Hit(plain, 100.0f, 4, kDamageProbe);
    EXPECT_TRUE(plain->IsDead());
    EXPECT_FALSE(plain->IsDeepProbed());
    const std::string anim = plain->GetAnimOb()->GetCurAnimRefName();
    EXPECT_TRUE(anim == "Death" || anim == "Death2") << anim;
    EXPECT_EQ(2u, General(11)) << "both counted under PROBE";
    EXPECT_EQ(2u, AIEvent(5, 2));
}

// The death report: types 17 and 18 count the same items; item 0 only for
// the fighting designer types; uncounted designer types count nothing.
TEST_F(AIHumanBodyTest, TheDeathReportCountsByDamageTypeAndDesignerType)
{
    for (EDamageType type : {kDamageBallLightning, kDamageBallLightningZap})
    {
        BodyProbeHuman* human = MakeHuman(2);
        Hit(human, 100.0f, kDamageActionPlain, type);
        ASSERT_TRUE(human->IsDead());
    }
    EXPECT_EQ(2u, General(14));
    EXPECT_EQ(2u, AIEvent(2, 1));
    EXPECT_EQ(2u, AIEvent(2, Inventory::kAIEventKill));
    EXPECT_EQ(0u, General(0)) << "civilians are no kills";

    Inventory::Instance()->Reset();
    for (int designer = 0; designer < 13; ++designer)
    {
        BodyProbeHuman* human = MakeHuman(designer);
        Hit(human, 100.0f, kDamageActionPlain, kDamageStandard);
    }
    EXPECT_EQ(7u, General(0)) << "types 1, 3, 5, 6, 7, 10, 11";
    for (int uncounted : {0, 4, 9})
        EXPECT_EQ(0u, AIEvent(uncounted, Inventory::kAIEventKill)) << uncounted;
    EXPECT_EQ(1u, AIEvent(12, Inventory::kAIEventKill));
}

// Dying lasts the block's time for its action, then Dead; a dead human whose
// brain can be taken never fades; with its brain gone it fades after "Death
// Time Until Fade". A human thrown as a ragdoll skips Dying.
TEST_F(AIHumanBodyTest, DeadHumansLieUntilTheirBrainIsTakenThenFade)
{
    BodyProbeHuman* human = MakeHuman();
    human->Kill();
    ASSERT_EQ(H::kStateDying, human->GetState());
    for (int i = 0; i < 16 && human->GetState() == H::kStateDying; ++i)
        Tick(human);
    ASSERT_EQ(CGameOidProp::kStateDead, human->GetState());
    EXPECT_EQ(50.0f, human->GetBrainHealth()) << "the dead maximum";
    for (int i = 0; i < 300; ++i)
        Tick(human);
    EXPECT_EQ(CGameOidProp::kStateDead, human->GetState()) << "its brain may still be taken";
    human->ExtractBrain(nullptr);
    for (int i = 0; i < 40; ++i)
        Tick(human);
    EXPECT_EQ(CGameOidProp::kStateFadeOut, human->GetState());

    BodyProbeHuman* flying = MakeHuman(2, true);
    flying->SetState(H::kStateThrownRagDoll);
    flying->Kill();
    EXPECT_TRUE(flying->IsDead());
    EXPECT_EQ(H::kStateThrownRagDoll, flying->GetState());
}

// A disintegrator kill on a human with a skeleton burns through its four
// phases (no pool loaded: no skeleton, each phase at once) and the body goes.
TEST_F(AIHumanBodyTest, ADisintegratedHumanBurnsThroughItsPhasesAndGoes)
{
    mAI.mbHasSkeleton = true;
    BodyProbeHuman* human = MakeHuman();
    Hit(human, 100.0f, kDamageActionBeam, kDamageDisintegrator);
    ASSERT_EQ(H::kStateDying, human->GetState());
    EXPECT_TRUE(human->IsDisintegrating());
    EXPECT_EQ(0, human->GetDisintegrationPhase());
    EXPECT_EQ(1u, General(12));
    int phases = 0;
    for (int i = 0; i < 10 && human->GetAnimOb(); ++i)
    {
        Tick(human);
        phases = human->GetDisintegrationPhase();
    }
    EXPECT_EQ(3, phases);
    EXPECT_EQ(nullptr, human->GetAnimOb()) << "removed";
    // Marked for death: the end of the frame deletes it.
    mHumans.pop_back();
    CGameObject::PurgeDeadObjects();
}

// A civilian thrown as a ragdoll is kept by the heat manager while it flies:
// far beyond every ring, or with the civilians' cap dropped to 0, it is not
// despawned until it has landed.
TEST_F(AIHumanBodyTest, AThrownRagdollIsNotDespawnedUntilItLands)
{
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    CPlayerManager::Init(1, 1u);
    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeZeth);
    CLocalPlayer* local = CPlayerManager::GetLocalPlayer(0);
    local->GetCamera(local->GetCurrentCameraType())->mData.mPosition = Vector3(0, 0, 0);
    ASSERT_TRUE(
        QorvTest::ReadObjectRecord(QorvTest::HeatManagerRecord(0x7B0000001ull, QorvTest::SHeatManagerValues())));
    QorvTest::LinkAndInitPlacedObjects();
    CHeatManager* heat = CHeatManager::Instance();
    ASSERT_NE(nullptr, heat);
    const auto registered = [heat](const CGameOidProp* prop) {
        for (uint32_t i = 0; i < heat->GetSpawnedCount(); ++i)
            if (heat->GetSpawned(i)->mpProp == prop)
                return true;
        return false;
    };

    // Ground under the far spot, its top at 0.
    QorvTest::PlainOwner owner{Vector3(60.0f, 0.0f, 0.0f)};
    Kit::BodyDesc desc;
    desc.shape = Kit::Shape::CreateBox(Kit::Vec3{100.0f, 1.0f, 100.0f}, 0.0f);
    desc.position = Kit::Vec3{60.0f, -1.0f, 0.0f};
    desc.motion = Kit::MotionKind::Fixed;
    CGameRigidBody* ground = CGameRigidBody::Create(desc, &owner);
    desc.shape->RemoveReference();
    PhysicsManager::AddEntity(ground);

    MakeFigure(true);
    BodyProbeHuman* human = PlaceHuman<BodyProbeHuman>("Civ", Vector3(60.0f, 0.0f, 0.0f)); // beyond every ring
    ASSERT_TRUE(heat->OnSpawnForce(human, CHeatManager::kHeatCivilianBiped));
    human->Kill();
    human->PKHover(Vector3(60.0f, 3.0f, 0.0f), 0);
    human->PutDown();
    ASSERT_EQ(H::kStateThrownRagDoll, human->GetState());
    ASSERT_TRUE(human->IsThrown());
    heat->Update(kTick);
    EXPECT_TRUE(registered(human)) << "in flight beyond the rings";
    heat->SetBipedCap(0, CPlayer::kAvatarModeZeth);
    EXPECT_TRUE(registered(human)) << "in flight as the cap drops";

    ASSERT_NE(nullptr, human->GetRagDoll());
    for (int i = 0; i < 600 && human->GetState() == H::kStateThrownRagDoll; ++i)
    {
        Tick(human);
        // The figure's ragdoll node steps it once per animation update.
        if (CRagDoll* ragdoll = human->GetRagDoll())
        {
            ragdoll->EarlyUpdate();
            ragdoll->Update();
        }
        PhysicsManager::Poll(kTick);
        if (human->GetState() == H::kStateThrownRagDoll)
        {
            heat->Update(kTick);
            ASSERT_TRUE(registered(human)) << "in flight, tick " << i;
        }
    }
    ASSERT_NE(H::kStateThrownRagDoll, human->GetState()) << "landed";
    EXPECT_GT(PosOf(human).x, 30.0f) << "still beyond the rings";
    heat->Update(kTick);
    EXPECT_FALSE(registered(human));
    // Despawned, it fades out and still updates: the fixture destroys it with the others, before
    // the blocks it reads go.
    CGameObject::DestroyObject(heat);
    CGameObject::PurgeDeadObjects();
    CPlayerManager::Shutdown();
    QorvTest::StopObjectRecords();
    PhysicsManager::RemoveEntity(ground);
    ground->Release();
}

} // namespace
