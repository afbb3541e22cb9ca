// Ball lightning: which objects hold its arcs (AI actors over props, near AI
// over far AI, the mech's antenna while it charges), its death without a
// useful zap, its bounce, objects destroyed while listed, the ammunition each
// ball holds, and its block read from a stream and linked.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerZone.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CParamBlockWeaponBallLightning.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileBallLightning.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/CWeaponBallLightning.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// Real seconds of one step, about 33.3 ms. The game clock is separate: Tick adds whole
// milliseconds to it, 33 by default.
constexpr float kBallTick = 1.0f / 30.0f;

// An AI actor of no kind of its own.
class BallActor : public CGameOidAI
{};

// A fixed box of the collision world whose near face is at z = 39.
class BallWall : public CRigidBodyOwner
{
public:
    BallWall()
    {
        using namespace Qorv::PhysicsKit;
        // The box is given by half extents: centre z 40 less 1 puts the near face at 39.
        BodyDesc desc;
        desc.shape = Shape::CreateBox(Vec3{5.0f, 5.0f, 1.0f});
        desc.position = Vec3{0.0f, 0.0f, 40.0f};
        desc.motion = MotionKind::Fixed;
        desc.filterInfo = CalcFilterInfo(1, 0);
        mpBody = CGameRigidBody::Create(desc, this);
        // Gives back the reference that came with CreateBox. This has to follow Create, which
        // still reads the shape from the description.
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(mpBody);
    }
    ~BallWall()
    {
        // The body leaves the physics manager before its reference is dropped, so the manager is
        // never left holding a released body.
        PhysicsManager::RemoveEntity(mpBody);
        mpBody->Release();
    }
    // The owner type marks the wall as level geometry. The human in the bounce test differs from
    // it here, and is expected not to turn the ball.
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }

    CGameRigidBody* mpBody;
};

// The parameter blocks are members because placed objects and balls are given pointers to them, so
// they must stay alive until the objects are purged. Objects in mObjects are destroyed in
// TearDown. A test that destroys one itself must call Forget first.
class BallLightningTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        // From here the tests move the clock by adding to this value, so waits such as 500 ms or
        // 2000 ms do not depend on how fast the test runs.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 10000;
        PropManager::Init();
        CProjectileManager::Init();
        mArch.SetName("Ball");
        mArch.mfTargetSearchRadius = 6.0f;
        mArch.mfChangeTargetTime = 1.0f;
        mArch.mfMaxTurnRate = 1.0f;
        // Squared this is 9, so the antenna is dropped beyond 1.5 x 9 = 13.5. The antenna test
        // places it on both sides of these limits.
        mArch.mfZapRadius = 3.0f;
        mArch.mfSlowDistFromFirstTarget = 2.0f;
        mArch.mfFastTravelDistIfNoTarget = 0.0f; // zapping from the first tick
        // Seconds, while the clock counts milliseconds: the prop test reaches this limit with
        // steps of 1900 and 100.
        mArch.mfDeathDelayWhenZappingNoAI = 2.0f;
        mArch.mfMinHeight = 1.0f;
        mArch.mfMaxHeight = 2.0f;
        mArch.mfAvgFluctuationVelocity = 1.0f;
        // Equal minimum and maximum leave the zap height ratio no range to vary in.
        mArch.mfMinZapHeightRatio = 0.5f;
        mArch.mfMaxZapHeightRatio = 0.5f;
        mArch.mfAvgZapFluctuationVelocity = 1.0f;
        mFX.SetName("BallFX");
        mFX.mfCollisionRadius = 0.3f;
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        // Placed objects do not move by themselves. The zone test switches this to keyframed, and
        // must do so before it places anything.
        mBox.muMotionType = CPhysicsParams::kMotionFixed;
        mPropBlock.mfTorsoHeight = 1.0f;
        mPropBlock.mfMaxHealth = 100.0f;
        mPropBlock.mCollisionExtents = Vector3(0.5f, 1.0f, 0.5f);
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mPropBlock.mpPhysicsParams = &mBox;
    }
    void TearDown() override
    {
        // Cleared first so that the shared manager does not keep pointing at a mech destroyed a
        // few lines below.
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        CProjectileManager::Shutdown();
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        // Destroyed objects are purged while PropManager is still up and while the blocks they
        // point at still exist.
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        CEffect::PurgeFireAndForgets();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Places a prop or AI actor and hands it to TearDown. The block and position are set before
    // Init, where zero means success. All kinds share one block, so each starts with 100 health,
    // the figure the damage check counts from.
    template <class T>
    T* Place(T* prop, const Vector3& at)
    {
        prop->SetPropParameterBlock(&mPropBlock);
        prop->InitializePosition(at, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mObjects.push_back(prop);
        return prop;
    }
    // A ball at the origin flying along +z, not enabled; the test's end frees it.
    CProjectileBallLightning* Ball(uint32_t arcs, const Vector3& at = Vector3(0.0f, 0.0f, 0.0f))
    {
        // The archetype's factory returns a general type, and the cast relies on mArch being the
        // ball archetype.
        auto* ball = static_cast<CProjectileBallLightning*>(mArch.MakeObject());
        EXPECT_NE(nullptr, ball);
        ball->Initialize(at, Vector3(0.0f, 0.0f, 1.0f), 1000.0f, 5.0f, nullptr, &mFX);
        // The 30 is the damage per second and the 20 the dash speed, which the tests read back as
        // lost health and as velocity. The arc count limits how many objects can be zapped at
        // once.
        ball->SetParams(arcs, 30.0f, nullptr, 5.0f, 20.0f);
        CGameObject::ManageObject(ball);
        mObjects.push_back(ball);
        return ball;
    }
    // Moves the clock, then updates the ball and expects it to live. The step passed to Update
    // stays 1/30 s whatever ms is: a tick of 500 passes the switch interval but deals only one
    // step of damage. A tick that should end the ball must call Update directly. The clock is
    // shared, so ticking one ball also ages the others.
    static void Tick(CProjectileBallLightning* ball, uint32_t ms = 33)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += ms;
        EXPECT_TRUE(ball->Update(kBallTick));
    }
    // Takes an object off the teardown list so it is not destroyed twice. The object must be in
    // the list, as erasing the end iterator is undefined.
    void Forget(CGameObject* object) { mObjects.erase(std::find(mObjects.begin(), mObjects.end(), object)); }

    CProjectileBallLightningArch mArch;
    CParamBlockProjectileFX mFX;
    CPhysicsParams mBox;
    CParamBlockProp mPropBlock;
    std::vector<CGameObject*> mObjects;
};

// The nearest waiting AI actor takes the arc of the farthest zapped one only
// when that one is more than 1.5 times as far (squared); the check runs every
// 500 ms. Each arc hurts its target by dt x the damage per second.
TEST_F(BallLightningTest, ANearAIActorTakesTheArcOfOneBeyondOneAndAHalfTimesItsSquaredDistance)
{
    struct SCase
    {
        float zappedSquared;
        bool replaces;
    };
    // The waiting actor is at squared distance 10, so the limit is 15: 16 is beyond it and
    // switches, 15 is not and stays. Objects of the first round remain in the world, but the lists
    // are filled by hand, so the second ball does not meet them.
    for (const SCase c : {SCase{16.0f, true}, SCase{15.0f, false}})
    {
        // A rounded square root of 15 could square to slightly more than 15 and cause a switch.
        // The next float towards zero keeps the distance from passing the limit.
        CProjectileBallLightning* ball = Ball(1);
        // Not above the squared distance in float arithmetic.
        const float x = std::nextafter(std::sqrt(c.zappedSquared), 0.0f);
        auto* zapped = Place(new BallActor(), Vector3(x, 0.0f, 0.0f));
        // EnterZap only lists the actor. The arc is handed out in the following update, so a tick
        // is needed before IsZapped can hold.
        ball->EnterZap(zapped);
        Tick(ball);
        ASSERT_TRUE(ball->IsZapped(zapped));
        EXPECT_TRUE(ball->IsZappingUseful());
        // One step costs 30 x 1/30 = 1, leaving 99.
        EXPECT_NEAR(100.0f - kBallTick * 30.0f, zapped->GetHealth(), 1e-3f);

        auto* waiting = Place(new BallActor(), Vector3(0.0f, 1.0f, 3.0f)); // 10 exactly
        ball->EnterZap(waiting);
        Tick(ball, 100);
        EXPECT_TRUE(ball->IsWaiting(waiting)) << "no switch before 500 ms";
        // With the 100 ms before it this takes the clock past the 500 ms interval, so the
        // distances are compared now.
        Tick(ball, 500);
        EXPECT_EQ(c.replaces, ball->IsZapped(waiting)) << c.zappedSquared;
        EXPECT_EQ(c.replaces, ball->IsWaiting(zapped)) << "the old target waits again";
        // The switch exchanges the two targets, so the single arc is in use in both cases.
        EXPECT_EQ(1u, ball->GetZapCount());
    }
}

// A zapped plain prop gives its arc to an AI actor whatever the distances;
// props never hold off the ball's death: zapping only props for the death
// delay kills it with the invalid-target death.
TEST_F(BallLightningTest, PropsGiveWayToAIActorsAndDoNotKeepTheBallAlive)
{
    CProjectileBallLightning* ball = Ball(1);
    auto* crate = Place(new CGameOidProp(), Vector3(0.5f, 0.0f, 0.0f));
    ball->EnterZap(crate);
    Tick(ball);
    ASSERT_TRUE(ball->IsZapped(crate));
    EXPECT_FALSE(ball->IsZappingUseful());
    auto* actor = Place(new BallActor(), Vector3(0.0f, 0.0f, 2.9f));
    // The actor stands inside the zap radius but is not listed yet. This ball is not enabled, so
    // only EnterZap and ExitZap change its zap lists here.
    Tick(ball, 500);
    ball->EnterZap(actor);
    ball->ExitZap(actor);
    EXPECT_FALSE(ball->IsWaiting(actor)) << "a leaving actor leaves its list";

    CProjectileBallLightning* lonely = Ball(2);
    auto* barrel = Place(new CGameOidProp(), Vector3(1.0f, 0.0f, 0.0f));
    lonely->EnterZap(barrel);
    Tick(lonely);
    ASSERT_TRUE(lonely->IsZapped(barrel));
    // 1900 ms after the first zap is still inside the delay of 2000 ms, and the further 100 ms
    // reach it. Update is called directly because Tick would fail on the false result expected at
    // the end.
    CGameTimer::suGameTimerLowerOrderMilliseconds += 1900;
    EXPECT_TRUE(lonely->Update(kBallTick));
    CGameTimer::suGameTimerLowerOrderMilliseconds += 100;
    EXPECT_FALSE(lonely->Update(kBallTick)) << "two seconds without an AI actor";
    EXPECT_EQ(CSimpleProjectile::kDeathInvalidTarget, lonely->GetDeath());

    ball->EnterZap(actor);
    // The clock also ran while the other ball was ticked: 33 + 1900 + 100 + 500 = 2533 ms since
    // this ball's last tick, more than the death delay. Tick still expects it to live, now that an
    // actor is listed.
    Tick(ball, 500);
    // Squared distances are 0.25 for the crate and about 8.41 for the actor, so the rule between
    // AI actors would have kept the crate.
    EXPECT_TRUE(ball->IsZapped(actor)) << "the prop gives its arc at once, though it is nearer";
    EXPECT_TRUE(ball->IsWaiting(crate));
}

// With room for one arc the antenna, once zapped, is never given up for an AI
// actor; it is taken inside "Zap Radius" and dropped only beyond sqrt(1.5) x
// the radius or once the mech is charged.
TEST_F(BallLightningTest, TheAntennaKeepsItsArcUntilBeyondTheDropDistance)
{
    auto* gorbo = new CGameOidGorbo();
    CGameObject::ManageObject(gorbo);
    mObjects.push_back(gorbo);
    gorbo->GetFlags().mbDischarged = true; // its antenna is worth zapping
    // The antenna is never passed to EnterZap. The ball is left to find it through the shared
    // manager's mech, so both this link and SetAntenna are needed.
    CSharedAvatarManager::Instance()->SetGorbo(gorbo);
    ASSERT_EQ(gorbo, CSharedAvatarManager::Instance()->GetGorbo());
    CParamBlockGQAntenna antennaBlock;
    antennaBlock.mfMaxHealth = 100.0f;
    antennaBlock.mpPhysicsParams = &mBox;
    auto* antenna = new CGameOidGQAntenna();
    // Set up by hand since Place would give it the plain prop block instead of an antenna block.
    antenna->SetPropParameterBlock(&antennaBlock);
    antenna->InitializePosition(Vector3(0.0f, 0.0f, 3.5f), Qorv::Quat());
    ASSERT_EQ(0u, antenna->Init());
    mObjects.push_back(antenna);
    gorbo->SetAntenna(antenna);

    CProjectileBallLightning* ball = Ball(1);
    Tick(ball);
    EXPECT_EQ(0u, ball->GetZapCount()) << "3.5 is outside the 3 m radius";
    antenna->InitializePosition(Vector3(0.0f, 0.0f, 2.5f), Qorv::Quat());
    Tick(ball);
    ASSERT_TRUE(ball->IsZapped(antenna));
    EXPECT_TRUE(ball->IsZappingUseful());

    // At squared distance 0.25 against the antenna's 6.25, this actor would win the arc easily if
    // the antenna were weighed like an AI actor.
    auto* actor = Place(new BallActor(), Vector3(0.0f, 0.0f, 0.5f));
    ball->EnterZap(actor);
    // Each tick passes the 500 ms interval, so the ball gets three chances to switch and must
    // refuse them all.
    for (int i = 0; i < 3; ++i)
        Tick(ball, 500);
    EXPECT_TRUE(ball->IsZapped(antenna)) << "the antenna is the only arc";
    EXPECT_TRUE(ball->IsWaiting(actor));

    // About 3.66 m, outside the 3 m at which the antenna is taken but inside the drop distance.
    // The gap between the limits lets a zapped antenna keep its arc just past the radius.
    antenna->InitializePosition(Vector3(0.0f, 0.0f, std::sqrt(13.4f)), Qorv::Quat());
    Tick(ball);
    EXPECT_TRUE(ball->IsZapped(antenna)) << "13.4 < 1.5 x 9";
    // Just above 13.5, so this update drops the antenna.
    antenna->InitializePosition(Vector3(0.0f, 0.0f, std::sqrt(13.6f)), Qorv::Quat());
    Tick(ball);
    EXPECT_FALSE(ball->IsZapped(antenna));
    // The arc is checked after one more update, which leaves the ball a tick to pass it on after
    // the drop.
    Tick(ball);
    EXPECT_TRUE(ball->IsZapped(actor)) << "the freed arc goes to the waiting actor";
    // Unlinks the antenna before TearDown destroys the mech and the antenna one after the other.
    gorbo->SetAntenna(nullptr);
}

// An object destroyed while listed or zapped leaves every list of every ball
// at once; the next tick touches nothing of it.
TEST_F(BallLightningTest, AnObjectDestroyedWhileListedLeavesEveryList)
{
    CProjectileBallLightning* first = Ball(1);
    CProjectileBallLightning* second = Ball(1);
    auto* actor = Place(new BallActor(), Vector3(1.0f, 0.0f, 0.0f));
    auto* crate = Place(new CGameOidProp(), Vector3(0.0f, 0.0f, 1.0f));
    auto* human = Place(new CGameOidAIHuman(), Vector3(0.0f, 0.0f, 4.0f));
    // With one arc and three listed objects, each ball has one zapped target and two waiting ones,
    // so the destruction below reaches both kinds of list. The human is also entered as a homing
    // candidate, which is a separate list.
    for (CProjectileBallLightning* ball : {first, second})
    {
        ball->EnterZap(actor);
        ball->EnterZap(crate);
        ball->EnterValidTarget(human);
        ball->EnterZap(human);
        Tick(ball);
    }
    EXPECT_EQ(1u, first->GetCandidateCount());
    EXPECT_EQ(human, first->GetHomingTarget());
    for (CGameObject* object :
         {static_cast<CGameObject*>(actor), static_cast<CGameObject*>(crate), static_cast<CGameObject*>(human)})
    {
        // Must come before DestroyObject, or TearDown would destroy the same object again.
        Forget(object);
        CGameObject::DestroyObject(object);
    }
    CGameObject::PurgeDeadObjects();
    for (CProjectileBallLightning* ball : {first, second})
    {
        EXPECT_EQ(0u, ball->GetZapCount());
        EXPECT_EQ(0u, ball->GetWaitingAICount());
        EXPECT_EQ(0u, ball->GetWaitingPropCount());
        EXPECT_EQ(0u, ball->GetCandidateCount());
        EXPECT_EQ(nullptr, ball->GetHomingTarget());
        EXPECT_FALSE(ball->IsZappingUseful());
        // The whole test moves the clock by four ticks of 33 ms, far below the death delay, so the
        // balls are expected to live on with empty lists.
        Tick(ball);
    }
}

// A wall met head-on sends the ball straight back, a step back from where it
// touched; an AI human does not bounce it.
TEST_F(BallLightningTest, AWallHeadOnSendsTheBallStraightBackAndAHumanDoesNot)
{
    BallWall wall;
    CProjectileBallLightning* ball = Ball(1, Vector3(0.0f, 0.0f, 37.0f));
    Vector3 v;
    ball->GetVel(v);
    ASSERT_NEAR(20.0f, v.z, 1e-4f) << "a ball without target dashes";
    SBodyEnterData data{wall.mpBody, nullptr, 0xFFFFFFFFu};
    // The touch is reported by hand, as no physics step runs in this test. UpdateCollidedObject
    // must follow it before the velocity is read.
    ball->OnBodyEnter(&data);
    ball->UpdateCollidedObject();
    ball->GetVel(v);
    EXPECT_NEAR(0.0f, v.x, 1e-3f);
    EXPECT_NEAR(-20.0f, v.z, 1e-3f);
    // The step back is one thirtieth of a second at speed 20, about 0.667, which puts the ball
    // near z = 36.333.
    EXPECT_NEAR(37.0f - 20.0f * 0.0333333f, ball->GetPosition().z, 1e-3f);

    auto* human = Place(new CGameOidAIHuman(), Vector3(0.0f, 0.0f, 30.0f));
    SBodyEnterData touch{human->GetPhysicsBody()->GetRigidBody(), nullptr, 0xFFFFFFFFu};
    ball->OnBodyEnter(&touch);
    ball->UpdateCollidedObject();
    ball->GetVel(v);
    // The ball was already flying at -20 after the wall, so a bounce would show as a changed sign.
    EXPECT_NEAR(-20.0f, v.z, 1e-3f) << "no bounce off a human";
}

// Adds a weapon whose block uses the same archetype and effects as the other tests. Its balls come
// from the projectile manager and are not in mObjects.
class BallLightningWeaponTest : public BallLightningTest
{
protected:
    void SetUp() override
    {
        BallLightningTest::SetUp();
        mBlock.miMaxAmmo = 3;
        mBlock.maFireRows[0].mpProjectileArchetype = &mArch;
        mBlock.maFireRows[0].mpProjectileEffectsParams = &mFX;
        // No delay between shots, so one press and one update are enough to fire.
        mBlock.maFireRows[0].mfFireDelay = 0.0f;
        mBlock.mfMaxSpeed = 12.0f;
        mBlock.maiNumArcs[0] = 4;
        mBlock.mafZapDamagePerSecond[0] = 7.0f;
        ASSERT_TRUE(mWeapon.Initialize(nullptr, &mBlock, false));
    }
    void TearDown() override
    {
        // Purges while the projectile manager is still running, because the base TearDown shuts it
        // down before its own purge.
        CGameObject::PurgeDeadObjects();
        BallLightningTest::TearDown();
    }
    // Fires one ball through the trigger and returns the last one in the manager's list. The count
    // must rise by exactly one, which ties that last entry to this shot. The ball is not added to
    // mObjects, so the caller destroys it.
    CProjectileBallLightning* FireOne()
    {
        const int before = CProjectileManager::Instance()->GetCount();
        mWeapon.TriggerPress();
        mWeapon.Update(kBallTick, nullptr);
        mWeapon.TriggerRelease();
        CGameObject::PurgeDeadObjects();
        EXPECT_EQ(before + 1, CProjectileManager::Instance()->GetCount());
        return static_cast<CProjectileBallLightning*>(
            CProjectileManager::Instance()->GetProjectile(CProjectileManager::Instance()->GetCount() - 1));
    }

    CParamBlockWeaponBallLightning mBlock;
    CWeaponBallLightning mWeapon;
};

// Each ball holds one unit until it is destroyed; a ball destroyed while the
// weapon is full leaves the count at the maximum.
TEST_F(BallLightningWeaponTest, EachBallGivesItsUnitBackOnceAndNeverPastTheMaximum)
{
    EXPECT_TRUE(mWeapon.IsAmmoUsingWeapon());
    EXPECT_FLOAT_EQ(12.0f, mWeapon.GetProjectileSpeed());
    CProjectileBallLightning* ball = FireOne();
    ASSERT_NE(nullptr, ball);
    EXPECT_EQ(4u, ball->GetArcCapacity());
    EXPECT_FLOAT_EQ(7.0f, ball->GetZapDamagePerSecond());
    EXPECT_EQ(2u, mWeapon.GetAmmoCount());
    EXPECT_EQ(1u, mWeapon.GetLiveBallCount());
    CGameObject::DestroyObject(ball);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(3u, mWeapon.GetAmmoCount());

    ball = FireOne();
    // One ball is live, so the count is 2. Adding 5 would make 7, but it stops at the maximum of
    // 3.
    mWeapon.GiveAmmo(5);
    ASSERT_EQ(3u, mWeapon.GetAmmoCount());
    CGameObject::DestroyObject(ball);
    CGameObject::PurgeDeadObjects();
    // The destroyed ball's unit would make 4. It is discarded, yet the ball still leaves the live
    // count.
    EXPECT_EQ(3u, mWeapon.GetAmmoCount()) << "full stays full";
    EXPECT_EQ(0u, mWeapon.GetLiveBallCount());

    // No target at all counts as valid, while a plain prop does not and an AI actor does.
    EXPECT_TRUE(mWeapon.IsGameOidValidTarget(nullptr));
    auto* crate = Place(new CGameOidProp(), Vector3(5.0f, 0.0f, 0.0f));
    auto* actor = Place(new BallActor(), Vector3(6.0f, 0.0f, 0.0f));
    EXPECT_FALSE(mWeapon.IsGameOidValidTarget(crate));
    EXPECT_TRUE(mWeapon.IsGameOidValidTarget(actor));
}

class BallLightningBlockTest : public QorvTest::ObjectRecordTest
{};

TEST_F(BallLightningBlockTest, ReadsItsLevelsAndLinksOnlyWithABallArchetype)
{
    constexpr uint64_t kBallId = 0x860000010ull;
    Qorv::Tools::SObjectRecord arch{kBallId, "CProjectileBallLightningArch", "BallArch", {}};
    // The archetype is read first, so the object behind the reference exists when the blocks are
    // linked.
    ASSERT_TRUE(QorvTest::ReadObjectRecord(arch));
    const uint64_t ids[] = {0x860000011ull, 0x860000012ull};
    for (uint64_t id : ids)
    {
        Qorv::Tools::PropertyListBuilder own;
        own.Float("Max Speed", 14.0f);
        // Only the first block names the archetype. The two are otherwise alike, so a different
        // result after linking comes from this reference.
        if (id == ids[0])
            own.Instance("Projectile Archetype Ref", kBallId);
        // The level names are offset from the table: the base value is read back at index 0 and
        // "Level 2" at index 2, leaving index 1 unset.
        own.Int("Base Num of Lightning Arcs", 2).Int("Level 2 Num of Lightning Arcs", 5);
        own.Float("Base Zap Damage Per Second", 3.0f).Float("Level 3 Zap Damage Per Second", 9.0f);
        Qorv::Tools::SObjectRecord record{id, "CParamBlockWeaponBallLightning", "BallParams", {}};
        // Properties are grouped by the class that declares them, so the ammunition goes in the
        // base weapon's list and the rest in the block's own.
        record.List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 4));
        record.List("CParamBlockWeaponBallLightning", own);
        auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponBallLightning>(record);
        ASSERT_NE(nullptr, block);
        EXPECT_FLOAT_EQ(14.0f, block->mfMaxSpeed);
        EXPECT_EQ(2u, block->GetNumArcs(0));
        EXPECT_EQ(1u, block->GetNumArcs(1)) << "left at its default";
        EXPECT_EQ(5u, block->GetNumArcs(2));
        EXPECT_FLOAT_EQ(3.0f, block->GetZapDamagePerSecond(0));
        EXPECT_FLOAT_EQ(9.0f, block->GetZapDamagePerSecond(7)) << "past the table: the last level";
    }
    // Capture has to begin before linking, since the error is logged there.
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_NE(nullptr, Qorv::UidRegistry::Lookup(ids[0]));
    // The block without an archetype can no longer be found by its id after linking, while the
    // first one stays registered.
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(ids[1]));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    // Exactly one message for two blocks: the one with an archetype must not log it.
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), "Weapons: a ball lightning block has no ball archetype"));
}

} // namespace

namespace {

// Through the physics step: the zones' enter events fill the lists.
TEST_F(BallLightningTest, TheZonesListWhatTheStepFindsAroundTheBall)
{
    // Set before Place, so that the crate and the human are initialised with keyframed bodies.
    mBox.muMotionType = CPhysicsParams::kMotionKeyframed;
    auto* crate = Place(new CGameOidProp(), Vector3(1.0f, 0.0f, 0.0f));
    auto* human = Place(new CGameOidAIHuman(), Vector3(0.0f, 0.0f, 5.0f));
    CProjectileBallLightning* ball = Ball(1);
    // The other ball tests leave the ball disabled and fill its lists by hand. Here it is enabled
    // so its zones take part in the physics step.
    ball->Enable();
    for (int i = 0; i < 3; ++i)
    {
        // The step runs before the ball's update, so its enter events are already in the lists
        // when arcs and target are chosen.
        PhysicsManager::Poll(kBallTick);
        Tick(ball);
    }
    EXPECT_LT(0u, ball->GetZapZone()->GetOccupantCount());
    EXPECT_TRUE(ball->IsZapped(crate) || ball->IsWaiting(crate));
    // The human at 5 m is inside the search radius of 6 but outside the zap radius of 3. The crate
    // is nearer but is no homing candidate, so the count is 1.
    EXPECT_EQ(1u, ball->GetCandidateCount());
    EXPECT_EQ(human, ball->GetHomingTarget());
    Forget(ball);
    CGameObject::DestroyObject(ball);
    CGameObject::PurgeDeadObjects();
}

} // namespace
