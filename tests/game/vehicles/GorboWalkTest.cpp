// The mech walking and parked: the speed a stick input asks for with its
// hysteresis, the legs' turn input, the scripted input of a mech that does
// not answer the controller, the jump's landing and crush, a prop under the
// mech that dies on touch, the growing parked spheres, the zone lists,
// pickups held while the club/eat timer runs, and what a disabled mech does
// with what it carries.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "engine/input/Controls.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/visual/CRenderWorld.h"
#include "game/pickups/CPickupObject.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CInventoryManager.h"
#include "game/state/QexPhysics.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "platform/PlatformInput.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/player/ButtonARemote.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

namespace WalkInput = Qorv::PlatformInput;
namespace WalkKit = Qorv::PhysicsKit;

using Qorv::Vector3;

constexpr int kGorboTestChestBone = 11;
// A bone index the test figure is expected to lack, so that the parked sphere tied to it finds no
// frame to follow.
constexpr int kGorboTestMissingBone = 99;

// A mech over a test figure, with the walking rows the tests use.
class TestMech : public CGameOidGorbo
{
public:
    using CGameOidGorbo::_desiredFacing;
    using CGameOidGorbo::_onDisable;
    using CGameOidGorbo::mGroundState;
    using CGameOidGorbo::mpAnimOb;
    // Collision sphere and ground phantom as the player's activation makes
    // them, driven by the player.
    void Ready(CPlayer* player)
    {
        // The sizes come from the parameter block, so a test must set the radius and the torso
        // height there before it calls Ready; later changes do not resize what is made here.
        const CParamBlockGorbo& pb = *GetParams();
        InitWalkerPhysics(nullptr, 8, pb.mfCollideRadius, pb.mfTorsoHeight);
        mISect.Enable(mPosition, pb.mfTorsoHeight, pb.mfCollideRadius, kISectLayer, GetISectCollisionGroup(), this,
                      ISECT_CATEGORY_0, true);
        mpRaycastPhantom.reset(ISect::CreateGroundFindPhantom(mPosition, pb.mfTorsoHeight, kGroundPhantomLayer,
                                                              GetISectCollisionGroup()));
        // The phantom has to exist before it can be added, so this follows the reset above.
        AddRaycastPhantom();
        mpPlayer = player;
    }
    void Unready()
    {
        // Ready undone in reverse for the phantom: it leaves the world while the pointer still
        // holds it, and is deleted after that.
        RemoveRaycastPhantom();
        mpRaycastPhantom.reset();
        mISect.Disable();
        DisablePhysicsBody();
        // The player belongs to the test, not to the mech, so the pointer is dropped before the
        // player goes.
        mpPlayer = nullptr;
    }
    const Vector3& Position() const { return mPosition; }
    // Sets the pointer without any of the physics that Ready makes, for tests that need the player
    // just as the one who is blamed. A test with a local player must set null again before it
    // returns, as the mech outlives it.
    void SetPlayer(CPlayer* player) { mpPlayer = player; }
};

// A prop whose crushable flag the test sets.
class TestProp : public CGameOidProp
{
public:
    explicit TestProp(const CParamBlockProp* block, uint32_t tag = kTagProp)
    {
        // The block is kept by pointer and must outlive the prop. The fixture's two blocks do: its
        // TearDown clears the props while the blocks are still members.
        mpParamBlock = block;
        SetGameOidType(tag);
    }
    void SetPosition(const Vector3& pos) { mPosition = pos; }
    bool IsDeadNow() const { return (muFlags & kFlagDead) != 0; }
    void Die(EInflictorType inflictor) override
    {
        // Noted before the base class runs, so the test can ask who killed the prop as well as
        // whether it died.
        meKilledBy = inflictor;
        CGameOidProp::Die(inflictor);
    }
    EInflictorType meKilledBy = kInflictorNone;
};

// Sets up one mech with round numbers for its rates, a figure to animate and a render world of its
// own, and records the call trace. The mech has no collision body and no player here, so tests
// write its ground state by hand and call its methods directly; the driven fixture further down
// adds the physics.
class GorboWalkTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // Kept so that TearDown can put it back; the global must not be left on the world deleted
        // there.
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        // Walk and run rates differ by a factor of two, so a speed of 4 or 8 tells which one was
        // chosen.
        mParams.mfWalkRate = 4.0f;
        mParams.mfRunRate = 8.0f;
        // With gravity 20 this gives a hop of 8 * 8 / (2 * 20) = 1.6 units that takes 2 * 8 / 20 =
        // 0.8 s, the numbers the driven hop test checks.
        mParams.mfJumpSpeed = 8.0f;
        mParams.mfGravity = 20.0f;
        mParams.mfTorsoHeight = 3.0f;
        // A fall that peaks at 6 or more lands big, one below it small, unless a jump was asked
        // for.
        mParams.mfHopEffectVelThreshold = 6.0f;
        // A row is a bone, a full radius and an offset. Bone -1 stands for the mech's own frame:
        // with the mech at (10, 0, 0) this sphere's centre is (10, 1, 0).
        mParams.maParkedSpheres[0] = {-1, 1.0f, Vector3(0.0f, 1.0f, 0.0f)};
        mParams.maParkedSpheres[1] = {kGorboTestChestBone, 2.5f, Vector3(0.0f, 0.0f, 0.0f)};
        mParams.maParkedSpheres[2] = {kGorboTestMissingBone, 0.5f, Vector3(0.0f, 0.0f, 0.0f)};
        // The two blocks differ in this one flag, set here and cleared below, so a prop's fate can
        // be put down to it.
        mCrushable.muFlagsA |= CParamBlockProp::kCrushableByBigGorbo;
        mPlain.muFlagsA &= ~CParamBlockProp::kCrushableByBigGorbo;
        mpFigureArchetype = QorvTest::MakeTestAnimArchetype(mModel.Get(), mAnims, {"jump", "idle", "walk", "run"});
        mMech.SetParams(&mParams);
        mMech.mpAnimOb = static_cast<CAnimObject*>(mpFigureArchetype->MakeVisual());
        // Turned on last, so that the steps of the set-up above are not recorded among those a
        // test counts.
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        // Done while the figure still exists, since parked spheres follow its bones. A test may
        // have left them active.
        mMech._parkedCollisionDeactivate();
        if (mMech.mpAnimOb)
            CVisual::DestroyObject(mMech.mpAnimOb);
        // The mech is a member and is destroyed after TearDown, so it must not keep a pointer to
        // the destroyed figure.
        mMech.mpAnimOb = nullptr;
        // Deleted here rather than destroyed, the props would not tell the
        // mech they are gone: tell it, as their destruction does.
        for (const auto& prop : mProps)
            mMech.OnGameObjectDestroyed(prop.get());
        // The mech may still list or carry these props, so they are deleted after the loop above
        // has told it.
        mProps.clear();
        // The figure was made from this archetype, so the archetype goes after it, and the render
        // world after both.
        mpFigureArchetype.reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        GameWorldTest::TearDown();
    }
    TestProp& MakeProp(const CParamBlockProp* block, uint32_t tag = CGameOid::kTagProp)
    {
        // The vector owns the props through pointers, so a reference returned earlier stays good
        // when a later prop makes the vector grow.
        mProps.emplace_back(new TestProp(block, tag));
        return *mProps.back();
    }
    static int Traced(const char* step)
    {
        // Counts over the whole recorded trace, so a test that lands three times expects 3, not 1
        // for its last landing.
        int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::string(Qorv::CallTrace::Step(i)) == step ? 1 : 0;
        return count;
    }
    static int LastArg(const char* step, unsigned int which)
    {
        // The loop does not stop at a match, so the latest call wins. A step that was not recorded
        // gives kNoArg, which fails a comparison with a real argument.
        int arg = Qorv::CallTrace::kNoArg;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == step)
                arg = Qorv::CallTrace::Arg(i, which);
        return arg;
    }
    // Airborne at the height with the fall speed, then on the ground.
    void Land(float fallSpeed)
    {
        // The first call sees the mech in the air and lets it note the fall speed. The second sees
        // it on the ground with a fall speed of 0, so the landing must be judged by the remembered
        // peak. With the first call left out there would be no fall to land from.
        mMech.mGroundState.mfHeightAboveGround = 2.0f;
        mMech.mGroundState.mfFallSpeed = fallSpeed;
        mMech.ManageJump(1.0f / 30.0f, nullptr);
        mMech.mGroundState.mfHeightAboveGround = 0.0f;
        mMech.mGroundState.mfFallSpeed = 0.0f;
        mMech.ManageJump(1.0f / 30.0f, nullptr);
    }

    QorvTest::TestModel mModel;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<CAnimObjectArchetype> mpFigureArchetype;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    CParamBlockGorbo mParams;
    CParamBlockProp mPlain;
    CParamBlockProp mCrushable;
    TestMech mMech;
    std::vector<std::unique_ptr<TestProp>> mProps;
};

} // namespace

TEST_F(GorboWalkTest, TheStickAsksForAWalkOrARunWithHysteresisWhileRunning)
{
    // The same stick value can give two speeds. At 0.75 a mech at rest walks and a running one
    // keeps running; at 0.25 a mech at rest stays put and a running one drops to a walk. From rest
    // a run needs more than 0.8, as 0.8 itself still walks. The gap stops the speed from
    // flickering when the stick hovers near a limit.
    const struct
    {
        float input;
        bool running;
        float speed;
    } cases[] = {{0.75f, false, 4.0f}, {0.75f, true, 8.0f}, {0.81f, false, 8.0f}, {0.8f, false, 4.0f},
                 {0.25f, false, 0.0f}, {0.25f, true, 4.0f}, {0.2f, true, 0.0f},   {0.31f, false, 4.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.speed, CGameOidGorbo::TargetSpeed(mParams, c.input, c.running))
            << "input " << c.input << (c.running ? " running" : " from rest");
}

TEST_F(GorboWalkTest, TheTurnInputIsTheWrappedErrorInHalfTurnsTimesFive)
{
    // The error is heading minus angle, counted in half turns, wrapped and multiplied by five. For
    // 0 and -pi/5 it is a fifth of a half turn, so 1. For 3 and -3 it is 6 radians, or 1.91 half
    // turns, which wraps to -0.09 and gives -0.45: the short way round.
    const struct
    {
        float heading;
        float angle;
        float turn;
    } cases[] = {{0.0f, -Qorv::kPi, 5.0f},
                 {0.0f, Qorv::kPi, 5.0f}, // half a turn either way: +5
                 {0.0f, -Qorv::kPi / 5.0f, 1.0f},
                 {0.0f, Qorv::kPi / 5.0f, -1.0f},
                 {3.0f, -3.0f, 5.0f * (6.0f / Qorv::kPi - 2.0f)},
                 {1.0f, 1.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.turn, CGameOidGorbo::TurnInput(c.heading, c.angle), 1e-4f)
            << "heading " << c.heading << ", angle " << c.angle;
}

TEST_F(GorboWalkTest, AMechThatDoesNotAnswerTheControllerWalksOnBesideItsHeading)
{
    // The active mech is a global that other tests share, so it is put back at the end. The checks
    // between are EXPECTs, which do not leave the function early.
    CGameOidGorbo* saved = gActiveGorboController;
    TestMech other;
    gActiveGorboController = &other;
    mMech.SetHeadingYaw(0.5f);
    float speed = 0.0f;
    float angle = 0.0f;
    mMech.GetDesiredSpeedAndAngle(speed, angle);
    // Here the speed is a stick amount, with 1 as full stick, not units a second; the walk and run
    // rates are applied to it later.
    EXPECT_EQ(1.0f, speed);
    EXPECT_FLOAT_EQ(0.5f + Qorv::kPi / 8.0f, angle);
    gActiveGorboController = &mMech;
    mMech.GetDesiredSpeedAndAngle(speed, angle);
    EXPECT_EQ(0.0f, speed) << "no player: no stick";
    gActiveGorboController = saved;
}

TEST_F(GorboWalkTest, AJumpLandsBigAFallBelowTheThresholdLandsSmallAndTheHopTimerRuns)
{
    // The jump flag is what makes this landing big: its fall speed of 2 is well below the
    // threshold of 6.
    mMech.GetFlags().mbJumpRequested = true;
    Land(2.0f);
    EXPECT_EQ(1, mMech.GetLastHopLanding()) << "a jump always lands big";
    EXPECT_FALSE(mMech.GetFlags().mbJumpRequested);
    EXPECT_FALSE(mMech.GetFlags().mbJumpAnimPlaying);
    EXPECT_EQ(500u, mMech.GetHopLandingTimer().muDuration);
    EXPECT_FALSE(mMech.GetHopLandingTimer().HasRunOut());

    // No jump is asked for now, so the peak speed alone decides: 5 is under 6 and lands small.
    Land(5.0f);
    EXPECT_EQ(0, mMech.GetLastHopLanding()) << "a ledge below the threshold";
    Land(6.0f);
    EXPECT_EQ(1, mMech.GetLastHopLanding()) << "at the threshold";
    // The peak has to be cleared by a landing; a 6 left over would make the next small drop land
    // big.
    EXPECT_EQ(0.0f, mMech.GetPeakFallSpeed());
    EXPECT_EQ(3, Traced("CGameOidGorbo::_triggerHopLanding"));
}

TEST_F(GorboWalkTest, AFallingMechCrushesOnlyACrushablePropHitBelowItsSphereCentre)
{
    TestProp& plain = MakeProp(&mPlain);
    TestProp& can = MakeProp(&mCrushable);
    // High enough that the check for a prop about to be landed on stays out of it: three ticks at
    // speed 3 cover 0.3, and the height is 2. What is tested is the body passed in as the contact.
    mMech.mGroundState.mfHeightAboveGround = 2.0f;
    mMech.mGroundState.mfFallSpeed = 3.0f;
    mMech.ManageJump(1.0f / 30.0f, &plain);
    EXPECT_FALSE(plain.IsDeadNow()) << "not crushable";
    mMech.ManageJump(1.0f / 30.0f, &can);
    EXPECT_TRUE(can.IsDeadNow()) << "the last contact (the origin) lies below the centre";

    TestProp& high = MakeProp(&mCrushable);
    // Nothing has set a contact point, so it is still the origin. With the mech at y = -10, even
    // the torso height of 3 brings the centre no higher than -7, which is below the contact at 0.
    mMech.SetPosition(Vector3(0.0f, -10.0f, 0.0f)); // the contact now lies above the centre
    mMech.ManageJump(1.0f / 30.0f, &high);
    EXPECT_FALSE(high.IsDeadNow());
}

// The ground under a falling mech: a crushable prop there dies, with the
// mech's player as the inflictor, once the mech is within three ticks' fall
// of it, and a crushable prop it lands on dies the same way.
TEST_F(GorboWalkTest, AFallingMechCrushesACrushablePropItIsAboutToLandOnInItsPlayersName)
{
    // Players count from 0, so player 1 is the one the inflictor names as kInflictorPlayer2.
    QorvTest::DrivingPlayer player(1, CPlayer::kAvatarModeGorbo);
    mMech.SetPlayer(&player);
    // Makes a body that serves just to lead from the ground state to its owner; it is not added to
    // the physics world. The shape's creation reference is dropped once the body is made, and the
    // body itself is released at the end of the test.
    const auto groundOf = [](CRigidBodyOwner* owner) {
        WalkKit::BodyDesc desc;
        desc.shape = WalkKit::Shape::CreateBox(WalkKit::Vec3{0.5f, 0.5f, 0.5f}, 0.0f);
        desc.motion = WalkKit::MotionKind::Fixed;
        CGameRigidBody* body = CGameRigidBody::Create(desc, owner);
        desc.shape->RemoveReference();
        return body;
    };
    TestProp& plain = MakeProp(&mPlain);
    TestProp& can = MakeProp(&mCrushable);
    TestProp& landedOn = MakeProp(&mCrushable);
    CGameRigidBody* const bodies[] = {groundOf(&plain), groundOf(&can), groundOf(&landedOn)};
    // The fall speed is 3, so three ticks of 1/30 s cover 0.3. A height of 0.5 is outside that and
    // 0.2 inside. The same prop is used for the miss and the kill, so the miss must come first:
    // after the kill it would be dead in either case.
    const struct
    {
        const char* name;
        CGameRigidBody* ground;
        float height;
        const TestProp* prop;
        bool dies;
    } cases[] = {{"three ticks' fall is 0.3: too high at 0.5", bodies[1], 0.5f, &can, false},
                 {"not crushable", bodies[0], 0.2f, &plain, false},
                 {"about to land", bodies[1], 0.2f, &can, true}};
    for (const auto& c : cases)
    {
        mMech.mGroundState.mpGroundBody = c.ground;
        mMech.mGroundState.mfHeightAboveGround = c.height;
        mMech.mGroundState.mfFallSpeed = 3.0f;
        mMech.ManageJump(1.0f / 30.0f, nullptr);
        EXPECT_EQ(c.dies, c.prop->IsDeadNow()) << c.name;
    }
    EXPECT_EQ(kInflictorPlayer2, can.meKilledBy);

    // The cases above left the mech in the air, so a height of 0 here is a landing. The prop was
    // not under the mech before, so it is the landing itself that kills it.
    mMech.mGroundState.mpGroundBody = bodies[2];
    mMech.mGroundState.mfHeightAboveGround = 0.0f;
    mMech.ManageJump(1.0f / 30.0f, nullptr);
    EXPECT_FALSE(mMech.GetFlags().mbJumpAnimPlaying) << "landed";
    EXPECT_TRUE(landedOn.IsDeadNow());
    EXPECT_EQ(kInflictorPlayer2, landedOn.meKilledBy);
    // The mech outlives both the bodies and the local player, so its pointers to them are cleared
    // before they go.
    mMech.mGroundState.mpGroundBody = nullptr;
    mMech.SetPlayer(nullptr);
    for (CGameRigidBody* body : bodies)
        body->Release();
}

TEST_F(GorboWalkTest, APropBelowTheMechThatTouchesItsBodyDiesWhateverItsFlag)
{
    // Height against the mech's own position is what counts. The first prop at 0.5 is below 1 and
    // dies although it is not crushable; the second at 1.5 is above it, off to the side, and lives
    // although it is.
    mMech.SetPosition(Vector3(0.0f, 1.0f, 0.0f));
    TestProp& under = MakeProp(&mPlain);
    under.SetPosition(Vector3(0.5f, 0.5f, 0.0f));
    TestProp& beside = MakeProp(&mCrushable);
    beside.SetPosition(Vector3(2.0f, 1.5f, 0.0f));
    mMech.BodyEnter(&under);
    mMech.BodyEnter(&beside);
    EXPECT_TRUE(under.IsDeadNow());
    EXPECT_FALSE(beside.IsDeadNow());
}

TEST_F(GorboWalkTest, ParkedSpheresStartSmallAndGrowOneUnitASecondAMissingBoneStaysPut)
{
    mMech.SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    mMech._parkedCollisionActivate();
    ASSERT_TRUE(mMech.IsParkedCollisionActive());
    // The small start applies to the three spheres alike, whatever their full radius.
    for (int i = 0; i < CGameOidGorbo::kParkedSpheres; ++i)
        EXPECT_FLOAT_EQ(0.1f, mMech.GetParkedSphere(i).mfRadius) << i;
    EXPECT_EQ(Vector3(10.0f, 1.0f, 0.0f), mMech.GetParkedSphere(0).mCentre) << "the origin frame";
    // Where a sphere without a bone starts is not fixed by the test, so it is noted here and
    // compared after the mech has moved.
    const Vector3 missing = mMech.GetParkedSphere(2).mCentre;

    mMech.SetPosition(Vector3(20.0f, 0.0f, 0.0f));
    // Half a second at one unit a second takes 0.1 to 0.6. The third sphere would get there too
    // but stops at its full radius of 0.5.
    mMech._parkedCollisionUpdate(0.5f);
    EXPECT_FLOAT_EQ(0.6f, mMech.GetParkedSphere(1).mfRadius);
    EXPECT_FLOAT_EQ(0.5f, mMech.GetParkedSphere(2).mfRadius) << "held at its full radius";
    EXPECT_EQ(Vector3(20.0f, 1.0f, 0.0f), mMech.GetParkedSphere(0).mCentre);
    EXPECT_EQ(missing, mMech.GetParkedSphere(2).mCentre) << "no such bone: left where it was";
    // Uncapped, the radius would now be 5.6; the first two spheres stop at 1 and 2.5.
    mMech._parkedCollisionUpdate(5.0f);
    EXPECT_FLOAT_EQ(1.0f, mMech.GetParkedSphere(0).mfRadius);
    EXPECT_FLOAT_EQ(2.5f, mMech.GetParkedSphere(1).mfRadius);

    mMech._parkedCollisionDeactivate();
    mMech._parkedCollisionActivate();
    EXPECT_FLOAT_EQ(0.1f, mMech.GetParkedSphere(1).mfRadius) << "each activation grows them again";
}

// The belch box among them: the boxes and stopped cars its damage is for rest
// on layer 10, humans walk on 9 and props fly on 11.
TEST(GorboZoneLayerTest, TheMechsZonesMeetHumansPropsAtRestAndPropsInFlight)
{
    // The game's layer table is applied to a filter of the test's own, so the pairs can be asked
    // about without a physics world.
    Qorv::PhysicsKit::GroupFilter filter;
    QexPhysics::ApplyCollisionLayers(filter);
    for (const uint32_t layer : {9u, 10u, 11u})
        EXPECT_TRUE(filter.IsLayerPairEnabled(CGameOidGorbo::kZoneLayer, layer)) << layer;
    // Layer 1 is the one the driven tests below give their floor and walls, so a zone does not
    // report those.
    EXPECT_FALSE(filter.IsLayerPairEnabled(CGameOidGorbo::kZoneLayer, 1u)) << "not the static world";
}

TEST_F(GorboWalkTest, AZoneListsAPropEachTimeItEntersAndADestroyedPropLeavesEveryList)
{
    TestProp& prop = MakeProp(&mPlain);
    TestProp& other = MakeProp(&mPlain);
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &prop);
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &other);
    mMech.ZonePropEnter(CGameOidGorbo::kZoneStep, &prop);
    EXPECT_EQ(3, mMech.GetZonePropCount(CGameOidGorbo::kZoneStep)) << "no duplicate check";
    // The list is prop, other, prop. Leaving removes one entry, the first match, and the last
    // entry moves into the hole: prop, other. The order of a zone list therefore changes when
    // something leaves it.
    mMech.ZonePropLeave(CGameOidGorbo::kZoneStep, &prop);
    ASSERT_EQ(2, mMech.GetZonePropCount(CGameOidGorbo::kZoneStep));
    EXPECT_EQ(&prop, mMech.GetZoneProp(CGameOidGorbo::kZoneStep, 0)) << "the last entry took the freed slot";
    EXPECT_EQ(&other, mMech.GetZoneProp(CGameOidGorbo::kZoneStep, 1));

    // Two entries more than fit: the extra ones are dropped and the count stays at the capacity.
    for (int i = 0; i < CGameOidGorbo::kZoneCapacity + 2; ++i)
        mMech.ZonePropEnter(CGameOidGorbo::kZoneClub, &other);
    EXPECT_EQ(CGameOidGorbo::kZoneCapacity, mMech.GetZonePropCount(CGameOidGorbo::kZoneClub)) << "a full list";
    mMech.ZonePropEnter(CGameOidGorbo::kZoneBelch, &prop);

    // The club list holds nothing but copies of this prop, so a count of 0 shows that the copies
    // went along with the first match. The other two lists keep their one entry of the surviving
    // prop.
    mMech.OnGameObjectDestroyed(&other);
    EXPECT_EQ(0, mMech.GetZonePropCount(CGameOidGorbo::kZoneClub));
    EXPECT_EQ(1, mMech.GetZonePropCount(CGameOidGorbo::kZoneStep));
    EXPECT_EQ(1, mMech.GetZonePropCount(CGameOidGorbo::kZoneBelch));
}

TEST_F(GorboWalkTest, APickupWaitsForTheClubEatTimerAndASecondOneSettlesTheFirst)
{
    CInventoryManager::Init();
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The inventory is shared by the process, so it is emptied before the counts below and again
    // at the end.
    inventory->Reset();
    const CInventoryManager::InventoryItemSpec eaten(static_cast<CInventoryManager::EInventoryItemGeneral>(33));
    mParams.mafEatChargeAdd[0] = 7.0f;
    // Room for the three charges of 7 that follow.
    mMech.SetMaxCharge(1000.0f);
    // Pickups of a value, made from an archetype as a level makes them.
    std::vector<std::unique_ptr<CPickupObjectArchetype>> types;
    // Handles rather than pointers, so that the clean-up at the end looks the objects up again.
    std::vector<uint32_t> made;
    const auto pickup = [&](int32_t value) {
        types.emplace_back(new CPickupObjectArchetype());
        types.back()->miValue = value;
        types.back()->mpVisualArchetype = mpFigureArchetype.get();
        CGameObject* object = types.back()->MakeObject();
        EXPECT_NE(nullptr, object);
        if (!object)
            return static_cast<CPickupObject*>(nullptr);
        made.push_back(object->GetHandle());
        auto* p = static_cast<CPickupObject*>(object->GetAs(&CPickupObject::s_ClassInfo));
        p->Enable();
        return p;
    };
    CPickupObject* first = pickup(2);
    CPickupObject* second = pickup(3);
    ASSERT_TRUE(first && second);
    // While this timer runs an offered pickup is held as pending instead of being taken.
    mMech.GetClubEatTimer().Start(1000);
    mMech.OfferPickup(first);
    EXPECT_EQ(first, mMech.GetPendingPickup());
    EXPECT_TRUE(first->IsEnabled()) << "waits";
    EXPECT_EQ(0, Traced("CGameOidGorbo::AddCharge"));

    // There is one pending slot. A second offer settles the first pickup to make room: it adds its
    // charge, counts its value of 2 and is disabled, although the timer still runs.
    mMech.OfferPickup(second);
    EXPECT_FALSE(first->IsEnabled()) << "the first is settled at once";
    EXPECT_EQ(7, LastArg("CGameOidGorbo::AddCharge", 0));
    EXPECT_EQ(1, LastArg("CGameOidGorbo::AddCharge", 1)) << "without timing";
    EXPECT_EQ(2u, inventory->GetItemCount(eaten)) << "its value counted";
    EXPECT_EQ(second, mMech.GetPendingPickup());

    mMech.GetClubEatTimer().Expire();
    CPickupObject* third = pickup(4);
    ASSERT_NE(nullptr, third);
    // Two things happen in this call. The pending second pickup is settled, which brings the count
    // from 2 to 2 + 3 = 5; then the third is taken at once, as the timer has run out. Its value of
    // 4 is not counted, or the total would be 9.
    mMech.OfferPickup(third);
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_FALSE(third->IsEnabled()) << "accepted at once";
    // The last recorded charge is the third pickup's, which shows that the waiting one was settled
    // before it.
    EXPECT_EQ(0, LastArg("CGameOidGorbo::AddCharge", 1)) << "with timing";
    EXPECT_EQ(5u, inventory->GetItemCount(eaten)) << "the settled one counted, the one taken at once not";
    EXPECT_EQ(nullptr, mMech.GetPendingPickup());
    mMech.OfferPickup(third);
    // One charge for each of the three pickups; the repeated offer of the third adds none.
    EXPECT_EQ(3, Traced("CGameOidGorbo::AddCharge")) << "an accepted pickup is ignored";
    for (uint32_t handle : made)
        CGameObject::DestroyObject(CGameObject::FromHandle(handle));
    // The pickups are purged while their archetypes, held by a local vector, still exist.
    CGameObject::PurgeDeadObjects();
    inventory->Reset();
}

TEST_F(GorboWalkTest, ADisabledMechDropsAHumanButKeepsAnyOtherPropDisabled)
{
    TestProp& crate = MakeProp(&mPlain);
    // Enabled first, so that the check below shows the mech disabling it.
    crate.Enable();
    mMech.SetCarriedProp(&crate);
    mMech._onDisable();
    EXPECT_EQ(&crate, mMech.GetCarriedProp());
    EXPECT_FALSE(crate.IsEnabled());

    TestProp& human = MakeProp(&mPlain, CGameOid::kTagAIHuman);
    mMech.SetCarriedProp(&human);
    mMech._onDisable();
    EXPECT_EQ(nullptr, mMech.GetCarriedProp());
}

TEST_F(GorboWalkTest, ARamContactTooLowOrOutsideTheConeOrWithNothingThereHitsNoOne)
{
    // The mech stands at the origin with yaw 0, which looks along +z. The contacts are in turn too
    // low, a quarter turn off to the side, and straight ahead with no body made for the ray to
    // meet.
    const struct
    {
        const char* name;
        Vector3 contact;
    } cases[] = {{"below the reach of the centre", Vector3(0.0f, 1.4f, 2.0f)},
                 {"beside the heading", Vector3(2.0f, 3.0f, 0.0f)},
                 {"ahead, but no body there", Vector3(0.0f, 3.0f, 2.0f)}};
    for (const auto& c : cases)
        EXPECT_EQ(nullptr, GetISectContactBodyOwner(c.contact, Vector3(0.0f, 0.0f, 0.0f), 0.0f, 3.0f, 0.5f, 0.5f))
            << c.name;
}

namespace {

constexpr int kGorboHopEntry = 57; // "Gorbo Hop"
constexpr float kGorboWalkTick = 1.0f / 30.0f;
// The clock the remote reads. It is shared by the driven tests and moves forward one tick with
// each poll, so it does not jump back between tests.
double sGorboWalkNow = 900.0;
double gorboWalkNow()
{
    return sGorboWalkNow;
}

// The floor's owner: the static collision world.
struct GorboFloorOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

// The mech driven by player 0, whose hop is on the remote's A, over a floor whose top is y = 0.
class GorboDrivenTest : public GorboWalkTest
{
protected:
    void SetUp() override
    {
        // Before the fixture puts its own update manager and world in place,
        // so that the game's controls start on the process's own.
        QorvTest::StartGameOnce();
        GorboWalkTest::SetUp();
        // Set before Ready reads it. A radius of 2.5 around a centre 3 up leaves the sphere's
        // lowest point 0.5 above the floor when the mech stands on it.
        mParams.mfCollideRadius = 2.5f;
        mRemote.Start(&gorboWalkNow, {{kGorboHopEntry, QorvTest::ButtonARemote::kButtonA}});
        // Polled with the button up, so that no test starts with a hop still held.
        Press(false);
        Press(false);
        mpPlayer = std::make_unique<QorvTest::DrivingPlayer>(0, CPlayer::kAvatarModeGorbo);
        WalkKit::BodyDesc desc;
        // Half extents, so the box is 2 units thick; with its centre at y = -1 its top face lies
        // at 0.
        desc.shape = WalkKit::Shape::CreateBox(WalkKit::Vec3{50.0f, 1.0f, 50.0f}, 0.0f);
        desc.position = WalkKit::Vec3{0.0f, -1.0f, 0.0f};
        desc.motion = WalkKit::MotionKind::Fixed;
        desc.filterInfo = WalkKit::CalcFilterInfo(1, 0);
        mpFloor = CGameRigidBody::Create(desc, &mFloorOwner);
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(mpFloor);
        mpSavedController = gActiveGorboController;
        gActiveGorboController = &mMech;
        // Needs the parameters, the player and the physics world in place, so it comes near the
        // end. The floor is already there for the phantom to find.
        mMech.Ready(mpPlayer.get());
        PhysicsManager::Poll(1e-4f); // the sphere finds what is near it
    }
    void TearDown() override
    {
        gActiveGorboController = mpSavedController;
        // The mech's own bodies leave the world first, then the boxes and the floor. It also drops
        // the player pointer before the player is deleted below.
        mMech.Unready();
        for (CGameRigidBody* box : mBoxes)
        {
            PhysicsManager::RemoveEntity(box);
            box->Release();
        }
        PhysicsManager::RemoveEntity(mpFloor);
        mpFloor->Release();
        // Leaves the button up for whatever runs next; it has to come before the remote is
        // stopped.
        Press(false);
        mRemote.Stop();
        mpPlayer.reset();
        GorboWalkTest::TearDown();
    }
    // A fixed box of the static world's owner on layer 1, removed with the fixture.
    CGameRigidBody* AddBox(const Vector3& centre, const Vector3& halfExtents, CRigidBodyOwner* owner)
    {
        WalkKit::BodyDesc desc;
        desc.shape = WalkKit::Shape::CreateBox(WalkKit::Vec3{halfExtents.x, halfExtents.y, halfExtents.z}, 0.0f);
        desc.position = WalkKit::Vec3{centre.x, centre.y, centre.z};
        desc.motion = WalkKit::MotionKind::Fixed;
        desc.filterInfo = WalkKit::CalcFilterInfo(1, 0);
        CGameRigidBody* body = CGameRigidBody::Create(desc, owner);
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        // The list holds the reference that TearDown releases after it has taken the body out of
        // the world.
        mBoxes.push_back(body);
        return body;
    }
    // One poll of the remote with the hop's button down or up.
    static void Press(bool hop)
    {
        // The clock moves before the poll, so each poll comes at a later time than the one before.
        sGorboWalkNow += kGorboWalkTick;
        WalkInput::Remote(0).mLive.muButtons = hop ? WalkInput::kRemoteA : 0u;
        Qorv::Controls::Update();
        ProtoControls::Update();
    }
    // The active tick's walking steps: the hop, the motion, the physics step, the jump.
    void Tick(bool hop)
    {
        // The order matters. JumpCheck reads the button just polled and the ground state of the
        // tick before; MotionUpdate can then act on the request in the same tick and reports what
        // it ran into; ManageJump comes after the physics step and gets that contact.
        CGameTimer::Advance(kGorboWalkTick);
        Press(hop);
        mMech.JumpCheck();
        CRigidBodyOwner* hit = nullptr;
        mMech.MotionUpdate(kGorboWalkTick, &hit);
        PhysicsManager::Poll(kGorboWalkTick);
        mMech.ManageJump(kGorboWalkTick, hit);
    }

    QorvTest::ButtonARemote mRemote;
    std::unique_ptr<QorvTest::DrivingPlayer> mpPlayer;
    // Held by the fixture because the floor body points to its owner until TearDown releases it.
    GorboFloorOwner mFloorOwner;
    CGameRigidBody* mpFloor = nullptr;
    std::vector<CGameRigidBody*> mBoxes;
    CGameOidGorbo* mpSavedController = nullptr;
};

} // namespace

TEST_F(GorboDrivenTest, AHopFromTheGroundPeaksAtJumpSpeedSquaredOverTwiceGravityAndLandsBig)
{
    for (int i = 0; i < 5; ++i)
        Tick(false); // settled on the floor
    ASSERT_FALSE(mMech.GetGroundState().IsAirborne());
    float peak = mMech.Position().y;
    // The button is down for a single tick. The count starts after it, so it measures the flight
    // that follows.
    Tick(true);
    EXPECT_TRUE(mMech.GetFlags().mbJumpRequested);
    int ticks = 0;
    // The hop is over when neither flag is set. The limit of 90 ticks, or 3 s, ends the loop for a
    // mech that does not come down, and the checks below then fail instead of the test hanging.
    for (; ticks < 90 && (mMech.GetFlags().mbJumpRequested || mMech.GetFlags().mbJumpAnimPlaying); ++ticks)
    {
        Tick(false);
        peak = std::fmax(peak, mMech.Position().y);
    }
    // 64 / 40 = 1.6 units; the margin allows for motion in whole ticks.
    EXPECT_NEAR(8.0f * 8.0f / (2.0f * 20.0f), peak, 0.15f) << "J 8, g 20";
    // 0.8 s at 30 ticks a second is 24 ticks.
    EXPECT_NEAR(24, ticks, 2) << "up and down in 2 J / g = 0.8 s";
    EXPECT_EQ(1, mMech.GetLastHopLanding());
    EXPECT_NEAR(0.0f, mMech.Position().y, 0.05f);
}

TEST_F(GorboDrivenTest, NoHopOffTheGroundWhileAnAttackRunsOrForAMechThatDoesNotAnswerTheController)
{
    for (int i = 0; i < 5; ++i)
        Tick(false);
    const struct
    {
        const char* name;
        float height;
        bool attackBusy;
        bool controller;
        bool jumps;
    } cases[] = {{"at 0.05", 0.05f, false, true, true},
                 {"at 0.06", 0.06f, false, true, false},
                 {"attack busy", 0.0f, true, true, false},
                 {"another mech answers", 0.0f, false, false, false}};
    TestMech other;
    for (const auto& c : cases)
    {
        // A request left from the case before would look like a new hop, so it is cleared first.
        mMech.GetFlags().mbJumpRequested = false;
        mMech.GetFlags().mbAttackBusy = c.attackBusy;
        // No full Tick is run in this loop, so the height written here is what JumpCheck sees. The
        // limit takes in 0.05 and leaves out 0.06.
        mMech.mGroundState.mfHeightAboveGround = c.height;
        gActiveGorboController = c.controller ? static_cast<CGameOidGorbo*>(&mMech) : &other;
        Press(true);
        mMech.JumpCheck();
        EXPECT_EQ(c.jumps, mMech.GetFlags().mbJumpRequested) << c.name;
        // Released again, so that the next case starts with a new press.
        Press(false);
    }
    mMech.GetFlags().mbAttackBusy = false;
}

TEST_F(GorboWalkTest, TheFacingTurnsToATargetsHorizontalDirectionAndStraightAboveToZ)
{
    mMech.SetPosition(Vector3(1.0f, 0.0f, 1.0f));
    // Heading and facing differ from each other and from the targets' yaws, so the result tells
    // which one was used.
    mMech.SetHeadingYaw(0.3f);
    mMech.SetFacingYaw(-0.7f);
    TestProp& above = MakeProp(&mPlain);
    above.SetPosition(Vector3(1.0f, 9.0f, 1.0f));
    TestProp& east = MakeProp(&mPlain);
    east.SetPosition(Vector3(4.0f, 2.0f, 1.0f));
    // The eastern target is (3, 2, 0) away. Its height is left out, and a direction along +x is a
    // yaw of pi/2. The one above has nothing left without its height, so +z stands in for the
    // missing direction. An unasked target is ignored.
    const struct
    {
        const char* name;
        bool requested;
        const CGameOidProp* target;
        float yaw;
        bool facingTarget;
    } cases[] = {{"not asked: the legs", false, &east, 0.3f, false},
                 {"asked, no target: where it faces", true, nullptr, -0.7f, false},
                 {"a target to the east", true, &east, Qorv::kPi / 2.0f, true},
                 {"a target straight above: the yaw of (0, 0, 1)", true, &above, 0.0f, true}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(c.yaw, mMech._desiredFacing(c.requested, c.target)) << c.name;
        EXPECT_EQ(c.facingTarget, mMech.GetFlags().mbFacingTarget) << c.name;
    }
}

// A mech that does not answer the controller walks at full stick along its
// heading plus pi/8: 8.2 units in one tick here. Through the open it moves and
// counts the distance walked; with a thin wall across its way the sweep finds
// no free position, and it stays where it was with no velocity.
TEST_F(GorboDrivenTest, AMoveTheSweepCannotMakeLeavesTheMechInPlaceWithNoVelocity)
{
    for (int i = 0; i < 5; ++i)
        Tick(false);
    ASSERT_FALSE(mMech.GetGroundState().IsAirborne());
    CInventoryManager::Init();
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->Reset();
    const CInventoryManager::InventoryItemSpec walked(static_cast<CInventoryManager::EInventoryItemGeneral>(45));
    // 246 / 30 = 8.2 units a tick. The acceleration below allows a change of over 3000 in one
    // tick, so full speed is reached at once.
    mParams.mfRunRate = 246.0f;
    mParams.mfMaxAccel = 1.0e5f;
    mParams.mfTorsoTwistFactor = 0.5f;
    TestMech other;
    gActiveGorboController = &other;
    const Vector3 start = mMech.Position();

    CRigidBodyOwner* hit = nullptr;
    mMech.MotionUpdate(kGorboWalkTick, &hit);
    // The whole step shows in z, where yaw 0 looks; a step along pi/8 would add just 8.2 *
    // cos(pi/8), about 7.6.
    EXPECT_NEAR(start.z + 8.2f, mMech.Position().z, 1e-3f) << "through the open";
    // 8.2 units count as 8: the fraction is not in the item count.
    EXPECT_EQ(8u, inventory->GetItemCount(walked)) << "whole units walked";
    EXPECT_FLOAT_EQ(0.5f * Qorv::kPi / 8.0f, mMech.GetTorsoYaw()) << "half the way to the asked direction";

    GorboFloorOwner wallOwner;
    const Vector3 from = mMech.Position();
    // The wall is 0.1 thick and 3 units ahead. A full step of about 8 would put the sphere of
    // radius 2.5 wholly beyond it, so a test of the end position alone would find nothing; the
    // path between has to be swept.
    AddBox(Vector3(from.x, 3.0f, from.z + 3.0f), Vector3(3.0f, 3.0f, 0.05f), &wallOwner);
    PhysicsManager::Poll(1e-4f);
    mMech.MotionUpdate(kGorboWalkTick, &hit);
    // Compared exactly: the mech is back at the old position, not pushed up against the wall.
    EXPECT_EQ(from, mMech.Position()) << "a thin wall across the sweep";
    Vector3 velocity;
    mMech.GetVelocity(velocity);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), velocity);
    inventory->Reset();
}

// The boss mech's ram asks which body its sphere ran into: the owner of the
// body the ray from the sphere's centre meets.
TEST_F(GorboDrivenTest, ARamContactAheadNamesTheOwnerOfTheBodyItMeets)
{
    GorboFloorOwner wallOwner;
    // The box reaches from z = 2.35 to 2.85, so the contact at 2.5 lies inside it, and a ray along
    // +z from the centre at height 3 meets its near face first.
    AddBox(Vector3(0.0f, 3.0f, 2.6f), Vector3(3.0f, 3.0f, 0.25f), &wallOwner);
    PhysicsManager::Poll(1e-4f);
    EXPECT_EQ(&wallOwner, GetISectContactBodyOwner(Vector3(0.0f, 3.0f, 2.5f), Vector3(0.0f, 0.0f, 0.0f), 0.0f, 3.0f,
                                                   0.5f, 0.5f));
}
