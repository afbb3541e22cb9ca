// Props moving themselves and moved by the physics kit: the motion-scheme and
// body-state tables, turning, settling, the prop manager's slots and phase
// order, and the contact rules on a simulated world.
#include <cmath>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Scalar.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/PropManager.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

// A prop whose idle state moves itself with the sphere (as an AI does).
class WalkingProp : public CGameOidProp
{
public:
    // Stays null until a test points it at a vector, so the calls that creating and enabling the
    // prop make are not logged. Each override below logs its own word and then hands over to the
    // base class, which leaves the behaviour unchanged.
    std::vector<std::string>* mpLog = nullptr;

protected:
    // Idle alone is given another scheme. The other states keep what the base class chooses, so
    // this prop can still be thrown or carried like a plain one.
    EMotionScheme _getMotionSchemeForState(int state) const override
    {
        return state == kStateIdle ? kMotionSelfMovingSphere : CGameOidProp::_getMotionSchemeForState(state);
    }
    void _adjustAngle(float dt) override
    {
        // The height is cut to a whole number, so the logged text can be compared exactly: y 0.0
        // gives "movement y=0".
        if (mpLog)
            mpLog->push_back("movement y=" + std::to_string(static_cast<int>(mPosition.y)));
        CGameOidProp::_adjustAngle(dt);
    }
    bool _canGroundStateMoveUp() const override
    {
        if (mpLog)
            mpLog->push_back("ground");
        return CGameOidProp::_canGroundStateMoveUp();
    }
    void _getShadowPositioning(float& altitude, Qorv::Vector3& normal) override
    {
        if (mpLog)
            mpLog->push_back("shadow");
        CGameOidProp::_getShadowPositioning(altitude, normal);
    }
    float _getAlphaFadeDuration(EAlphaFadeState state) const override
    {
        if (mpLog)
            mpLog->push_back("alpha");
        return CGameOidProp::_getAlphaFadeDuration(state);
    }
    void _getPositionForPhysicsBody(Qorv::Vector3& out) const override
    {
        if (mpLog)
            mpLog->push_back("collision");
        CGameOidProp::_getPositionForPhysicsBody(out);
    }
};

// Differs from a plain prop in its tag alone, which is set in the constructor and so is in place
// before Init and Enable run.
class AIHumanProp : public CGameOidProp
{
public:
    AIHumanProp() { SetGameOidType(kTagAIHuman); }
};

// A prop that leaves the world from inside the step when it meets scenery.
class CarriedOnTouchProp : public CGameOidProp
{
public:
    bool mbTouched = false;
    bool mbInWorldDuring = false;

    // Acts on the first contact alone. The guard matters because the prop may touch at several
    // points or in several steps, and a second state change would overwrite what was seen the
    // first time.
    bool OnCollidedScenery(const Qorv::Vector3&, const Qorv::Vector3&, float) override
    {
        if (mbTouched)
            return true;
        mbTouched = true;
        ChangeState(kStateCarried); // body state 0: removed
        // Read straight after the state change, still inside the callback. True here means the
        // removal was put off and not carried out in the middle of the step.
        mbInWorldDuring = GetPhysicsBody()->GetRigidBody()->GetKitBody()->GetWorld() != nullptr;
        return true;
    }
};

// A prop that hurls another from inside the step when it meets scenery, as a
// barrel blown up by a hit opens its zone.
class HurlOnTouchProp : public CGameOidProp
{
public:
    CGameOidProp* mpTarget = nullptr;
    Qorv::Vector3 mVelocity;

    // Clearing the target makes this a single hurl however many contacts follow. It also tells the
    // waiting test that the contact has happened, since its loop runs while the target is set.
    bool OnCollidedScenery(const Qorv::Vector3&, const Qorv::Vector3&, float) override
    {
        if (mpTarget)
            mpTarget->ThrowByExplosion(mVelocity, 0, kDamageThrownObject);
        mpTarget = nullptr;
        return true;
    }
};

// A fixed slab reaching 20 to each side. The box takes half extents, so with half height 0.5 and
// centre at y -0.5 its top lies at y 0, and the tests read resting heights from there.
class Ground : public CRigidBodyOwner
{
public:
    Ground()
    {
        using namespace Qorv::PhysicsKit;
        BodyDesc desc;
        desc.shape = Shape::CreateBox(Vec3{20, 0.5f, 20});
        desc.position = Vec3{0, -0.5f, 0};
        desc.motion = MotionKind::Fixed;
        mpBody = CGameRigidBody::Create(desc, this);
        // Gives up the reference that CreateBox handed out, once the body has been built from the
        // shape.
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(mpBody);
    }
    // A Ground is a local of the test body, so this runs before TearDown shuts the physics down.
    ~Ground() { mpBody->Release(); }
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
    CGameRigidBody* mpBody = nullptr;
};

// An avatar standing in for the alien, the saucer or the mech: a fixed box
// whose top is at y 0.5.
class StandInAvatar : public CGameOidAvatar
{
public:
    // The tag says who the avatar is and the flag whether a player drives it; the contact rules
    // are tested on these two. The body is left at the description's default position, matching
    // the origin set in mPosition.
    StandInAvatar(uint32_t tag, bool active) : mbActive(active)
    {
        SetGameOidType(tag);
        mPosition = Qorv::Vector3(0.0f, 0.0f, 0.0f);
        using namespace Qorv::PhysicsKit;
        BodyDesc desc;
        desc.shape = Shape::CreateBox(Vec3{1.0f, 0.5f, 1.0f});
        desc.motion = MotionKind::Fixed;
        mpBody = CGameRigidBody::Create(desc, this);
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(mpBody);
    }
    ~StandInAvatar() override { mpBody->Release(); }
    bool IsActive() const override { return mbActive; }
    // The count is how a test sees that a contact raised the shield. Damage is swallowed by the
    // empty _takeDamage and health stays at 100, so neither would show a hit.
    void FlashShield() override { ++miFlashes; }
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 100.0f; }
    float GetMaxHealth() const override { return 100.0f; }
    void Kill() override {}
    void PerFrameUpdate(float) override {}

    bool mbActive;
    int miFlashes = 0;
    CGameRigidBody* mpBody = nullptr;

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
    void _onActivate() override {}
    void _onDeactivate() override {}
};

class PropMotionTest : public QorvTest::PhysicsObjectTest
{
protected:
    // The base fixture goes first because the props made later need its physics world. The
    // defaults describe a unit box of mass 10 without a shadow; a test that wants something else
    // changes mBox or mBlock before it calls Make.
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        PropManager::Init();
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Qorv::Vector3(1.0f, 1.0f, 1.0f);
        mBox.muMotionType = CPhysicsParams::kMotionDynamic;
        mBox.mfMass = 10.0f;
        // The block points at mBox and does not copy it, so a change to mBox before Make reaches
        // the next prop's body.
        mBlock.mpPhysicsParams = &mBox;
        mBlock.mfTorsoHeight = 0.5f;
        mBlock.mfTurnRate = 1.0f;
        mBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
    }
    // Undoes SetUp in reverse: props are destroyed and purged while the prop manager and the
    // physics still exist.
    void TearDown() override
    {
        // Tests may have destroyed some of these props already. A purged prop's handle resolves to
        // null, so going through handles avoids touching a dangling pointer.
        for (uint32_t handle : mHandles)
            CGameObject::DestroyObject(CGameObject::FromHandle(handle));
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Keeps the order a prop needs: parameters and position first, then Init, then Enable, which
    // is where it gets its manager slot. Init is checked with EXPECT because a gtest ASSERT cannot
    // be used in a function that returns a value.
    template <class T = CGameOidProp>
    T* Make(const Qorv::Vector3& pos, const CParamBlockProp* block = nullptr)
    {
        T* prop = new T();
        prop->SetPropParameterBlock(block ? block : &mBlock);
        prop->InitializePosition(pos, Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        mHandles.push_back(prop->GetHandle());
        prop->Enable();
        return prop;
    }
    // Physics moves the bodies first, then the prop manager runs its phases on the result. The
    // state's own tick, PreCollideUpdate, is not part of this; a test that needs it calls it
    // separately.
    void Step()
    {
        PhysicsObjectTest::Tick(QorvTest::kTick30Hz);
        PropManager::Update(QorvTest::kTick30Hz);
    }
    // Lists the enabled phases between dynamics and shadow by number, in rising order, so the
    // result compares directly with a literal such as {4, 8}. Phases outside that range are
    // ignored.
    static std::vector<int> PhysicsPhases(const CGameOidProp* prop)
    {
        std::vector<int> on;
        for (uint32_t p = PropManager::kPhaseDynamics; p <= PropManager::kPhaseShadow; ++p)
            if (PropManager::IsPhaseEnabled(static_cast<PropManager::EUpdatePhase>(p), prop->GetPropManagerSlot()))
                on.push_back(static_cast<int>(p));
        return on;
    }

    // Props hold pointers into these two. As fixture members they are destroyed after TearDown, so
    // they outlive the props.
    CPhysicsParams mBox;
    CParamBlockProp mBlock;
    std::vector<uint32_t> mHandles;
};

// The cases run in order on the same two props, so each one also tests the change from the state
// the case before it left behind.
TEST_F(PropMotionTest, StatesChooseSchemeBodyStateAndPhases)
{
    CGameOidProp* prop = Make(Qorv::Vector3(0, 0, 0));
    CGameOidProp* walker = Make<WalkingProp>(Qorv::Vector3(5, 0, 0));
    struct Case
    {
        CGameOidProp* prop;
        int state;
        CGameOidProp::EMotionScheme scheme;
        CGameOidProp::EPhysicsBodyState body;
        bool inWorld;
        std::vector<int> phases;
    };
    const Case cases[] = {
        {prop, CGameOidProp::kStateIdle, CGameOidProp::kMotionAtRest, CGameOidProp::kBodyKeyframedAtRest, true, {}},
        {prop, CGameOidProp::kStatePKHover, CGameOidProp::kMotionSimulated, CGameOidProp::kBodyDynamic, true, {4, 8}},
        {prop,
         CGameOidProp::kStateThrownRemote,
         CGameOidProp::kMotionPosedFromOutside,
         CGameOidProp::kBodyKeyframedPosed,
         true,
         {8}},
        {prop, CGameOidProp::kStateCarried, CGameOidProp::kMotionControlled, CGameOidProp::kBodyRemoved, false, {8}},
        {walker,
         CGameOidProp::kStateIdle,
         CGameOidProp::kMotionSelfMovingSphere,
         CGameOidProp::kBodyKeyframedMoving,
         true,
         {5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        c.prop->ChangeState(c.state);
        EXPECT_EQ(c.scheme, c.prop->GetMotionScheme());
        EXPECT_EQ(c.body, c.prop->GetPhysicsBodyState());
        EXPECT_EQ(c.inWorld, c.prop->GetPhysicsBody()->IsAdded());
        // The flag must be the exact opposite of membership: set for the carried prop, clear for
        // the others.
        EXPECT_EQ(c.inWorld, !(c.prop->GetPropFlags() & CGameOidProp::kFlagBodyOutOfWorld));
        EXPECT_EQ(c.phases, PhysicsPhases(c.prop));
        // The intersection sphere belongs to the self-moving scheme alone, so it must be switched
        // off again in the other schemes.
        EXPECT_EQ(c.scheme == CGameOidProp::kMotionSelfMovingSphere, c.prop->GetISectSphere().IsEnabled());
    }
}

TEST_F(PropMotionTest, EnteringSimulationStartsAtRestButTheSameSchemeAgainKeepsTheBodyAsItIs)
{
    CGameOidProp* prop = Make(Qorv::Vector3(0, 0, 0));
    prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(0, 0, 0));
    prop->ChangeState(CGameOidProp::kStatePKHover); // from keyframed: at rest
    Qorv::Vector3 v;
    prop->GetPhysicsBody()->GetVelocity(v);
    EXPECT_EQ(0.0f, v.x);
    prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(5, 0, 0));
    prop->GetPhysicsBody()->SetPos(Qorv::Vector3(1, 2, 3));
    // Hover and thrown both use the simulated scheme. Had the change entered the scheme afresh,
    // the speed of 5 set above would have been reset to rest.
    prop->ChangeState(CGameOidProp::kStateThrown); // the same scheme: nothing re-set, not re-added
    prop->GetPhysicsBody()->GetVelocity(v);
    EXPECT_EQ(5.0f, v.x);
    Qorv::Vector3 pos;
    prop->GetPhysicsBody()->GetPos(pos);
    EXPECT_EQ(2.0f, pos.y);
}

TEST_F(PropMotionTest, TurningTakesTheShortWayThroughPiAtARateProportionalToTheAngleLeft)
{
    WalkingProp* prop = Make<WalkingProp>(Qorv::Vector3(0, 0, 0));
    // A rotation about y stores the sine and cosine of half the angle, so 1.5 here makes a yaw of
    // 3.
    prop->InitializePosition(Qorv::Vector3(0, 0, 0), Qorv::Quat(0.0f, std::sin(1.5f), 0.0f, std::cos(1.5f)));
    ASSERT_NEAR(3.0f, prop->GetFacingYaw(), 1e-4f);
    // Going from 3 to -3 through zero would be 6 radians; going up through pi is 2 pi - 6, about
    // 0.283.
    prop->SetTargetYaw(-3.0f);
    CGameOidProp::_updateMovement(QorvTest::kTick30Hz, prop);
    // Half-turns left: (3 - (-3)) / pi - 2 = -0.0901; times 5 times "Turn Rate" 1 per second.
    const float step = 0.0901406f * 5.0f * QorvTest::kTick30Hz;
    // The step is 0.0901 x 5 / 30, about 0.015, so one tick takes the yaw from 3 to 3.015, towards
    // pi. Facing and movement yaw turn together.
    EXPECT_NEAR(3.0f + step, prop->GetFacingYaw(), 1e-4f);
    EXPECT_NEAR(3.0f + step, prop->GetMovementYaw(), 1e-4f);
    for (int i = 0; i < 300; ++i)
    {
        CGameOidProp::_updateMovement(QorvTest::kTick30Hz, prop);
        // On the short way the yaw's size stays between 3 and pi on both sides of the wrap. The
        // long way would drop below 2.9 within a few ticks.
        ASSERT_GT(std::fabs(prop->GetFacingYaw()), 2.9f) << "turned through zero at tick " << i;
    }
    // As each step is a share of what is left, about 5 percent, the turn slows down near its end
    // and never overshoots. After 300 ticks the rest is far below the tolerance.
    EXPECT_NEAR(-3.0f, prop->GetFacingYaw(), 0.01f);
}

TEST_F(PropMotionTest, MovementHeadsAlongTheYawAtTheTargetSpeed)
{
    WalkingProp* prop = Make<WalkingProp>(Qorv::Vector3(0, 0, 0));
    // The target equals the yaw set on the next line, so no turning mixes into the movement
    // measured here.
    prop->SetTargetYaw(0.5f * Qorv::kPi);
    prop->InitializePosition(Qorv::Vector3(0, 0, 0),
                             Qorv::Quat(0.0f, std::sin(0.25f * Qorv::kPi), 0.0f, std::cos(0.25f * Qorv::kPi)));
    prop->SetTargetSpeed(3.0f);
    CGameOidProp::_updateMovement(QorvTest::kTick30Hz, prop);
    // One tick at speed 3 covers 3 / 30 = 0.1, all of it along x, which is where a yaw of half pi
    // points. The result is read from the proposed position because the movement update is called
    // alone, without the phases that follow it.
    EXPECT_NEAR(3.0f * QorvTest::kTick30Hz, prop->GetProposedPosition().x, 1e-4f);
    EXPECT_NEAR(0.0f, prop->GetProposedPosition().z, 1e-4f);
    EXPECT_EQ(3.0f, prop->GetSpeed());
}

TEST_F(PropMotionTest, SettlingWaitsForTheMeasureToDecayFromTheHighestSpeed)
{
    CGameOidProp* prop = Make(Qorv::Vector3(0, 0, 0));
    prop->ChangeState(CGameOidProp::kStatePKHover);
    prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(3, 0, 0));
    EXPECT_FALSE(prop->UpdateAndCheckSettled(QorvTest::kTick30Hz));
    // The measure is the squared speed: 3 gives 9, taken over at once because it is higher than
    // what was there.
    EXPECT_FLOAT_EQ(9.0f, prop->GetSettleMeasure());
    prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(0.1f, 0, 0)); // below sqrt(0.2) at once
    int ticks = 1;
    // The tick that settles is counted too, since the counter starts at 1. The limit of 100 turns
    // a measure that never decays into a failed check and not an endless loop.
    while (!prop->UpdateAndCheckSettled(QorvTest::kTick30Hz) && ticks < 100)
        ++ticks;
    // 9 x 0.9^n falls below 0.2 after 37 ticks.
    EXPECT_NEAR(37, ticks, 1);
    // Speed 1 squares to 1, above the limit of 0.2, so a single fast tick is enough to unsettle
    // the prop again.
    prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(1, 0, 0)); // a jolt lifts it at once
    EXPECT_FALSE(prop->UpdateAndCheckSettled(QorvTest::kTick30Hz));
}

TEST_F(PropMotionTest, PhasesRunInTheFixedOrder)
{
    std::vector<std::string> log;
    // Must come before Make, since the prop's shadow is to be enabled along with the rest.
    mBlock.muFlagsB = 0; // with a shadow
    WalkingProp* prop = Make<WalkingProp>(Qorv::Vector3(0, 0, 0));
    // Enabled with alpha ahead of dynamics on purpose: the order of the log must come from the
    // manager, not from the order of these calls.
    for (PropManager::EUpdatePhase phase : {PropManager::kPhaseAlpha, PropManager::kPhaseDynamics})
        PropManager::EnablePhase(phase, prop->GetPropManagerSlot());
    prop->mpLog = &log;
    PropManager::Update(QorvTest::kTick30Hz);
    const std::vector<std::string> expected = {"movement y=0", "ground", "shadow", "alpha", "collision"};
    EXPECT_EQ(expected, log);
}

TEST_F(PropMotionTest, SlotsGoLowestFreeFirstAndThe501stPropIsRefused)
{
    CParamBlockProp light; // no body: many props stay cheap
    light.muFlagsB = CParamBlockProp::kShadowOffAlways;
    std::vector<CGameOidProp*> props;
    for (uint32_t i = 0; i < PropManager::kMaxProps; ++i)
        props.push_back(Make(Qorv::Vector3(0, 0, 0), &light));
    // The light props were enabled one after another, so each must hold the slot with its own
    // index.
    for (uint32_t i = 0; i < PropManager::kMaxProps; ++i)
        ASSERT_EQ(i, props[i]->GetPropManagerSlot());
    // Frees a slot in the middle of a full table. The next prop must take 3, which fills the table
    // again for the refusal below.
    props[3]->Disable();
    EXPECT_EQ(PropManager::kNoSlot, props[3]->GetPropManagerSlot());
    EXPECT_EQ(nullptr, PropManager::GetObject(3));
    CGameOidProp* again = Make(Qorv::Vector3(0, 0, 0), &light);
    EXPECT_EQ(3u, again->GetPropManagerSlot());

    // Built by hand and not with Make, because this prop is expected to be destroyed by its own
    // Enable.
    CGameOidProp* refused = new CGameOidProp();
    refused->SetPropParameterBlock(&light);
    ASSERT_EQ(0u, refused->Init());
    // Taken before Enable, as the handle is the one thing that may be used once the purge has
    // deleted the object. The slot check below still reads the pointer, so it has to come before
    // the purge.
    const uint32_t handle = refused->GetHandle();
    refused->Enable();
    EXPECT_EQ(PropManager::kNoSlot, refused->GetPropManagerSlot());
    EXPECT_EQ(PropManager::kMaxProps, PropManager::GetCount());
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
    PropManager::Update(QorvTest::kTick30Hz); // no slot past the arrays is touched
}

TEST_F(PropMotionTest, AThrownPropLandsOnAnIdleCrateButPassesThroughAnIdleAIHuman)
{
    PhysicsManager::SetGravity(-9.8f);
    // The one below may not fly, so the hit cannot jostle it off its place.
    CParamBlockProp anchored;
    anchored.mpPhysicsParams = &mBox;
    anchored.mfTorsoHeight = mBlock.mfTorsoHeight;
    anchored.muFlagsB = mBlock.muFlagsB;
    anchored.muFlagsA = mBlock.muFlagsA | CParamBlockProp::kDisableDynamics;
    for (bool human : {false, true})
    {
        SCOPED_TRACE(human ? "AI human" : "crate");
        CGameOidProp* below =
            human ? Make<AIHumanProp>(Qorv::Vector3(0, 0, 0), &anchored) : Make(Qorv::Vector3(0, 0, 0), &anchored);
        // There is no ground here. A prop that passes through keeps falling, about 11 units in the
        // 45 ticks, while one that lands stops with its centre one box height above the crate's,
        // at y 1.
        CGameOidProp* thrown = Make(Qorv::Vector3(0, 2.5f, 0));
        thrown->ChangeState(CGameOidProp::kStateThrown);
        for (int i = 0; i < 45; ++i)
            Step();
        Qorv::Vector3 pos;
        thrown->GetProvidedPos(pos);
        if (human)
            EXPECT_LT(pos.y, -1.0f);
        else
            EXPECT_NEAR(1.0f, pos.y, 0.1f);
        // The hit must leave the lower prop in its state as well as in its place.
        EXPECT_EQ(CGameOidProp::kStateIdle, below->GetState());
        // Both must be gone before the next pass, which puts its props in the same spots.
        CGameObject::DestroyObject(below);
        CGameObject::DestroyObject(thrown);
        CGameObject::PurgeDeadObjects();
    }
}

TEST_F(PropMotionTest, ADroppedPropFallsSettlesAndReturnsToIdle)
{
    PhysicsManager::SetGravity(-9.8f);
    Ground ground;
    CGameOidProp* prop = Make(Qorv::Vector3(0, 3, 0));
    prop->ChangeState(CGameOidProp::kStateThrown);
    // At the top of the toss, about six ticks in, the speed is nearly zero. The measure starts
    // near 4 and has only decayed to about 2 by then, so the prop must not count as settled in
    // mid-air.
    prop->GetPhysicsBody()->SetVelocity(Qorv::Vector3(0, 2, 0)); // tossed up
    // Doubles as the mark for not settled yet. If the prop never settles it stays -1 and the check
    // after the loop fails.
    int settledAt = -1;
    for (int i = 0; i < 150 && settledAt < 0; ++i)
    {
        Step();
        if (prop->UpdateAndCheckSettled(QorvTest::kTick30Hz))
        {
            settledAt = i;
            prop->ChangeState(CGameOidProp::kStateIdle); // as the throw code does
        }
    }
    ASSERT_GT(settledAt, 20); // the fall and the decay take their time
    Qorv::Vector3 pos;
    prop->GetProvidedPos(pos);
    EXPECT_NEAR(0.5f, pos.y, 0.1f); // a unit box on the ground
    EXPECT_EQ(CGameOidProp::kBodyKeyframedAtRest, prop->GetPhysicsBodyState());
    EXPECT_TRUE(PhysicsPhases(prop).empty());
    // Back at rest the body is keyframed, so gravity must not move it. That is why the heights are
    // compared exactly.
    for (int i = 0; i < 10; ++i)
        Step();
    Qorv::Vector3 after;
    prop->GetProvidedPos(after);
    EXPECT_EQ(pos.y, after.y);
}

TEST_F(PropMotionTest, ABodyRemovedInsideTheContactCallbackLeavesTheWorldAfterTheStep)
{
    PhysicsManager::SetGravity(-9.8f);
    Ground ground;
    // The unit box starts with its bottom at y -0.45, already sunk into the ground, so contact
    // comes within the first steps.
    CarriedOnTouchProp* prop = Make<CarriedOnTouchProp>(Qorv::Vector3(0, 0.05f, 0));
    prop->ChangeState(CGameOidProp::kStateThrown);
    for (int i = 0; i < 10 && !prop->mbTouched; ++i)
        Step();
    ASSERT_TRUE(prop->mbTouched);
    EXPECT_TRUE(prop->mbInWorldDuring);
    EXPECT_EQ(CGameOidProp::kStateCarried, prop->GetState());
    // The callback saw the body still in the world; once the step has ended, the removal asked for
    // there must have been carried out.
    EXPECT_EQ(nullptr, prop->GetPhysicsBody()->GetRigidBody()->GetKitBody()->GetWorld());
}

TEST_F(PropMotionTest, AvatarsPassOrStopAPropByWhoTheyAreAndWhetherAPlayerDrivesThem)
{
    PhysicsManager::SetGravity(-9.8f);
    // The flags give the expected outcome: stopped means it rests on top, flashes means it is
    // knocked aside with the shield lit, and neither means it falls through.
    const struct
    {
        uint32_t tag;
        bool active;
        int state;
        bool stopped;
        bool flashes;
    } cases[] = {
        {CGameOid::kTagZeth, true, CGameOidProp::kStateThrown, false, true}, // falls on the alien: knocked aside
        {CGameOid::kTagZeth, true, CGameOidProp::kStatePKHover, true, false},
        {CGameOid::kTagUfo, true, CGameOidProp::kStateThrown, false, false},
        {CGameOid::kTagUfo, false, CGameOidProp::kStateThrown, true, false},
        {CGameOid::kTagGorbo, true, CGameOidProp::kStateThrown, false, false},
        {CGameOid::kTagGorbo, false, CGameOidProp::kStateThrown, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tag);
        SCOPED_TRACE(c.active);
        SCOPED_TRACE(c.state);
        // Made anew for each case and destroyed at the end of the pass, after the prop above it
        // has been purged.
        StandInAvatar avatar(c.tag, c.active);
        CGameOidProp* prop = Make(Qorv::Vector3(0, 2.0f, 0));
        prop->ChangeState(c.state);
        for (int i = 0; i < 45; ++i)
            Step();
        Qorv::Vector3 pos;
        prop->GetProvidedPos(pos);
        // Checked in all cases, so a prop that is stopped or passes through must not light the
        // shield.
        EXPECT_EQ(c.flashes, avatar.miFlashes > 0);
        if (c.stopped)
            EXPECT_NEAR(1.0f, pos.y, 0.1f); // on the avatar's top
        else if (!c.flashes)
            EXPECT_LT(pos.y, -1.0f);
        else
        {
            Qorv::Vector3 v;
            // A plain fall has no sideways speed. The limit of 0.01 on the square asks for more
            // than 0.1 in the horizontal plane.
            prop->GetVelocity(v);
            EXPECT_GT(v.x * v.x + v.z * v.z, 0.01f) << "knocked aside";
        }
        CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
    }
}

TEST_F(PropMotionTest, ABodyWhoseShapeIsOffsetTurnsAboutTheShapesCentreAndRestsUpright)
{
    PhysicsManager::SetGravity(-9.8f);
    Ground ground;
    // The box lies beside the prop's origin, further out than its half width:
    // turning about the origin, it would tip over the edge.
    mBox.mOffset = Qorv::Vector3(1.0f, 0.5f, 0.0f);
    // With the offset the box spans x 0.5 to 1.5, so the origin is not above its base. The
    // vertical offset equals the half height, which puts the origin level with the bottom and
    // makes the expected resting height 0.
    CGameOidProp* prop = Make(Qorv::Vector3(0, 2.0f, 0));
    prop->ChangeState(CGameOidProp::kStateThrown);
    for (int i = 0; i < 90; ++i)
        Step();
    Qorv::Vector3 pos;
    prop->GetProvidedPos(pos);
    EXPECT_NEAR(0.0f, pos.x, 0.02f);
    EXPECT_NEAR(0.0f, pos.y, 0.05f); // the shape's bottom at the origin's height, on the ground
    EXPECT_NEAR(0.0f, pos.z, 0.02f);
    Qorv::Quat rot;
    prop->GetPhysicsBody()->GetRot(rot);
    EXPECT_NEAR(0.0f, rot.x, 0.01f);
    EXPECT_NEAR(0.0f, rot.z, 0.01f);
    // The absolute value is taken because a quaternion and its negative stand for the same
    // rotation. Near 1 it also limits any turn about y, which the x and z checks do not cover.
    EXPECT_NEAR(1.0f, std::fabs(rot.w), 0.01f);
}

} // namespace

namespace {

// A prop resting on the ground keeps the speed it is given when thrown or
// hurled: it travels about v*t in the first ticks, whatever its shape.
TEST_F(PropMotionTest, APropRestingOnTheGroundKeepsItsThrowSpeed)
{
    PhysicsManager::SetGravity(-9.8f);
    Ground ground;
    CPhysicsParams barrel;
    barrel.muShapeKind = CPhysicsParams::kShapeCylinder;
    barrel.mDimensions = Qorv::Vector3(0.5f, 1.2f, 0.5f);
    barrel.muMotionType = CPhysicsParams::kMotionDynamic;
    barrel.mfMass = 10.0f;
    barrel.mfFriction = 0.8f;
    mBox.mfFriction = 0.8f;
    // The data's buoyancy (its centre 1 m down, a drag that stops a body) must not act on dry land.
    mBlock.mfBuoyancyCenter = -1.0f;
    mBlock.mfBuoyancy = 5.0f;
    mBlock.mfWaterDrag = 1.6f;
    for (const CPhysicsParams* params :
         {static_cast<const CPhysicsParams*>(&mBox), static_cast<const CPhysicsParams*>(&barrel)})
    {
        // 0 throws by PKThrow, 1 hurls between steps, and 2 hurls from a contact callback while
        // the step is running. All three must give the same travel.
        for (int how : {0, 1, 2})
        {
            const bool hurled = how != 0;
            SCOPED_TRACE(params == &mBox ? "box" : "upright cylinder");
            SCOPED_TRACE(how == 0 ? "thrown" : how == 1 ? "hurled" : "hurled inside the step");
            mBlock.mpPhysicsParams = params;
            // Half the height puts the bottom on the ground: y 0.5 for the box, 0.6 for the
            // cylinder.
            CGameOidProp* prop = Make(Qorv::Vector3(0, 0.5f * params->mDimensions.y, 0));
            for (int i = 0; i < 10; ++i)
                Step(); // at rest on the ground
            ASSERT_EQ(CGameOidProp::kStateIdle, prop->GetState());
            Qorv::Vector3 start;
            prop->GetProvidedPos(start);
            const Qorv::Vector3 velocity(6.0f, 3.0f, 0.0f);
            HurlOnTouchProp* hurler = nullptr;
            if (how == 2)
            {
                // Stands 5 to the side so that it does not touch the target. Its bottom starts 0.1
                // above the ground, a fall of about 0.14 s, so the contact comes well within the
                // ten steps allowed.
                hurler = Make<HurlOnTouchProp>(Qorv::Vector3(-5, 0.6f, 0));
                hurler->ChangeState(CGameOidProp::kStateThrown);
                hurler->mpTarget = prop;
                hurler->mVelocity = velocity;
                for (int i = 0; i < 10 && hurler->mpTarget; ++i)
                    Step();
            }
            else if (hurled)
                prop->ThrowByExplosion(velocity, 0, kDamageThrownObject);
            else
                prop->PKThrow(velocity, 0);
            // Also catches a hurler that never touched the ground, as the target would then still
            // be idle.
            ASSERT_EQ(CGameOidProp::kStateThrown, prop->GetState());
            constexpr int kTicks = 6;
            for (int i = 0; i < kTicks; ++i)
            {
                prop->PreCollideUpdate(QorvTest::kTick30Hz); // the state's tick, as the game runs it
                Step();
            }
            Qorv::Vector3 pos;
            prop->GetProvidedPos(pos);
            // Six ticks are 0.2 s, so speed 6 should carry the prop 1.2 along x. Ground friction
            // that took hold at the start would leave it well short of that.
            EXPECT_NEAR(velocity.x * kTicks * QorvTest::kTick30Hz, pos.x - start.x, 0.15f);
            // Speed 3 upwards for 0.2 s less the pull of gravity gives 0.6 - 0.2 = 0.4, so 0.3
            // leaves some room for the step size.
            EXPECT_GT(pos.y - start.y, 0.3f) << "rising";
            CGameObject::DestroyObject(prop);
            if (hurler)
                CGameObject::DestroyObject(hurler);
            CGameObject::PurgeDeadObjects();
        }
    }
}

} // namespace
