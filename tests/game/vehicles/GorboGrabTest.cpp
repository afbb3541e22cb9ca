// The mech's hand and special attacks: the throw's lead test and its
// fallbacks, a grab that misses, targeting held while the hand is busy, the
// belch's fan of marks and its damage, the heat beam's wrapped and limited
// aim, and every way the beam goes off.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "framework/event/EventRegistry.h"
#include "game/actors/CRidableVehicle.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/vehicles/CGameOidGorboTargeting.h"
#include "tests/game/vehicles/GorboMechTest.h"

namespace {

using Qorv::Vector3;

// A prop the mech holds or burns: it records its throw and the damage it takes.
class GrabTestProp : public CGameOidProp
{
public:
    // Keeps a pointer to the caller's block, which must outlive the prop. The health of 100 makes
    // it count as live for the belch.
    explicit GrabTestProp(const CParamBlockProp* block, uint32_t tag = kTagProp)
    {
        mpParamBlock = block;
        SetGameOidType(tag);
        mfHealth = 100.0f;
    }
    // Records the throw in place of flying, so the prop stays where it was and the tests can
    // compare the exact direction and speed. The count shows that one throw action throws once.
    void GorboThrow(const Vector3& dir, float speed, int) override
    {
        mThrowDir = dir;
        mfThrowSpeed = speed;
        ++miThrows;
    }
    void PutDown() override { ++miPutDowns; }
    Vector3 mThrowDir;
    float mfThrowSpeed = 0.0f;
    int miThrows = 0;
    int miPutDowns = 0;
    float mfDamage = 0.0f;
    int miDamageAction = -1;
    int miDamageType = -1;

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Vector3&, EInflictorType) override
    {
        // Adds up without lowering mfHealth, so the prop stays live however often it is hit. Two
        // half-second ticks at 40 a second would read 40 here.
        mfDamage += amount;
        miDamageAction = action;
        miDamageType = type;
    }
};

// A car the belch reaches: it records how long its drop-off is held.
class GrabTestCar : public GrabTestProp, public CRidableVehicle
{
public:
    explicit GrabTestCar(const CParamBlockProp* block) : GrabTestProp(block) { _addKind(kKindCar); }
    // The two bases sit at different addresses inside the car, and the result travels as a void
    // pointer. The cast has to pick the CRidableVehicle part before that conversion, or the caller
    // would read the wrong part of the object.
    void* GetAs(const void* classInfo) override
    {
        if (classInfo == &CRidableVehicle::s_ClassInfo)
            return static_cast<CRidableVehicle*>(this);
        return GrabTestProp::GetAs(classInfo);
    }
    CGameOid& GetVehicleOid() override { return *this; }
    bool IsRidable() const override { return false; }
    void UpdateRider(Vector3&, Qorv::Quat&, Qorv::Quat&) const override {}
    bool CanBumpZeth() const override { return false; }
    bool IsBeingCarried() const override { return false; }
    void GetVelocity(Vector3& out) const override { out = Vector3(); }
    const Vector3& GetPosition() const override { return mPosition; }
    void SuppressDropOff(float seconds) override { mfHeldFor = seconds; }
    // Starts at -1 so that a test can tell a call from no call; the drop-off test sets it back to
    // -1 between ticks for the same reason.
    float mfHeldFor = -1.0f;
};

// Lets a test choose the targeting's pick without a world to search.
class GrabTestTargeting : public CGameOidGorboTargeting
{
public:
    using CGameOidGorboTargeting::CGameOidGorboTargeting;
    // Feeds the pick through the class's own candidate and publish steps, so GetTarget answers as
    // it would after a search. Null leaves the slot empty and so clears the target.
    void Choose(CGameOid* object)
    {
        // Without the reset an earlier candidate would still be there to compete with the new one,
        // and null could not clear the pick.
        maCandidates[kTargetSlotAny] = SCandidate();
        if (object)
            _accumulateTarget(0.0f, object);
        _targetsFromCandidates();
    }
};

// Opens single steps of the mech to the tests, so each can run without the whole update around it.
// The targeting is opened so the fixture can replace it, and the belch targets so a test can size
// them.
class GrabMech : public QorvTest::DrivenMech
{
public:
    using CGameOidGorbo::_aimHeatBeamAt;
    using CGameOidGorbo::_calculateBelchDecalRays;
    using CGameOidGorbo::_doGorboThrow;
    using CGameOidGorbo::_doGrabAction;
    using CGameOidGorbo::_doHeatBeamAction;
    using CGameOidGorbo::_stopHeatBeamAction;
    using CGameOidGorbo::_updateBelch;
    using CGameOidGorbo::_updateGrabThrowTargeting;
    using CGameOidGorbo::_updateHeatBeam;
    using CGameOidGorbo::mpTargeting;
    using CGameOidGorbo::maBelchDecalTargets;
};

// The pointer given at registration comes back as count. The tests pass the address of a local, so
// they must unregister before that local goes out of scope.
void grabCountEvent(Qorv::Event&, void* count)
{
    ++*static_cast<int*>(count);
}

// Holds a second mech, mGrab, with full charge, a replaceable target pick and props that live
// until TearDown. Tests place props with Prop, pick one with Targeting().Choose and then call one
// action of the mech directly.
class GorboGrabTest : public QorvTest::GorboMechTest
{
protected:
    void SetUp() override
    {
        GorboMechTest::SetUp();
        mGrab.SetParams(&mParams);
        mGrab.SetMaxCharge(100.0f);
        mGrab.SetCharge(100.0f);
        mGrab.mbDriven = true;
        // All props made by Prop share this block, so they can all be carried unless a test swaps
        // the block.
        mPropBlock.muFlagsA = CParamBlockProp::kCarryableByBigGorbo;
        mParams.mfMinThrowSpeed = 15.0f;
        mParams.mfMaxThrowSpeed = 30.0f;
        mParams.mfMaxThrowAngle = 45.0f * Qorv::kRadiansPerDegree;
        // Targeting() casts to this type without a check, so the pointer must not be given another
        // kind of targeting.
        mGrab.mpTargeting.reset(new GrabTestTargeting(&mGrab));
    }
    void TearDown() override
    {
        // The order matters: first the targeting that may still point at a prop, then the held
        // prop, then word to the mech that each prop is going, and after that the props
        // themselves.
        mGrab.mpTargeting.reset();
        if (mGrab.GetCarriedProp())
            mGrab.SetCarriedProp(nullptr);
        for (const auto& prop : mProps)
            mGrab.OnGameObjectDestroyed(prop.get());
        mProps.clear();
        GorboMechTest::TearDown();
    }
    // The reference stays good when later calls grow the vector, since the vector moves the owning
    // pointers and not the props.
    GrabTestProp& Prop(const Vector3& at, uint32_t tag = CGameOid::kTagProp)
    {
        mProps.emplace_back(new GrabTestProp(&mPropBlock, tag));
        mProps.back()->InitializePosition(at, Qorv::Quat());
        return *mProps.back();
    }
    GrabTestTargeting& Targeting() { return *static_cast<GrabTestTargeting*>(mGrab.mpTargeting.get()); }

    // Declared before the props and the mech, so it is destroyed after both and the props' block
    // pointers stay valid to the end.
    CParamBlockProp mPropBlock;
    std::vector<std::unique_ptr<GrabTestProp>> mProps;
    GrabMech mGrab;
};

// Where a throw from the origin at the direction and speed is after t seconds under gravity g.
Vector3 grabFlight(const Vector3& dir, float speed, float g, float t)
{
    // The direction must have length 1, since it is scaled by the speed alone. Straight ahead at
    // 15 for one second under 9.8 gives (0, -4.9, 15).
    return dir * (speed * t) - Vector3(0.0f, 0.5f * g * t * t, 0.0f);
}

TEST(GorboTestThrow, LeadsAStillOrMovingTargetAndFailsWhatItCannotReach)
{
    const float g = 9.8f;
    Vector3 dir;
    float speed = 0.0f;
    // A motionless target at the origin: no flight, no lift.
    ASSERT_TRUE(TestThrow(Vector3(), Vector3(), Vector3(), 15.0f, 0.9f, g, dir, speed));
    EXPECT_FLOAT_EQ(1.0f, dir.z);
    EXPECT_FLOAT_EQ(0.0f, dir.y);
    EXPECT_FLOAT_EQ(15.0f * 0.9f, speed);

    struct
    {
        const char* what;
        Vector3 target;
        Vector3 velocity;
        float speed;
        float cosine;
        bool hits;
    } cases[] = {
        {"still, 12 m ahead", Vector3(0.0f, 0.0f, 12.0f), Vector3(), 15.0f, 0.9f, true},
        {"crossing, 20 m ahead", Vector3(0.0f, 0.0f, 20.0f), Vector3(3.0f, 0.0f, 0.0f), 30.0f, 0.7071f, true},
        {"receding faster than the throw closes", Vector3(0.0f, 0.0f, 12.0f), Vector3(0.0f, 0.0f, 14.0f), 15.0f,
         0.9f, false},
        {"receding exactly as fast: never reached", Vector3(0.0f, 0.0f, 12.0f), Vector3(0.0f, 0.0f, 13.5f), 15.0f,
         0.9f, false},
        {"crossing faster than the throw", Vector3(0.0f, 0.0f, 12.0f), Vector3(14.0f, 0.0f, 0.0f), 15.0f, 0.9f,
         false},
        {"too far for the lift of c = 0.9", Vector3(0.0f, 0.0f, 60.0f), Vector3(), 15.0f, 0.9f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool ok = TestThrow(c.target, c.velocity, Vector3(), c.speed, c.cosine, g, dir, speed);
        ASSERT_EQ(c.hits, ok);
        // After a failure the direction and speed have no meaning to check.
        if (!ok)
            continue;
        EXPECT_NEAR(1.0f, Qorv::VectorLength(dir), 1e-4f);
        EXPECT_LE(speed, c.speed + 1e-3f);
        // The thrown prop meets the moving target at the flight time.
        const float flight = c.target.z / (speed * dir.z - c.velocity.z);
        // The flight time above divides the distance along z by the closing speed along z, which
        // works because each target lies straight ahead of a thrower at the origin.
        const Vector3 at = grabFlight(dir, speed, g, flight);
        const Vector3 there = c.target + c.velocity * flight;
        EXPECT_NEAR(there.x, at.x, 0.05f);
        EXPECT_NEAR(there.y, at.y, 0.05f);
        EXPECT_NEAR(there.z, at.z, 0.05f);
    }
}

// The first throw has no pick and follows the torso at the largest angle and speed. The second has
// a pick too far away, so it keeps that angle and speed but turns toward the pick.
TEST_F(GorboGrabTest, AThrowWithoutATargetGoesAlongTheTorsoAndOneBeyondReachFallsBackTowardIt)
{
    int throws = 0;
    const uint64_t id = mGrab.MakeEventID(CGameOidGorbo::sThrowEvent);
    Qorv::RegisterForEvent(id, grabCountEvent, &throws);
    mParams.mpThrowSoundRef = Sound("throw");

    GrabTestProp& crate = Prop(Vector3());
    mGrab.SetCarriedProp(&crate);
    mGrab._doGorboThrow();
    ASSERT_EQ(1, crate.miThrows);
    Vector3 expected;
    Qorv::muFromSphericalToVec(expected, mGrab.GetTorsoYaw(), mParams.mfMaxThrowAngle, 1.0f);
    EXPECT_NEAR(expected.x, crate.mThrowDir.x, 1e-5f);
    EXPECT_NEAR(expected.y, crate.mThrowDir.y, 1e-5f);
    EXPECT_NEAR(expected.z, crate.mThrowDir.z, 1e-5f);
    EXPECT_FLOAT_EQ(30.0f, crate.mfThrowSpeed);
    EXPECT_EQ(nullptr, mGrab.GetCarriedProp());
    EXPECT_EQ(1, Played(mParams.mpThrowSoundRef));
    EXPECT_EQ(1, throws);

    // A target 200 m off to the right is out of both tests' reach.
    const float savedGravity = PhysicsManager::GetGravity();
    PhysicsManager::SetGravity(-9.8f);
    GrabTestProp& second = Prop(Vector3());
    // On level ground 30 m/s at 45 degrees carries 900 / 9.8, about 92 m, so 200 m cannot be
    // reached.
    GrabTestProp& far = Prop(Vector3(200.0f, 0.0f, 0.0f));
    mGrab.SetCarriedProp(&second);
    Targeting().Choose(&far);
    ASSERT_EQ(&far, Targeting().GetTarget(kTargetSlotAny));
    mGrab._doGorboThrow();
    ASSERT_EQ(1, second.miThrows);
    // The target lies along +x from the mech, which is a yaw of 90 degrees, and the expected z is
    // therefore 0.
    Qorv::muFromSphericalToVec(expected, Qorv::kPi * 0.5f, mParams.mfMaxThrowAngle, 1.0f);
    EXPECT_NEAR(expected.x, second.mThrowDir.x, 1e-4f);
    EXPECT_NEAR(expected.y, second.mThrowDir.y, 1e-4f);
    EXPECT_NEAR(0.0f, second.mThrowDir.z, 1e-4f);
    EXPECT_FLOAT_EQ(30.0f, second.mfThrowSpeed);
    EXPECT_EQ(2, throws);
    PhysicsManager::SetGravity(savedGravity);
    Targeting().Choose(nullptr);
    Qorv::UnregisterAllReceiversForEvent(id);
}

// A miss still starts the grab and keeps the attack busy; mbGrabbedProp staying false is what
// tells it from a successful one.
TEST_F(GorboGrabTest, AGrabWithNothingToTakeMissesAndABusyHandKeepsItsTarget)
{
    mGrab._doGrabAction();
    EXPECT_TRUE(mGrab.GetFlags().mbGrabObject);
    EXPECT_FALSE(mGrab.GetFlags().mbGrabbedProp);
    EXPECT_TRUE(mGrab.GetFlags().mbAttackBusy);
    EXPECT_EQ(nullptr, mGrab.GetCarriedProp());

    // Grabbing, throwing or eating: the targeting is not run, so the pick and its highlight stay.
    GrabTestProp& crate = Prop(Vector3(0.0f, 0.0f, 5.0f));
    Targeting().Choose(&crate);
    for (bool CGameOidGorbo::SFlags::*busy :
         {&CGameOidGorbo::SFlags::mbGrabObject, &CGameOidGorbo::SFlags::mbThrowing,
          &CGameOidGorbo::SFlags::mbGrabHuman})
    {
        // Cleared each time so that a single busy flag is set, which shows that any one of the
        // three is enough to hold the pick.
        mGrab.GetFlags() = CGameOidGorbo::SFlags();
        mGrab.GetFlags().*busy = true;
        mGrab._updateGrabThrowTargeting(kTick);
        EXPECT_EQ(&crate, Targeting().GetTarget(kTargetSlotAny));
    }
    Targeting().Choose(nullptr);
}

// Carries the same flags as a miss plus mbGrabbedProp, and the prop moves from being the
// highlighted pick to being held. The event fires once.
TEST_F(GorboGrabTest, AGrabTakesTheCarryableTargetAndTellsTheScriptWhatItHolds)
{
    int picked = 0;
    const uint64_t id = mGrab.MakeEventID(CGameOidGorbo::sPickedUpObjectEvent);
    Qorv::RegisterForEvent(id, grabCountEvent, &picked);
    GrabTestProp& crate = Prop(Vector3(0.0f, 0.0f, 5.0f));
    Targeting().Choose(&crate);
    mGrab._doGrabAction();
    EXPECT_EQ(&crate, mGrab.GetCarriedProp());
    EXPECT_TRUE(mGrab.GetFlags().mbGrabObject);
    EXPECT_TRUE(mGrab.GetFlags().mbGrabbedProp);
    EXPECT_FALSE(mGrab.GetFlags().mbGrabHuman);
    EXPECT_EQ(nullptr, mGrab.GetHighlightedTarget()) << "the highlight leaves what is now held";
    EXPECT_EQ(1, picked);
    // The held crate itself is let go in TearDown, before the props are freed.
    Targeting().Choose(nullptr);
    Qorv::UnregisterAllReceiversForEvent(id);
}

// The step is the sweep divided by the count, 60 / 5 = 12 degrees, and the marks are centred on
// the heading: 24, 12, 0, -12 and -24. They span 48 degrees, one step less than the full sweep.
TEST_F(GorboGrabTest, TheBelchFansItsMarksBySweepOverCountAndOnlyShortensThem)
{
    CParamBlockGorbo::SBelchDecals& fan = mParams.maBelchDecals[0];
    int dummySpawner = 0;
    fan.mpSpawner = &dummySpawner; // only its presence is read here
    fan.mfRange = 10.0f;
    fan.mfSweepAngle = 60.0f * Qorv::kRadiansPerDegree;
    // Sized by hand for the largest count in the table, so a row with more than five marks needs a
    // larger list.
    mGrab.maBelchDecalTargets.assign(5, Vector3());
    struct
    {
        int count;
        float rangeVariance;
    } cases[] = {{5, 0.0f}, {5, 0.3f}, {0, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        fan.miDecalsPerAttack = c.count;
        // A count of 0 would divide by zero, so the step is 0 there and the row expects no marks
        // at all.
        fan.mfStepAngle = c.count ? -fan.mfSweepAngle / static_cast<float>(c.count) : 0.0f;
        fan.mfRangeVariance = c.rangeVariance;
        mGrab._calculateBelchDecalRays(0);
        ASSERT_EQ(static_cast<unsigned>(c.count), mGrab.GetBelchDecalCount());
        for (int i = 0; i < c.count; ++i)
        {
            const Vector3 ray = mGrab.GetBelchDecalTarget(i) + Vector3(0.0f, 4.0f, 0.0f);
            // Measured on the ground plane, so the height of the mark does not enter the range.
            const float length = std::sqrt(ray.x * ray.x + ray.z * ray.z);
            // From +(n - 1)S/(2n) to -(n - 1)S/(2n) about the heading (0: along +z).
            const float expected = (2.0f - static_cast<float>(i)) * fan.mfSweepAngle / 5.0f;
            EXPECT_NEAR(expected, std::atan2(ray.x, ray.z), 1e-4f);
            EXPECT_LE(length, 10.0f + 1e-4f);
            // With a variance of 0.3 a mark may land from 7 to 10 m out; with 0 both bounds meet
            // at 10.
            EXPECT_GE(length, 10.0f * (1.0f - c.rangeVariance) - 1e-4f);
        }
    }
    // The dummy is a local, and mParams outlives this test body.
    fan.mpSpawner = nullptr;
}

TEST_F(GorboGrabTest, TheBelchBurnsLivePropsInItsZoneThatAreNotImmune)
{
    mParams.mafBelchDamagePerSec[0] = 40.0f;
    CParamBlockProp immune;
    immune.muFlagsB = CParamBlockProp::kImmuneToSpew;
    GrabTestProp& box = Prop(Vector3(0.0f, 0.0f, 4.0f));
    GrabTestProp& shielded = Prop(Vector3(0.0f, 0.0f, 5.0f));
    // Replaces the shared block for this prop alone, so the box beside it still burns.
    shielded.SetPropParameterBlock(&immune);
    mGrab.ZonePropEnter(CGameOidGorbo::kZoneBelch, &box);
    mGrab.ZonePropEnter(CGameOidGorbo::kZoneBelch, &shielded);
    // Damage is the rate times the tick: 40 * 0.5 = 20. The index 0 picks the same entry of the
    // damage table that was set above.
    mGrab._updateBelch(0.5f, 0);
    EXPECT_FLOAT_EQ(20.0f, box.mfDamage);
    EXPECT_EQ(kDamageActionBeam, box.miDamageAction);
    EXPECT_EQ(kDamageGorboBelch, box.miDamageType);
    EXPECT_FLOAT_EQ(0.0f, shielded.mfDamage);
    // Takes the props out again so the zone holds no pointer to them once they are freed.
    mGrab.ZonePropLeave(CGameOidGorbo::kZoneBelch, &box);
    mGrab.ZonePropLeave(CGameOidGorbo::kZoneBelch, &shielded);
}

// A car in the spew keeps its people for "Belch Car Dropoff Delay (sec)",
// held again each tick it is belched at, and burns like any prop.
TEST_F(GorboGrabTest, TheBelchHoldsACarsDropOffForTheBlocksDelay)
{
    mParams.mafBelchDamagePerSec[0] = 40.0f;
    mParams.mfBelchCarDropoffDelay = 2.5f;
    GrabTestCar car(&mPropBlock);
    car.InitializePosition(Vector3(0.0f, 0.0f, 4.0f), Qorv::Quat());
    mGrab.ZonePropEnter(CGameOidGorbo::kZoneBelch, &car);
    mGrab._updateBelch(0.5f, 0);
    EXPECT_FLOAT_EQ(2.5f, car.mfHeldFor);
    EXPECT_FLOAT_EQ(20.0f, car.mfDamage);
    // Put back to the uncalled value, so the second 2.5 can come from nothing but the second tick.
    car.mfHeldFor = -1.0f;
    mGrab._updateBelch(0.5f, 0);
    EXPECT_FLOAT_EQ(2.5f, car.mfHeldFor);
    // The car is a local and not one of mProps, so TearDown does not tell the mech that it is
    // gone; it has to leave the zone here.
    mGrab.ZonePropLeave(CGameOidGorbo::kZoneBelch, &car);
}

// The limits are chosen well inside the targets' angles, so that the rate shows on the first step
// and the angle limit after many.
TEST_F(GorboGrabTest, TheBeamWrapsTheYawOnceThenLimitsItsRateAndAnglesWithPitchUpAndDownApart)
{
    mParams.mfHBMaxYaw = 60.0f * Qorv::kRadiansPerDegree;
    mParams.mfHBMaxYawRate = 90.0f * Qorv::kRadiansPerDegree;
    mParams.mfHBMaxPitchRate = 90.0f * Qorv::kRadiansPerDegree;
    mParams.mfHBMaxUpPitch = 20.0f * Qorv::kRadiansPerDegree;
    mParams.mfHBMaxDownPitch = 40.0f * Qorv::kRadiansPerDegree;
    mGrab.SetFacingYaw(0.0f);
    // 190 degrees to the left is 170 to the right: the first step turns right.
    Vector3 target;
    Qorv::muGetHeadingVecFromYaw(target, -190.0f * Qorv::kRadiansPerDegree);
    mGrab._aimHeatBeamAt(target * 50.0f, 0.1f);
    // One step may turn 90 * 0.1 = 9 degrees. A positive result shows the wrap: without it the
    // beam would head left toward -190.
    EXPECT_NEAR(9.0f * Qorv::kRadiansPerDegree, mGrab.GetHeatBeamYaw(), 1e-4f);
    // At 9 degrees a step the limit of 60 is met on the seventh step in all, and the steps after
    // that must not pass it.
    for (int i = 0; i < 20; ++i)
        mGrab._aimHeatBeamAt(target * 50.0f, 0.1f);
    EXPECT_NEAR(60.0f * Qorv::kRadiansPerDegree, mGrab.GetHeatBeamYaw(), 1e-4f) << "held at the yaw limit";

    // Upward pitch is negative. Both targets are about 45 degrees off level, past the limit of 20
    // up and of 40 down.
    struct
    {
        float y;
        float pitch;
    } cases[] = {{50.0f, -20.0f}, {-50.0f, 40.0f}};
    for (const auto& c : cases)
    {
        // The second case has to swing from -20 to 40, which takes seven steps at 9 degrees, so 30
        // are ample.
        for (int i = 0; i < 30; ++i)
            mGrab._aimHeatBeamAt(Vector3(0.0f, c.y, 50.0f), 0.1f);
        EXPECT_NEAR(c.pitch * Qorv::kRadiansPerDegree, mGrab.GetHeatBeamPitch(), 1e-4f);
    }
}

TEST_F(GorboGrabTest, TheBeamGoesOffOnReleaseModeChangeAndEveryForcedStop)
{
    // The mode has to be unlocked before it can be set, and the assert below stops the test early
    // if it is not.
    Unlock(CInventoryManager::kUpgradeableHeatBeamEyes);
    ASSERT_TRUE(mGrab._setGorboAttackMode(CGameOidGorbo::kAttackHeatBeam));
    // Starts the beam, then holds the attack, because a tick without the hold turns the beam off,
    // as the first case shows. A failed assert in here leaves just the lambda, and the test goes
    // on.
    auto on = [&] {
        mGrab._doHeatBeamAction();
        mGrab.Hold(ProtoControls::ACTION_GORBO_ATTACK_HELD);
        mGrab._updateHeatBeam(kTick);
        ASSERT_TRUE(mGrab.GetFlags().mbHeatBeamActive);
        ASSERT_TRUE(mGrab.GetFlags().mbPointerEnabled);
    };
    // The aim must return to zero as well, or the next beam would start from where the last one
    // pointed.
    auto expectOff = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(mGrab.GetFlags().mbHeatBeamActive);
        EXPECT_FALSE(mGrab.GetFlags().mbPointerEnabled) << "the pointer request is given back";
        EXPECT_FLOAT_EQ(0.0f, mGrab.GetHeatBeamYaw());
        EXPECT_FLOAT_EQ(0.0f, mGrab.GetHeatBeamPitch());
    };
    on();
    mGrab.Hold(ProtoControls::ACTION_GORBO_ATTACK_HELD, false);
    mGrab._updateHeatBeam(kTick);
    expectOff("released");

    on();
    Unlock(CInventoryManager::kUpgradeableSpew);
    ASSERT_TRUE(mGrab._setGorboAttackMode(CGameOidGorbo::kAttackBelch));
    // The attack is still held from on(), so it is the change of mode that ends the beam.
    mGrab._updateHeatBeam(kTick);
    expectOff("another mode");
    // Back to the beam's mode, which the cases below need to start it again.
    ASSERT_TRUE(mGrab._setGorboAttackMode(CGameOidGorbo::kAttackHeatBeam));

    on();
    // No update follows, so the knock-down itself has to stop the beam.
    mGrab.KnockDown(Vector3(0.0f, 0.0f, 1.0f));
    expectOff("knocked down");

    on();
    mGrab.SetCharge(0.0f);
    // The empty battery takes effect in this step. The mech has no charge left afterwards, so a
    // case added below must refill it first.
    mGrab._updateChargeState(kTick);
    expectOff("the battery empty");
}

} // namespace
