// The boss mech's close attacks: the stomp's phases and success window, the
// kick's length, the zones struck at the animation events, and the ram's
// boxes, contacts and endings.
#include <memory>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/core/math/MatrixMath.h"
#include "framework/state/GameState.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/PropManager.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CInventoryManager.h"
#include "game/world/CBuilding.h"
#include "tests/game/bosses/MechBossFixture.h"
#include "tests/game/bosses/OpenStunZones.h"
#include "tools/lib/collision/CollisionWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace MechBossTesting;

// The open zones in slot order.
std::vector<const DamageZone*> OpenZones()
{
    std::vector<const DamageZone*> open;
    for (int slot = 0; slot < StunZoneManager::GetUsedCount(); ++slot)
        if (StunZoneManager::GetZone(slot).flags & DamageZone::kActive)
            open.push_back(&StunZoneManager::GetZone(slot));
    return open;
}

class MechMeleeTest : public MechBossTest
{
protected:
    void SetUp() override
    {
        MechBossTest::SetUp();
        StunZoneManager::ResetStunZones();
        mpSavedIds[0] = Mech::smaeId_LEFT_FOOTSTEP;
        mpSavedIds[1] = Mech::smaeId_RIGHT_FOOTSTEP;
        mpSavedIds[2] = Mech::smaeId_STOMP;
        mpSavedIds[3] = Mech::smaeId_KICK;
        mpSavedIds[4] = CGameOidHumanoidBoss::smaeId_MELEE;
        // Every clip a second long.
        QorvTest::DrawNextMeshWith(mModel.Get());
        MakeFigure({"idle", "walk", "run", "Melee", "death", "prestomp", "stomploop", "stomp", "kick", "ramcharge",
                    "ram", "ramstop", "ramsmash", "knockdown_front", "knockdown_rear", "knockdown_front_loop",
                    "knockdown_rear_loop", "knockdown_front_getup", "knockdown_rear_getup"});
        mMech.mfRamSpeed = 6.0f;
        mMech.mfRamTimeout = 3.0f;
        mMech.mfRamMassThreshold = 50.0f;
        mMech.mUpperZoneSize = Vector3(4.0f, 2.0f, 2.0f);
        mMech.mfUpperZoneForwardOffset = 3.0f;
        mMech.mfUpperZoneVertOffset = 4.0f;
        mMech.mLowerZoneSize = Vector3(4.0f, 2.0f, 2.0f);
        mMech.mfLowerZoneForwardOffset = 3.0f;
        mMech.mfLowerZoneVertOffset = 1.0f;
        for (auto* params : {&mLight, &mHeavy})
        {
            params->muShapeKind = CPhysicsParams::kShapeBox;
            params->mDimensions = Vector3(0.5f, 0.5f, 0.5f);
            params->muMotionType = CPhysicsParams::kMotionFixed;
        }
        mLight.mfMass = 10.0f;
        mHeavy.mfMass = 80.0f;
    }
    void TearDown() override
    {
        for (CGameOidProp* prop : mProps)
            CGameObject::DestroyObject(prop);
        mProps.clear();
        DestroyHumansAndFigure();
        mWalkers.clear();
        StunZoneManager::ResetStunZones();
        Mech::smaeId_LEFT_FOOTSTEP = mpSavedIds[0];
        Mech::smaeId_RIGHT_FOOTSTEP = mpSavedIds[1];
        Mech::smaeId_STOMP = mpSavedIds[2];
        Mech::smaeId_KICK = mpSavedIds[3];
        CGameOidHumanoidBoss::smaeId_MELEE = mpSavedIds[4];
        MechBossTest::TearDown();
    }
    // Ticks while the mech stays in the state (at most 10 s); the milliseconds it stayed.
    static uint32_t RunWhile(Mech* mech, int state)
    {
        const uint32_t start = CGameTimer::GetMilliseconds();
        while (mech->GetState() == state && CGameTimer::GetMilliseconds() - start < 10000)
            Tick(mech);
        return CGameTimer::GetMilliseconds() - start;
    }
    ProbeMech* Charging()
    {
        ProbeMech* mech = PlaceMech();
        mech->AIDesireRam(0.0f);
        RunWhile(mech, Mech::kStateRamCharge);
        EXPECT_EQ(Mech::kStateRam, mech->GetState());
        return mech;
    }
    // A crate of the mass's parameters on the ground at the point.
    CGameOidProp* Crate(const CPhysicsParams& params, const Vector3& at)
    {
        auto block = std::make_unique<CParamBlockProp>();
        block->mfMaxHealth = 10.0f;
        block->muFlagsB = CParamBlockProp::kShadowOffAlways;
        block->mpPhysicsParams = &params;
        auto* prop = new CGameOidProp();
        prop->SetPropParameterBlock(block.get());
        prop->InitializePosition(at, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mCrateBlocks.push_back(std::move(block));
        mProps.push_back(prop);
        return prop;
    }
    static void Enter(Mech* mech, bool upper, CRigidBodyOwner* owner)
    {
        CTriggerZone* zone = mech->GetRamZone(upper);
        CTriggerEvent event(zone, zone->GetEnterEventID(), owner);
        Qorv::SendEvent(zone->GetEnterEventID(), event, nullptr);
    }
    void PhysicsStep() { QorvTest::PhysicsObjectTest::Tick(); }

    char maIds[5][16] = {"LEFT_FOOTSTEP", "RIGHT_FOOTSTEP", "STOMP", "KICKHIT", "MELEEHIT"};
    char* mpSavedIds[5] = {};
    CPhysicsParams mLight;
    CPhysicsParams mHeavy;
    std::vector<std::unique_ptr<CParamBlockProp>> mCrateBlocks;
    std::vector<CGameOidProp*> mProps;
    std::vector<std::unique_ptr<QorvTest::Walker>> mWalkers;
};

// Pre-stomp, the hold of "Stomp Hold Time", then the stomp: completion is
// reported as it ends and only then is the 1 s success window armed.
TEST_F(MechMeleeTest, TheStompHoldsItsTimeAndArmsTheWindowAfterItsAnimation)
{
    const struct
    {
        float hold;
        uint32_t minMs, maxMs; // the hold's length
    } cases[] = {
        {0.0f, 1, 34},      // "stomp" on the tick after "stomploop"
        {0.5f, 500, 534},
    };
    for (const auto& c : cases)
    {
        mMech.mfStompHoldTime = c.hold;
        ProbeMech* mech = PlaceMech();
        sCalls.clear();
        mech->AIDesireStomp();
        ASSERT_EQ(Mech::kStateStomp, mech->GetState());
        EXPECT_STREQ("prestomp", Anim(mech));
        EXPECT_EQ(18, mech->GetPhysicalState());
        while (mech->GetStompPhase() == 1 && std::strcmp(Anim(mech), "prestomp") == 0)
            Tick(mech);
        ASSERT_STREQ("stomploop", Anim(mech));
        const uint32_t held = CGameTimer::GetMilliseconds();
        while (std::strcmp(Anim(mech), "stomploop") == 0 && CGameTimer::GetMilliseconds() - held < 3000)
            Tick(mech);
        EXPECT_STREQ("stomp", Anim(mech));
        EXPECT_GE(CGameTimer::GetMilliseconds() - held, c.minMs) << c.hold;
        EXPECT_LE(CGameTimer::GetMilliseconds() - held, c.maxMs) << c.hold;
        EXPECT_EQ(kMechActionNone, mech->GetPendingSuccessAction()) << "no window while stomping";
        EXPECT_TRUE(sCalls.empty());
        RunWhile(mech, Mech::kStateStomp);
        EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
        EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted melee_stomp 0"}, sCalls);
        EXPECT_EQ(kMechActionMeleeStomp, mech->GetPendingSuccessAction());
        EXPECT_EQ(0, mech->GetStompPhase());
    }
}

// The kick lasts "Kick Time" whatever the clip's own length (0: the clip's).
// A kick or a stomp cut short by a knock-down reports no completion.
TEST_F(MechMeleeTest, TheKickLastsItsTimeAndACutShortAttackReportsNothing)
{
    const struct
    {
        float kickTime;
        uint32_t ms;
    } cases[] = {{0.5f, 500}, {2.0f, 2000}, {0.0f, 1000}};
    for (const auto& c : cases)
    {
        mMech.mfKickTime = c.kickTime;
        ProbeMech* mech = PlaceMech();
        sCalls.clear();
        mech->AIDesireKick(0.0f);
        ASSERT_EQ(Mech::kStateKick, mech->GetState());
        const uint32_t lasted = RunWhile(mech, Mech::kStateKick);
        EXPECT_NEAR(static_cast<float>(c.ms), static_cast<float>(lasted), 40.0f) << c.kickTime;
        EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted melee_kick 0"}, sCalls);
    }

    mMech.mfKnockdownImmuneTime = 0.0f;
    mMech.mfKickTime = 0.5f;
    for (bool kick : {true, false})
    {
        ProbeMech* mech = PlaceMech();
        sCalls.clear();
        if (kick)
            mech->AIDesireKick(0.0f);
        else
            mech->AIDesireStomp();
        Tick(mech);
        Hit(mech, 1.0f, kDamageGorboClub, Vector3(0.0f, 0.0f, -5.0f), kDamageActionZap); // falls, no damage
        EXPECT_EQ(Mech::kStateKnockDown, mech->GetState());
        EXPECT_EQ(std::vector<std::string>{"GBL_MechKnockedDown"}, sCalls) << (kick ? "kick" : "stomp");
        EXPECT_EQ(kMechActionNone, mech->GetPendingSuccessAction());
    }
}

// Footsteps open zones of kinds 14 at the feet; the swing, stomp and kick
// zones of kinds 30, the kick's 0.15 higher. The mech's swing replaces the
// humanoid boss's (no zone ahead by "Melee Zone Offset"), and a null block
// opens nothing while the event stays the mech's.
TEST_F(MechMeleeTest, TheAnimationEventsStrikeWithTheirKindsAtTheBones)
{
    CParamBlockStunAndDamage footstep, melee, stomp, kick;
    mMech.mpFootstepStunAndDamage = static_cast<CGameObject*>(&footstep);
    mMech.mpMeleeStunAndDamage = static_cast<CGameObject*>(&melee);
    mMech.mpStompStunAndDamage = static_cast<CGameObject*>(&stomp);
    mMech.mpKickStunAndDamage = static_cast<CGameObject*>(&kick);
    mMech.mfMeleeZoneOffset = 30.0f;
    ProbeMech* mech = PlaceMech(Vector3(2.0f, 0.0f, 1.0f));
    Mech::smaeId_LEFT_FOOTSTEP = maIds[0];
    Mech::smaeId_RIGHT_FOOTSTEP = maIds[1];
    Mech::smaeId_STOMP = maIds[2];
    Mech::smaeId_KICK = maIds[3];
    CGameOidHumanoidBoss::smaeId_MELEE = maIds[4];
    const struct
    {
        char* id;
        uint32_t kinds;
        float raise;
    } cases[] = {{maIds[0], 14, 0.0f}, {maIds[1], 14, 0.0f}, {maIds[2], 30, 0.0f},
                 {maIds[3], 30, 0.15f}, {maIds[4], 30, 0.0f}};
    Vector3 foot;
    for (const auto& c : cases)
    {
        StunZoneManager::ResetStunZones();
        mech->HandleAnimNotificationEvent(c.id);
        const std::vector<const DamageZone*> open = OpenZones();
        ASSERT_EQ(1u, open.size()) << c.id;
        EXPECT_EQ(c.kinds, open[0]->flags & 30u) << c.id;
        EXPECT_EQ(mech, open[0]->source);
        EXPECT_EQ(kInflictorNone, open[0]->inflictor);
        if (c.id == maIds[0])
            foot = open[0]->centre; // the test figure's bones share one transform
        EXPECT_NEAR(foot.x, open[0]->centre.x, 1e-4f) << c.id;
        EXPECT_NEAR(foot.y + c.raise, open[0]->centre.y, 1e-4f) << c.id;
        EXPECT_NEAR(foot.z, open[0]->centre.z, 1e-4f) << c.id;
    }
    EXPECT_GT(std::fabs(foot.z - 31.0f), 1.0f) << "not the boss's zone 30 m ahead";

    StunZoneManager::ResetStunZones();
    mMech.mpKickStunAndDamage = nullptr;
    mMech.mpMeleeStunAndDamage = nullptr;
    mech->HandleAnimNotificationEvent(maIds[3]);
    mech->HandleAnimNotificationEvent(maIds[4]);
    EXPECT_EQ(0, QorvTest::OpenStunZones());
}

// The boxes exist from the block on, are enabled only while charging, and
// follow the mech's heading and offsets.
TEST_F(MechMeleeTest, TheRamBoxesAreEnabledOnlyInTheChargeAndRideAhead)
{
    ProbeMech* mech = PlaceMech(Vector3(5.0f, 0.0f, 0.0f));
    CTriggerZone* upper = mech->GetRamZone(true);
    CTriggerZone* lower = mech->GetRamZone(false);
    ASSERT_NE(nullptr, upper);
    ASSERT_NE(nullptr, lower);
    EXPECT_FALSE(upper->IsEnabled() || lower->IsEnabled());
    mech->AIDesireRam(0.0f);
    EXPECT_FALSE(upper->IsEnabled()) << "not in the wind-up";
    EXPECT_TRUE(mech->_isInRammingState());
    RunWhile(mech, Mech::kStateRamCharge);
    ASSERT_EQ(Mech::kStateRam, mech->GetState());
    EXPECT_TRUE(upper->IsEnabled() && lower->IsEnabled());
    EXPECT_FLOAT_EQ(6.0f, mech->GetTargetSpeed());
    Vector3 at;
    upper->GetProvidedPos(at);
    EXPECT_NEAR(5.0f, at.x, 1e-3f);
    EXPECT_NEAR(4.0f, at.y, 1e-3f);
    EXPECT_NEAR(PosOf(mech).z + 3.0f, at.z, 0.3f) << "3 ahead along the heading";
    lower->GetProvidedPos(at);
    EXPECT_NEAR(1.0f, at.y, 1e-3f);
    mech->AIDesireAbortRam();
    EXPECT_EQ(Mech::kStateRamStop, mech->GetState());
    EXPECT_FALSE(upper->IsEnabled() || lower->IsEnabled());
    mech->Disable();
    EXPECT_FALSE(upper->IsEnabled());

    // Handed a plain human block, it keeps no boxes and its charge still ends.
    ProbeMech* plain = PlaceMech();
    plain->SetAIParameterBlock(&mAI);
    EXPECT_EQ(nullptr, plain->GetRamZone(true));
    EXPECT_EQ(nullptr, plain->GetRamZone(false));
    plain->ChangeState(Mech::kStateRam);
    Tick(plain);
    EXPECT_EQ(Mech::kStateRamStop, plain->GetState());
}

// Into the player's mech: it is knocked down along the boss's heading, success
// at once, "ramsmash", and the charge's completion with 1.
TEST_F(MechMeleeTest, ARamIntoThePlayersMechSmashesAndSucceeds)
{
    TestGorbo gorbo;
    gorbo.SetInPlay(true);
    CSharedAvatarManager::Instance()->SetGorbo(&gorbo);
    int knocked = 0;
    const uint64_t knockedId = gorbo.MakeEventID(CGameOidGorbo::sKnockedDownEvent);
    auto count = [](Qorv::Event&, void* n) { ++*static_cast<int*>(n); };
    ASSERT_TRUE(Qorv::RegisterForEvent(knockedId, count, &knocked));
    ProbeMech* mech = Charging();
    sCalls.clear();
    Enter(mech, false, &gorbo);
    EXPECT_EQ(1, knocked);
    EXPECT_EQ(Mech::kStateRamSmash, mech->GetState());
    EXPECT_STREQ("ramsmash", Anim(mech));
    EXPECT_EQ((std::vector<std::string>{"GBL_ActionSuccess ram_attack", "GBL_ActionCompleted ram_attack 1"}), sCalls);
    EXPECT_FALSE(mech->GetMechFlags() & Mech::kMechFlagActionSucceeded);
    Enter(mech, true, &gorbo);
    EXPECT_EQ(1, knocked) << "out of the charge a contact does nothing";
    RunWhile(mech, Mech::kStateRamSmash);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
    EXPECT_EQ(2u, sCalls.size());

    // Felled by a heavy prop, the boss still smashes a mech met in the same
    // step; that success is not carried into the next charge.
    mMech.mfRamTimeout = 0.0f;
    mech->AIDesireRam(0.0f);
    RunWhile(mech, Mech::kStateRamCharge);
    ASSERT_EQ(Mech::kStateRam, mech->GetState());
    Enter(mech, true, Crate(mHeavy, Vector3(40.0f, 0.0f, 0.0f)));
    ASSERT_EQ(Mech::kStateKnockDownNoVuln, mech->GetState());
    sCalls.clear();
    Enter(mech, false, &gorbo);
    EXPECT_EQ(2, knocked);
    EXPECT_EQ(Mech::kStateRamSmash, mech->GetState());
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionSuccess ram_attack"}, sCalls);
    RunWhile(mech, Mech::kStateRamSmash);
    sCalls.clear();
    mech->AIDesireRam(0.0f);
    RunWhile(mech, Mech::kStateRamCharge);
    Tick(mech);
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted ram_attack 0"}, sCalls) << "a charge that met nothing";
    Qorv::UnregisterForEvent(knockedId, count, &knocked);
}

// A charge that meets nothing times out into RamStop (completion 0), which
// slows linearly from "Ram Speed" to 0 over the stop's clip, then Idle.
TEST_F(MechMeleeTest, ARamThatTimesOutStopsSlowingLinearly)
{
    mMech.mfRamTimeout = 0.5f;
    ProbeMech* mech = Charging();
    sCalls.clear();
    const uint32_t charged = RunWhile(mech, Mech::kStateRam);
    EXPECT_NEAR(500.0f, static_cast<float>(charged), 40.0f);
    ASSERT_EQ(Mech::kStateRamStop, mech->GetState());
    EXPECT_EQ(std::vector<std::string>{"GBL_ActionCompleted ram_attack 0"}, sCalls);
    EXPECT_STREQ("ramstop", Anim(mech));
    EXPECT_FLOAT_EQ(6.0f, mech->GetTargetSpeed());
    const uint32_t start = CGameTimer::GetMilliseconds();
    while (CGameTimer::GetMilliseconds() - start < 500)
        Tick(mech);
    const float expected = 6.0f * (1.0f - 0.001f * static_cast<float>(CGameTimer::GetMilliseconds() - start));
    EXPECT_NEAR(expected, mech->GetTargetSpeed(), 0.25f) << "half the clip: about half the speed";
    RunWhile(mech, Mech::kStateRamStop);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
    EXPECT_NEAR(1000.0f, static_cast<float>(CGameTimer::GetMilliseconds() - start), 40.0f);
}

// A prop in the path always dies; a light one lets the charge go on, one
// heavier than "Ram Mass Threshold" fells the boss without vulnerability.
// Contacts outside the charge do nothing.
TEST_F(MechMeleeTest, PropsInThePathDieAndOnlyHeavyOnesFellTheBoss)
{
    ProbeMech* mech = PlaceMech();
    CGameOidProp* early = Crate(mLight, Vector3(40.0f, 0.0f, 0.0f));
    mech->AIDesireRam(0.0f);
    Enter(mech, true, early);
    EXPECT_FALSE(early->IsDead()) << "in the wind-up";
    RunWhile(mech, Mech::kStateRamCharge);
    ASSERT_EQ(Mech::kStateRam, mech->GetState());
    Enter(mech, false, mech);
    EXPECT_EQ(Mech::kStateRam, mech->GetState()) << "its own body";

    CGameOidProp* light = Crate(mLight, Vector3(44.0f, 0.0f, 0.0f));
    Enter(mech, true, light);
    EXPECT_TRUE(light->IsDead());
    EXPECT_EQ(Mech::kStateRam, mech->GetState()) << "the charge goes on";

    sCalls.clear();
    CGameOidProp* heavy = Crate(mHeavy, Vector3(48.0f, 0.0f, 0.0f));
    Enter(mech, false, heavy);
    EXPECT_TRUE(heavy->IsDead());
    EXPECT_EQ(Mech::kStateKnockDownNoVuln, mech->GetState());
    ASSERT_FALSE(sCalls.empty());
    EXPECT_EQ("GBL_ActionCompleted ram_attack 0", sCalls[0]);
    EXPECT_EQ(sCalls.end(), std::find(sCalls.begin(), sCalls.end(), "GBL_MechKnockedDown")) << "no knock-down call";
    RunWhile(mech, Mech::kStateKnockDownNoVuln);
    EXPECT_EQ(Mech::kStateGetUp, mech->GetState()) << "it never lies vulnerable";
}

// A zone the boxes overlap (a sound zone at chest height, say) is no wall.
TEST_F(MechMeleeTest, ZonesInThePathLetTheChargeGoOn)
{
    struct ZoneOwner : CRigidBodyOwner
    {
        int type;
        explicit ZoneOwner(int t) : type(t) {}
        int GetRigidBodyOwnerType() const override { return type; }
    };
    ProbeMech* mech = PlaceMech();
    mech->AIDesireRam(0.0f);
    RunWhile(mech, Mech::kStateRamCharge);
    ASSERT_EQ(Mech::kStateRam, mech->GetState());
    for (int type : {kRigidBodyOwnerTriggerZone, kRigidBodyOwnerListener, kRigidBodyOwnerDSPTriggerZone})
    {
        ZoneOwner zone(type);
        Enter(mech, true, &zone);
        EXPECT_EQ(Mech::kStateRam, mech->GetState()) << type;
    }
    ZoneOwner solid(kRigidBodyOwnerAnimPhysics);
    Enter(mech, true, &solid);
    EXPECT_EQ(Mech::kStateKnockDownNoVuln, mech->GetState()) << "anything solid still stops it";
}

// Through the physics world: a body already inside the upper box enters when
// the charge enables it and fells the boss; another kind of body in the lower
// box alone is ignored.
TEST_F(MechMeleeTest, ABodyAlreadyInsideEntersWhenTheChargeBegins)
{
    for (bool upper : {false, true})
    {
        ProbeMech* mech = PlaceMech(Vector3(upper ? 0.0f : 100.0f, 0.0f, 0.0f));
        mWalkers.push_back(std::make_unique<QorvTest::Walker>(
            Vector3(upper ? 0.0f : 100.0f, upper ? 4.0f : 1.0f, 3.0f)));
        mech->AIDesireRam(0.0f);
        RunWhile(mech, Mech::kStateRamCharge);
        ASSERT_EQ(Mech::kStateRam, mech->GetState());
        PhysicsStep();
        EXPECT_EQ(upper ? Mech::kStateKnockDownNoVuln : Mech::kStateRam, mech->GetState()) << upper;
        if (!upper)
            EXPECT_EQ(1u, mech->GetRamZone(false)->GetOccupantCount()) << "inside, and ignored";
        mech->ChangeState(CGameOidAIHuman::kStateIdle);
    }
}

} // namespace

namespace {

// Through the mech's own collision sphere: a charge into a house kills the
// house and fells the boss without vulnerability; the wall stops it.
TEST_F(MechMeleeTest, ARamIntoAHouseKillsItAndFellsTheBoss)
{
    // The started game's layer table lets the sphere pass the house's layer:
    // this story holds on the physics kit's own table only (open question).
    if (GameState::GetGameMode() || GameState::GetUpdateManager())
        GTEST_SKIP() << "the game was started earlier in this process";
    CInventoryManager::Instance()->Reset();
    std::unique_ptr<Qorv::CollisionObjectList> body = QorvTest::MakeCollisionList(
        {QorvTest::BoxObject(Vector3(0.0f, 5.0f, 0.0f), Vector3(3.0f, 5.0f, 1.0f), false)});
    auto house = std::make_unique<CBuilding>();
    house->mParams.mfHealth = 100.0f;
    house->mParams.mpIntactModel = mModel.Get();
    house->mParams.mpRubbleModel = mModel.Get();
    house->mParams.mpIntactCollision = body.get();
    Qorv::MatrixTranslate(CPlacedLocatable::sMatrix, 0.0f, 0.0f, 6.0f);
    ASSERT_EQ(0u, house->PostStuff());
    house->SetName("House");
    ASSERT_EQ(0u, house->Init());
    house->Enable();
    PhysicsStep();

    mBlock.mfCollideRadius = 1.0f;
    mBlock.mfTorsoHeight = 2.0f;
    mMech.mfMaxSpeed = 10.0f;
    mMech.mfMaxAccel = 100.0f;
    // Boxes over the body: the sphere meets the wall, not a box reaching ahead of it.
    mMech.mfUpperZoneForwardOffset = mMech.mfLowerZoneForwardOffset = 0.0f;
    mMech.mfUpperZoneVertOffset = 30.0f; // well clear of the roof
    PropManager::Init();
    ProbeMech* mech = Charging();
    for (int tick = 0; tick < 90 && mech->GetState() == Mech::kStateRam; ++tick)
    {
        Tick(mech);
        PropManager::Update(kMechTick);
        PhysicsStep();
    }
    EXPECT_EQ(Mech::kStateKnockDownNoVuln, mech->GetState());
    EXPECT_NE(CBuilding::kStateStanding, house->GetState());
    EXPECT_LT(PosOf(mech).z, 5.0f) << "stopped at the wall";
    DestroyHumansAndFigure();
    house.reset();
    CGameObject::PurgeDeadObjects();
    PropManager::Shutdown();
    CInventoryManager::Instance()->Reset();
}

} // namespace

namespace {

// The alien hit while on foot: what it is dealt.
class HurtZeth : public CGameOidZeth
{
public:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3& at,
                     EInflictorType inflictor) override
    {
        mfAmount = amount;
        meAction = action;
        meType = type;
        meInflictor = inflictor;
        ++miHits;
    }
    float mfAmount = 0.0f;
    EDamageAction meAction = kDamageActionPlain;
    EDamageType meType = kDamageStandard;
    EInflictorType meInflictor = kInflictorPlayer1;
    int miHits = 0;
};

// The alien in the path takes "Ram Zeth Damage" as a melee blow; the ram
// succeeds at once and stops (completion 1).
TEST_F(MechMeleeTest, ARamIntoTheAlienHurtsItAndStops)
{
    mMech.mfRamZethDamage = 25.0f;
    HurtZeth zeth;
    ProbeMech* mech = Charging();
    sCalls.clear();
    Enter(mech, true, &zeth);
    EXPECT_EQ(1, zeth.miHits);
    EXPECT_FLOAT_EQ(25.0f, zeth.mfAmount);
    EXPECT_EQ(kDamageActionMelee, zeth.meAction);
    EXPECT_EQ(kDamageMelee, zeth.meType);
    EXPECT_EQ(kInflictorNone, zeth.meInflictor);
    EXPECT_EQ(Mech::kStateRamStop, mech->GetState());
    EXPECT_EQ((std::vector<std::string>{"GBL_ActionSuccess ram_attack", "GBL_ActionCompleted ram_attack 1"}), sCalls);
}

} // namespace
