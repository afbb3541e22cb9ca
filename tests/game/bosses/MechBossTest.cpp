// The boss mech as a character: its construction, requests, turning, windows,
// target and success window; its damage through the shield, knock-downs,
// dying and Kill; and its script table "mechboss".
#include "tests/game/bosses/MechBossFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace MechBossTesting;

// Flag 8, no zone-target bit, the boss flag, the library's mech; windows,
// actions and sub-states as constructed. The later of two bosses wins the
// library, and destroying either leaves it with none.
TEST_F(MechBossTest, ConstructionSetsItsFlagsAndTheLastBossWinsTheLibrary)
{
    ProbeMech* mech = PlaceMech();
    EXPECT_TRUE(mech->GetGameOidFlags() & CGameOid::kOidFlagStopsSimulated);
    EXPECT_FALSE(mech->GetStatusB() & CGameOidProp::kStatusBHitByMechZones);
    EXPECT_TRUE(mech->IsBoss());
    EXPECT_TRUE(mech->IsInitialised());
    EXPECT_TRUE(mech->GetPropParameterBlock()->HasFlagA(CParamBlockProp::kExplodesOnDeath));
    EXPECT_EQ(CParamBlockAIMech::kMechTargetOther, 2);
    for (int kind = 0; kind < 3; ++kind)
    {
        const SMechMovementParams* window = mech->GetTargetMovementParams(static_cast<EMechTarget>(kind));
        EXPECT_FLOAT_EQ(42.0f, window->mfMinDistance);
        EXPECT_FLOAT_EQ(64.0f, window->mfMaxDistance);
    }
    for (int action = 0; action < kMechActionCount; ++action)
        EXPECT_TRUE(mech->IsActionEnabled(static_cast<EMechAction>(action)));
    EXPECT_EQ(CGameOidAI::kMovingRun, mech->GetMovementStatePathing());
    EXPECT_EQ(CGameOidAI::kMovingRun, mech->GetMovementStateBattling());
    EXPECT_TRUE(mech->GetMechFlags() & Mech::kMechFlagKnockedFromFront);
    EXPECT_FLOAT_EQ(50.0f, mech->GetHealthCallbackCounter());
    EXPECT_FLOAT_EQ(25.0f, mech->GetShieldCallbackCounter());
    EXPECT_EQ(6000u, mech->GetKnockDownImmunityLength());
    EXPECT_EQ(mech, LuaLibMech::GetMech());
    // The battle behaviours find it as a fighter, and still as a boss and an AI human.
    EXPECT_EQ(static_cast<CMechFighter*>(mech), CMechFighter::Of(mech));
    EXPECT_EQ(mech, mech->GetAs(&CGameOidHumanoidBoss::s_ClassInfo));
    EXPECT_EQ(mech, mech->GetAs(&CGameOidAIHuman::s_ClassInfo));

    auto* later = new CGameOidAIMech();
    EXPECT_EQ(later, LuaLibMech::GetMech());
    CGameObject::DestroyObject(later);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, LuaLibMech::GetMech()) << "any boss destroyed: the library reaches none";
    EXPECT_STREQ("eye_beam", _mechActionToString(kMechActionEyeBeam));
    EXPECT_EQ(nullptr, _mechActionToString(kMechActionNone));
    EXPECT_EQ(nullptr, _mechActionToString(static_cast<EMechAction>(9)));
}

// A busy mech takes no request; a charge is only re-aimed; the abort works in
// Ram alone. The attacks report their completion as they end.
TEST_F(MechBossTest, RequestsFollowTheStateAndTheAttacksReportTheirEnd)
{
    QorvTest::DrawNextMeshWith(mModel.Get());
    MakeFigure({"idle", "walk", "run", "Melee", "kick", "ramcharge", "ram", "ramstop"});
    ProbeMech* mech = PlaceMech();
    mech->AIDesireKick(1.0f);
    ASSERT_EQ(Mech::kStateKick, mech->GetState());
    EXPECT_EQ(19, mech->GetPhysicalState());
    mech->AIDesireStomp();
    mech->AIDesireRam(0.3f);
    EXPECT_EQ(Mech::kStateKick, mech->GetState()) << "kicking: nothing";
    EXPECT_FLOAT_EQ(1.0f, mech->GetTargetFacingYaw());
    mech->AIDesireAbortRam();
    EXPECT_EQ(Mech::kStateKick, mech->GetState());
    for (int tick = 0; tick < 60 && mech->GetState() == Mech::kStateKick; ++tick)
        Tick(mech);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState()) << "the kick's clip ran";
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted melee_kick 0"}, sCalls);

    mech->AIDesireRam(0.5f);
    ASSERT_EQ(Mech::kStateRamCharge, mech->GetState());
    mech->AIDesireRam(-0.7f);
    EXPECT_EQ(Mech::kStateRamCharge, mech->GetState());
    EXPECT_FLOAT_EQ(-0.7f, mech->GetTargetMovementYaw()) << "re-aimed";
    EXPECT_FLOAT_EQ(-0.7f, mech->GetTargetFacingYaw());
    mech->AIDesireAbortRam();
    EXPECT_EQ(Mech::kStateRamCharge, mech->GetState()) << "no abort outside Ram";
    mech->ChangeState(Mech::kStateRam);
    EXPECT_EQ(12, mech->GetPhysicalState());
    mech->AIDesireAbortRam();
    EXPECT_EQ(Mech::kStateRamStop, mech->GetState());
    EXPECT_EQ("GBL_ActionCompleted ram_attack 0", sCalls.back());

    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    mech->AIDesireSpecialTaunt(2.0f);
    EXPECT_EQ(Mech::kStateMechTaunt, mech->GetState());
    EXPECT_FLOAT_EQ(2.0f, mech->GetTargetFacingYaw());
    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    mech->AIDesireJump(Vector3(4.0f, 0.0f, 9.0f));
    EXPECT_EQ(Mech::kStateJump, mech->GetState());
    EXPECT_FLOAT_EQ(9.0f, mech->GetJumpTarget().z);
}

// A window below the bound is raised to it and a maximum under the minimum
// becomes the minimum + 4; any kind above 1 is kind 2.
TEST_F(MechBossTest, WindowsAreClampedOnSquaredValues)
{
    ProbeMech* mech = PlaceMech();
    SMechMovementParams window;
    window.mfMinDistance = 9.0f;
    window.mfMaxDistance = 4.0f;
    mech->SetTargetMovementParams(CParamBlockAIMech::kMechTargetZeth, window);
    const SMechMovementParams* stored = mech->GetTargetMovementParams(CParamBlockAIMech::kMechTargetZeth);
    EXPECT_FLOAT_EQ(25.0f, stored->mfMinDistance);
    EXPECT_FLOAT_EQ(29.0f, stored->mfMaxDistance);
    EXPECT_EQ(mech->GetTargetMovementParams(CParamBlockAIMech::kMechTargetOther),
              mech->GetTargetMovementParams(static_cast<EMechTarget>(5)));
    window.mfMinDistance = 36.0f;
    window.mfMaxDistance = 100.0f;
    mech->SetTargetMovementParams(static_cast<EMechTarget>(5), window);
    EXPECT_FLOAT_EQ(100.0f, mech->GetTargetMovementParams(CParamBlockAIMech::kMechTargetOther)->mfMaxDistance);
}

// Turning: no turn within 0.001 half turns; five times the error at the
// prop's rate elsewhere; the ram's rate clamped for the heading in Ram and
// RamStop, for the facing in Ram only.
TEST_F(MechBossTest, TurningHasADeadBandAndTheRamClamp)
{
    ProbeMech* mech = PlaceMech();
    const float dt = 0.1f;
    mech->SetYaws(0.001f * kPiF, 0.0f, -0.0009f * kPiF, 0.0f);
    mech->Turn(dt);
    EXPECT_FLOAT_EQ(0.001f * kPiF, mech->Heading());
    EXPECT_FLOAT_EQ(-0.0009f * kPiF, mech->Facing());

    mech->SetYaws(0.5f, 0.0f, 0.5f, 0.0f);
    mech->Turn(dt);
    const float normal = 0.5f - dt * 5.0f * (0.5f / kPiF) * 2.0f;
    EXPECT_NEAR(normal, mech->Heading(), 1e-5f);
    EXPECT_NEAR(normal, mech->Facing(), 1e-5f);

    mech->ChangeState(Mech::kStateRam);
    mech->SetYaws(2.0f, 0.0f, 2.0f, 0.0f);
    mech->Turn(dt);
    EXPECT_NEAR(2.0f - dt * 1.0f, mech->Heading(), 1e-5f) << "clamped, at the ram rate";
    EXPECT_NEAR(2.0f - dt * 1.0f, mech->Facing(), 1e-5f);
    mech->ChangeState(Mech::kStateRamStop);
    mech->SetYaws(2.0f, 0.0f, 2.0f, 0.0f);
    mech->Turn(dt);
    EXPECT_NEAR(2.0f - dt * 1.0f, mech->Heading(), 1e-5f);
    EXPECT_NEAR(2.0f - dt * 5.0f * (2.0f / kPiF) * 2.0f, mech->Facing(), 1e-5f) << "the body at the normal rate";
    mech->ChangeState(CGameOidAIHuman::kStateIdle);
}

// A player's knock-down inside the stomp's 1 s window reports the stomp once;
// one after it reports nothing. The player's mech's event reaches it.
TEST_F(MechBossTest, AKnockDownInsideTheSuccessWindowReportsOnce)
{
    TestGorbo gorbo;
    CSharedAvatarManager::Instance()->SetGorbo(&gorbo);
    ProbeMech* mech = PlaceMech();
    const uint64_t knocked = gorbo.MakeEventID(CGameOidGorbo::sKnockedDownEvent);
    Qorv::Event event;
    mech->_setPendingSuccess(kMechActionMeleeStomp, 1.0f);
    Advance(800);
    Qorv::SendEvent(knocked, event, nullptr);
    Qorv::SendEvent(knocked, event, nullptr);
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionSuccess melee_stomp"}, sCalls);
    sCalls.clear();
    mech->_setPendingSuccess(kMechActionMeleeStomp, 1.0f);
    Advance(1200);
    Mech::OnPlayerKnockedDownCallback(event, mech);
    EXPECT_TRUE(sCalls.empty());
    EXPECT_EQ(kMechActionMeleeStomp, mech->GetPendingSuccessAction());
    // The window is unsigned: it holds across the clock's wrap.
    CGameTimer::suGameTimerLowerOrderMilliseconds = 0xFFFFFF00u;
    mech->_setPendingSuccess(kMechActionRockThrow, 3.0f);
    Advance(2800);
    Mech::OnPlayerKnockedDownCallback(event, mech);
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionSuccess rock_throw"}, sCalls);
    mech->Disable();
    EXPECT_EQ(0u, Qorv::GetReceiverCount(knocked)) << "disabled: it hears no more";
}

// The player's mech while driven, else player 0's alien; with neither, null.
TEST_F(MechBossTest, TheTargetIsTheDrivenMechElseTheAlienElseNone)
{
    ProbeMech* mech = PlaceMech();
    EXPECT_EQ(nullptr, mech->GetTarget()) << "neither avatar exists";
    TestGorbo gorbo;
    CSharedAvatarManager::Instance()->SetGorbo(&gorbo);
    EXPECT_EQ(nullptr, mech->GetTarget()) << "nobody in the mech: the alien, absent here";
    gorbo.SetInPlay(true);
    EXPECT_EQ(&gorbo, mech->GetTarget());
    CSharedAvatarManager::Instance()->SetGorbo(nullptr);
}

// With the shield up a heat-beam hit wears the shield only; down and out of
// the immunity it knocks the mech down and hurts it; inside the immunity it
// only hurts.
TEST_F(MechBossTest, AHeatBeamHitWearsTheShieldThenKnocksDownOutsideTheImmunity)
{
    mMech.mShieldParams.mfMaxHealth = 50.0f;
    ProbeMech* mech = PlaceMech();
    Hit(mech, 10.0f, kDamageGorboHeatBeamEyes);
    EXPECT_FLOAT_EQ(40.0f, mech->GetShield().GetHealth());
    EXPECT_FLOAT_EQ(120.0f, mech->GetHealth());
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());

    mech->GetShield().TakeDamage(40.0f, Vector3());
    Hit(mech, 10.0f, kDamageGorboHeatBeamEyes);
    EXPECT_EQ(Mech::kStateKnockDown, mech->GetState());
    EXPECT_EQ(13, mech->GetPhysicalState());
    EXPECT_FLOAT_EQ(110.0f, mech->GetHealth());
    EXPECT_EQ("GBL_MechKnockedDown", sCalls.back());
    EXPECT_EQ(CDamageColorCalculator::kPhaseAttack, mech->GetHitFlash().GetPhase());

    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    Advance(500);
    Hit(mech, 10.0f, kDamageGorboHeatBeamEyes);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState()) << "inside the immunity";
    EXPECT_FLOAT_EQ(100.0f, mech->GetHealth());
    Advance(6000);
    Hit(mech, 10.0f, kDamageGorboEat);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState()) << "eating knocks nobody down";
}

// A blow from behind throws it forward ("knockdown_rear"); one from in front
// backward ("knockdown_front"). The fall runs 33, 35 for "Knockdown Time",
// 36 and back to Idle with the front mark set again.
TEST_F(MechBossTest, TheBlowsSideChoosesTheFallAndTheFallRunsItsCourse)
{
    struct SCase
    {
        Vector3 from;
        const char* fall;
        const char* getUp;
    };
    const SCase cases[] = {
        {Vector3(0.0f, 0.0f, -5.0f), "knockdown_rear", "knockdown_rear_getup"},
        {Vector3(0.0f, 0.0f, 5.0f), "knockdown_front", "knockdown_front_getup"},
    };
    ProbeMech* mech = PlaceMech();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fall);
        Advance(10000);
        Hit(mech, 1.0f, kDamageGorboClub, c.from);
        ASSERT_EQ(Mech::kStateKnockDown, mech->GetState());
        EXPECT_STREQ(c.fall, Anim(mech));
        EXPECT_EQ(Mech::kKnockDownFalling, mech->GetKnockDownPhase());
        for (int i = 0; i < 200 && mech->GetState() == Mech::kStateKnockDown; ++i)
            Tick(mech);
        ASSERT_EQ(Mech::kStateKnockedDown, mech->GetState());
        const uint32_t lying = CGameTimer::GetMilliseconds();
        while (mech->GetState() == Mech::kStateKnockedDown && CGameTimer::GetMilliseconds() - lying < 5000)
            Tick(mech);
        EXPECT_NEAR(2000.0, static_cast<double>(CGameTimer::GetMilliseconds() - lying), 40.0);
        ASSERT_EQ(Mech::kStateGetUp, mech->GetState());
        EXPECT_STREQ(c.getUp, Anim(mech));
        for (int i = 0; i < 200 && mech->GetState() == Mech::kStateGetUp; ++i)
            Tick(mech);
        EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
        EXPECT_EQ(Mech::kKnockDownNone, mech->GetKnockDownPhase());
        EXPECT_TRUE(mech->GetMechFlags() & Mech::kMechFlagKnockedFromFront);
    }
}

// Nothing at all while jumping, not even the stamp; lying down it takes the
// multiplier; ignored actions hurt nothing but still stamp; cars do nothing.
TEST_F(MechBossTest, JumpingIgnoresDamageAndLyingDownMultipliesIt)
{
    ProbeMech* mech = PlaceMech();
    const uint32_t stamp = mech->GetLastDamageTime();
    mech->ChangeState(Mech::kStateJump);
    Advance(100);
    Hit(mech, 30.0f, kDamageGorboClub);
    EXPECT_EQ(Mech::kStateJump, mech->GetState());
    EXPECT_FLOAT_EQ(120.0f, mech->GetHealth());
    EXPECT_EQ(stamp, mech->GetLastDamageTime());

    mech->ChangeState(Mech::kStateKnockedDown);
    Hit(mech, 10.0f);
    EXPECT_FLOAT_EQ(100.0f, mech->GetHealth());
    EXPECT_EQ(CGameTimer::GetMilliseconds(), mech->GetLastDamageTime());

    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    Advance(100);
    Hit(mech, 10.0f, kDamageStandard, Vector3(), kDamageActionZap);
    EXPECT_FLOAT_EQ(100.0f, mech->GetHealth());
    EXPECT_EQ(CGameTimer::GetMilliseconds(), mech->GetLastDamageTime());
    mech->HitByCar(nullptr, 30.0f);
    EXPECT_FLOAT_EQ(100.0f, mech->GetHealth()) << "cars are nothing to it";
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
}

// A shield of 50 hit for 80 is destroyed once and keeps the excess from the
// body; the callbacks fire when their counters run out and drop the excess.
TEST_F(MechBossTest, ShieldAndHealthCallbacksDropTheirExcess)
{
    mMech.mShieldParams.mfMaxHealth = 50.0f;
    mBlock.mfMaxHealth = 200.0f;
    ProbeMech* mech = PlaceMech();
    Hit(mech, 80.0f);
    EXPECT_EQ((std::vector<std::string>{"GBL_ShieldDamaged 50", "GBL_ShieldDestroyed"}), sCalls);
    EXPECT_FLOAT_EQ(0.0f, mech->GetShield().GetHealth());
    EXPECT_FLOAT_EQ(200.0f, mech->GetHealth()) << "the excess 30 never reaches the body";
    EXPECT_FLOAT_EQ(25.0f, mech->GetShieldCallbackCounter()) << "the excess is not carried over";
    EXPECT_EQ(kDamageStandard, mech->GetLastDamageType());

    sCalls.clear();
    for (int blow = 0; blow < 4; ++blow)
    {
        Advance(600);
        Hit(mech, 30.0f);
    }
    EXPECT_FLOAT_EQ(80.0f, mech->GetHealth());
    EXPECT_EQ((std::vector<std::string>{"GBL_HealthDamaged 140", "GBL_HealthDamaged 80"}), sCalls);
}

// Kill always kills: through the shield, in Jump; before initialisation it marks.
TEST_F(MechBossTest, KillAlwaysKills)
{
    mMech.mShieldParams.mfMaxHealth = 500.0f;
    ProbeMech* shielded = PlaceMech();
    shielded->Kill();
    EXPECT_TRUE(shielded->IsDead());
    EXPECT_EQ(CGameOidAIHuman::kStateDying, shielded->GetState());
    EXPECT_NE(std::find(sCalls.begin(), sCalls.end(), "GBL_ShieldDestroyed"), sCalls.end());

    // A shield weaker than the health: scripts hear both go, as from blows,
    // even on a boss immune to damage from nobody.
    mMech.mShieldParams.mfMaxHealth = 60.0f;
    mBlock.muFlagsB |= CParamBlockProp::kImmuneToNPCDamage;
    sCalls.clear();
    ProbeMech* healed = PlaceMech(Vector3(-20.0f, 0.0f, 0.0f));
    healed->Kill();
    EXPECT_TRUE(healed->IsDead());
    const auto destroyed = std::find(sCalls.begin(), sCalls.end(), "GBL_ShieldDestroyed");
    ASSERT_NE(sCalls.end(), destroyed);
    EXPECT_NE(std::find(destroyed, sCalls.end(), "GBL_HealthDamaged 0"), sCalls.end()) << "the health heard gone";

    mMech.mShieldParams.mfMaxHealth = 0.0f;
    ProbeMech* jumping = PlaceMech(Vector3(20.0f, 0.0f, 0.0f));
    jumping->ChangeState(Mech::kStateJump);
    jumping->Kill();
    EXPECT_TRUE(jumping->IsDead());

    CGameOidAIMech unborn;
    unborn.Kill();
    EXPECT_FALSE(unborn.IsDead());
    EXPECT_TRUE(unborn.GetStatusB() & CGameOidProp::kStatusBKillOnEnable);
}

// Dying while lying gets up first, then "death", then Dead; dying while
// getting up plays "death" at once.
TEST_F(MechBossTest, DyingGetsUpFirst)
{
    ProbeMech* lying = PlaceMech();
    lying->ChangeState(Mech::kStateKnockedDown);
    lying->Kill();
    ASSERT_EQ(CGameOidAIHuman::kStateDying, lying->GetState());
    EXPECT_STREQ("knockdown_front_getup", Anim(lying));
    for (int i = 0; i < 200 && std::string(Anim(lying)) != "death"; ++i)
        Tick(lying);
    EXPECT_STREQ("death", Anim(lying));
    EXPECT_EQ(CGameOidAIHuman::kStateDying, lying->GetState());
    for (int i = 0; i < 200 && lying->GetState() == CGameOidAIHuman::kStateDying; ++i)
        Tick(lying);
    EXPECT_EQ(CGameOidAIHuman::kStateDead, lying->GetState());

    ProbeMech* rising = PlaceMech(Vector3(20.0f, 0.0f, 0.0f));
    rising->ChangeState(Mech::kStateKnockedDown);
    rising->ChangeState(Mech::kStateGetUp);
    rising->Kill();
    EXPECT_STREQ("death", Anim(rising));
}

// Its spheres join world category 0 while it is enabled, turned with it;
// its own collision sphere then ignores them.
TEST_F(MechBossTest, ItsSpheresStandInTheWorldWhileEnabled)
{
    mMech.muSphereCount = 2;
    mMech.maSpheres[0].mOffset = Vector3(0.0f, 4.0f, 2.0f);
    mMech.maSpheres[0].mfRadius = 3.0f;
    mMech.maSpheres[1].mOffset = Vector3(1.0f, 8.0f, 0.0f);
    mMech.maSpheres[1].mfRadius = 2.0f;
    const int32_t before = ISect::GetWorldSphereCount(0);
    ProbeMech* mech = PlaceMech(Vector3(10.0f, 0.0f, 0.0f));
    const int32_t own = mech->GetISectSphere().IsRegistered() ? 1 : 0; // its collision sphere
    EXPECT_EQ(before + 2 + own, ISect::GetWorldSphereCount(0));
    EXPECT_FLOAT_EQ(3.0f, mech->GetCollisionSphere(0).mfRadius);
    const Vector3 centre = mech->GetCollisionSphere(0).mCentre;
    EXPECT_NEAR(10.0f, centre.x, 1e-5f);
    EXPECT_NEAR(4.0f, centre.y, 1e-5f);
    EXPECT_NEAR(2.0f, centre.z, 1e-5f);
    EXPECT_TRUE(mech->GetISectSphere().GetIgnoreWorldSpheres());
    mech->Disable();
    EXPECT_EQ(before, ISect::GetWorldSphereCount(0));
    mech->Enable();
    EXPECT_EQ(before + 2 + own, ISect::GetWorldSphereCount(0));
    mech->Disable();
    mMech.muSphereCount = 0;
}

// The physical states the battle behaviour reads, the sprint, and the
// teleport on the alien's respawn.
TEST_F(MechBossTest, PhysicalStatesSprintAndTheRespawnTeleport)
{
    ProbeMech* mech = PlaceMech();
    const struct
    {
        int state;
        int code;
    } cases[] = {{Mech::kStateStomp, 18},          {Mech::kStateRamSmash, 12}, {Mech::kStateGetUp, 13},
                 {Mech::kStateEMPSlam, 14},        {Mech::kStateRockThrow, 15}, {Mech::kStateHealRockSummon, 16},
                 {Mech::kStateHeal, 17},           {Mech::kStateAttackLandingPad, 20}, {Mech::kStateMechTaunt, 21}};
    for (const auto& c : cases)
    {
        mech->ChangeState(c.state);
        EXPECT_EQ(c.code, mech->GetPhysicalState()) << c.state;
    }
    mech->ChangeState(CGameOidAIHuman::kStateIdle);
    sCalls.clear();

    mMech.mfSprintSpeed = 9.0f;
    mMech.mfSprintStride = 3.0f;
    mech->AIDesireMove(Mech::kMovingSprint, 0.0f);
    EXPECT_EQ(CGameOidAI::kStateMoving, mech->GetState());
    EXPECT_FLOAT_EQ(9.0f, mech->GetTargetSpeed());

    CLocator spot;
    spot.SetControlPos(Vector3(30.0f, 0.0f, 5.0f));
    mech->TeleportOnZethRespawn(&spot);
    EXPECT_EQ(std::vector<std::string>{"GBL_TeleportToZeth"}, sCalls);
    EXPECT_NEAR(30.0f, PosOf(mech).x, 1e-4f);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
}

// The ram reports its success flag and clears it; a completion is told only
// once per counted action.
TEST_F(MechBossTest, TheRamReportsItsSuccess)
{
    QorvTest::DrawNextMeshWith(mModel.Get());
    MakeFigure({"idle", "walk", "run", "Melee", "ramcharge", "ram", "ramstop"});
    ProbeMech* mech = PlaceMech();
    mech->AIDesireRam(0.0f);
    for (int tick = 0; tick < 60 && mech->GetState() == Mech::kStateRamCharge; ++tick)
        Tick(mech);
    ASSERT_EQ(Mech::kStateRam, mech->GetState());
    mech->_setSuccessfulCurrentAction(true);
    Tick(mech);
    EXPECT_EQ(Mech::kStateRamStop, mech->GetState()) << "a \"Ram Timeout\" of 0 ends the charge at once";
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted ram_attack 1"}, sCalls);
    EXPECT_FALSE(mech->GetMechFlags() & (Mech::kMechFlagActionSucceeded | Mech::kMechFlagActionCounts));
    mech->_callLuaActionComplete(kMechActionRamAttack, true);
    EXPECT_EQ(1u, sCalls.size()) << "no longer counted";
}

// ---- the script table ----

class MechLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        Lua::SetReportErrors(false);
    }
    void TearDown() override
    {
        Lua::SetReportErrors(true);
        Lua::Shutdown();
    }
    static int Run(const char* text) { return Lua::LoadBuffer(text, static_cast<int>(std::strlen(text))); }
    static std::string Global(const char* name)
    {
        lua_State* state = Lua::GetLuaState();
        lua_getglobal(state, name);
        const char* value = lua_isnil(state, -1) ? "nil" : lua_tostring(state, -1);
        std::string text = value ? value : (lua_toboolean(state, -1) ? "true" : "false");
        lua_pop(state, 1);
        return text;
    }
};

// Names in any case; a name outside its table does nothing; the sub-state
// goes to pathing for a which starting with p; distances are squared.
TEST_F(MechLibraryTest, TheFunctionsReachTheMech)
{
    CGameOidAIMech mech;
    mech.DisableAction(kMechActionEMPSlam);
    ASSERT_EQ(0, Run("mechboss.enable_action('EMP_SLAM')\n"
                     "mechboss.disable_action('Rock_Throw')\n"
                     "mechboss.disable_action('bogus')\n"
                     "emp = tostring(mechboss.is_action_enabled('emp_slam'))\n"
                     "bogus = select('#', mechboss.is_action_enabled('bogus'))\n"
                     "mechboss.set_movement_substate('Pathing', 'sprint')\n"
                     "mechboss.set_movement_substate('battle', 'WALK')\n"
                     "mechboss.set_movement_substate('path', 'crawl')\n"
                     "mechboss.set_movement_params('zeth', 6, 10)\n"
                     "mechboss.set_movement_params('nobody', 1, 2)\n"
                     "mechboss.set_movement_behavior('wander')\n"
                     "mechboss.set_designer_behavior('Kill_Landing_Zone')\n"
                     "mechboss.set_designer_behavior('dance')\n"));
    EXPECT_TRUE(mech.IsActionEnabled(kMechActionEMPSlam));
    EXPECT_FALSE(mech.IsActionEnabled(kMechActionRockThrow));
    EXPECT_EQ("true", Global("emp"));
    EXPECT_EQ("0", Global("bogus"));
    EXPECT_EQ(Mech::kMovingSprint, mech.GetMovementStatePathing());
    EXPECT_EQ(CGameOidAI::kMovingWalk0, mech.GetMovementStateBattling());
    const SMechMovementParams* zeth = mech.GetTargetMovementParams(CParamBlockAIMech::kMechTargetZeth);
    EXPECT_FLOAT_EQ(36.0f, zeth->mfMinDistance);
    EXPECT_FLOAT_EQ(100.0f, zeth->mfMaxDistance);
    EXPECT_EQ(kMechMovementOther, mech.GetMovementBehavior());
    EXPECT_EQ(kMechDesignerKillLandingZone, mech.GetDesignerBehavior());

    ASSERT_EQ(0, Run("mechboss.set_taunt_behavior(1, 2, -1)\nmechboss.set_movement_behavior('STAND_STILL')"));
    EXPECT_EQ(1, mech.GetTauntType());
    EXPECT_FLOAT_EQ(2.0f, mech.GetTauntPreIdle());
    EXPECT_FLOAT_EQ(-1.0f, mech.GetTauntPostIdle());
    EXPECT_EQ(kMechDesignerTaunt, mech.GetDesignerBehavior());
    EXPECT_EQ(kMechMovementStandStill, mech.GetMovementBehavior());
}

// Too few or wrongly typed arguments are script errors and touch nothing;
// without a mech is_action_enabled answers false and the others nothing.
TEST_F(MechLibraryTest, BadArgumentsAreScriptErrorsAndNoMechIsNothing)
{
    {
        CGameOidAIMech mech;
        const char* const bad[] = {
            "mechboss.set_movement_params('zeth')",
            "mechboss.set_movement_params('zeth', 'far', 10)",
            "mechboss.enable_action()",
            "mechboss.disable_action({})",
            "mechboss.set_movement_substate('pathing')",
            "mechboss.set_taunt_behavior(1, 2)",
            "mechboss.set_designer_behavior(nil)",
        };
        for (const char* call : bad)
        {
            SCOPED_TRACE(call);
            EXPECT_NE(0, Run(call));
        }
        const SMechMovementParams* zeth = mech.GetTargetMovementParams(CParamBlockAIMech::kMechTargetZeth);
        EXPECT_FLOAT_EQ(42.0f, zeth->mfMinDistance);
        EXPECT_EQ(CGameOidAI::kMovingRun, mech.GetMovementStatePathing());
        EXPECT_EQ(kMechDesignerNone, mech.GetDesignerBehavior());
        ASSERT_EQ(0, Run("ok, why = pcall(mechboss.set_movement_params, 'zeth')\nrefused = tostring(ok)"));
        EXPECT_EQ("false", Global("refused"));
    }
    ASSERT_EQ(nullptr, LuaLibMech::GetMech());
    ASSERT_EQ(0, Run("none = tostring(mechboss.is_action_enabled('emp_slam'))\n"
                     "mechboss.enable_action('emp_slam')\nmechboss.stop_eyebeam()"));
    EXPECT_EQ("false", Global("none"));
}

// A script state opened after the mech was made gets the table at its
// library init; without a mech it gets none.
TEST_F(MechLibraryTest, ANewStateGetsTheTableWhileAMechLives)
{
    Lua::Shutdown();
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    LuaLibMech::Reregister();
    ASSERT_EQ(0, Run("found = tostring(mechboss ~= nil)"));
    EXPECT_EQ("false", Global("found"));
    {
        CGameOidAIMech mech;
        Lua::Shutdown();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        LuaLibMech::Reregister();
        ASSERT_EQ(0, Run("mechboss.disable_action('heal')"));
        EXPECT_FALSE(mech.IsActionEnabled(kMechActionHeal));
    }
}

} // namespace
