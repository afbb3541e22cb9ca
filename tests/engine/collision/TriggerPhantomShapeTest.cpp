// Trigger bodies in the physics world: enters once per body, leaves inside the
// step unless an owner defers them, re-entry before the deferred leaves are
// processed, both owners told once (two triggers too), listen-only triggers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/support/MotionExpect.h"

namespace {

// Logs each enter and leave in the order they arrive, so a test can check both how many calls came
// and which partner was passed. A null partner is stored like any other, which the test with the
// destroyed owner relies on.
struct TriggerOwner final : CRigidBodyOwner
{
    std::vector<CRigidBodyOwner*> entered;
    std::vector<CRigidBodyOwner*> left;
    int GetRigidBodyOwnerType() const override { return 5; }
    void BodyEnter(CRigidBodyOwner* other) override { entered.push_back(other); }
    void BodyLeave(CRigidBodyOwner* other) override { left.push_back(other); }
};

class TriggerPhantomShapeTest : public ::testing::Test
{
protected:
    // The movers in these tests are keyframed, so keyframed bodies have to take part in collision.
    // They are moved by SetPosition alone, and an overlap is noticed at the next Poll, not when
    // the position is set.
    void SetUp() override
    {
        PhysicsManager::Init(0.0f);
        PhysicsManager::SetKeyframedObjectsCollide(true);
        PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-100, -100, -100), Qorv::Vector3(100, 100, 100));
        PhysicsManager::SetGravity(0.0f);
    }
    void TearDown() override
    {
        // Pending leaves and the deferral set are static and would carry over into the next test.
        // They are flushed first, while the bodies still exist.
        TriggerPhantomShape::ProcessDeferredLeaves();
        for (CGameRigidBody* body : mBodies)
            body->Release();
        PhysicsManager::Shutdown();
        // Gravity is static too, so the value set by SetUp is replaced for whatever runs next in
        // the same process.
        PhysicsManager::SetGravity(-9.8f);
    }

    // Puts the trigger shape inside a bounding volume: the box gives the extent, the trigger does
    // the reporting. The argument is a half extent, so {2, 2, 2} reaches from -2 to 2 on each
    // axis. The owner goes both to the trigger and to the body around it.
    CGameRigidBody* MakeZone(TriggerOwner& owner, const Qorv::PhysicsKit::Vec3& half)
    {
        TriggerPhantomShape* trigger = new TriggerPhantomShape(&owner);
        Qorv::PhysicsKit::Shape* box = Qorv::PhysicsKit::Shape::CreateBox(half);
        Qorv::PhysicsKit::Shape* volume = Qorv::PhysicsKit::Shape::CreateBoundingVolume(box, trigger->GetKitShape());
        // Gives up the creation references; from here on the volume keeps the box and the trigger
        // alive.
        box->RemoveReference();
        trigger->RemoveReference();
        return Make(volume, owner, Qorv::PhysicsKit::MotionKind::Fixed);
    }
    // Takes over the caller's reference to the shape, so a caller must not release it again. The
    // body's own reference stays in mBodies until TearDown.
    CGameRigidBody* Make(Qorv::PhysicsKit::Shape* shape, TriggerOwner& owner, Qorv::PhysicsKit::MotionKind motion)
    {
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = shape;
        desc.motion = motion;
        CGameRigidBody* body = CGameRigidBody::Create(desc, &owner);
        shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mBodies.push_back(body);
        return body;
    }
    // A keyframed body of two small spheres 1 apart along x.
    CGameRigidBody* MakePair(TriggerOwner& owner)
    {
        Qorv::PhysicsKit::Shape* parts[2] = {Qorv::PhysicsKit::Shape::CreateSphere(0.1f),
                                             Qorv::PhysicsKit::Shape::CreateSphere(0.1f)};
        const Qorv::PhysicsKit::Vec3 offsets[2] = {{-0.5f, 0, 0}, {0.5f, 0, 0}};
        const Qorv::PhysicsKit::Rotation rotations[2];
        Qorv::PhysicsKit::Shape* compound = Qorv::PhysicsKit::Shape::CreateCompound(parts, offsets, rotations, 2);
        parts[0]->RemoveReference();
        parts[1]->RemoveReference();
        return Make(compound, owner, Qorv::PhysicsKit::MotionKind::Keyframed);
    }

    // Members rather than locals, so they are still alive when TearDown flushes the leaves and
    // releases the bodies.
    TriggerOwner mZoneOwner;
    TriggerOwner mOtherOwner;
    TriggerOwner mSecondZoneOwner;
    // Holds one reference per body. A test that releases a body early must also take it out of
    // here, or TearDown releases it a second time.
    std::vector<CGameRigidBody*> mBodies;
};

TEST_F(TriggerPhantomShapeTest, ABodyWithTwoPartsInsideEntersOnceAndLeavesWhenItsLastPartLeaves)
{
    MakeZone(mZoneOwner, {2, 2, 2});
    CGameRigidBody* mover = MakePair(mOtherOwner);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // Both spheres are inside, yet the zone counts the body and not its parts, so one enter is
    // reported to each side.
    ASSERT_EQ(1u, mZoneOwner.entered.size());
    EXPECT_EQ(&mOtherOwner, mZoneOwner.entered[0]);
    ASSERT_EQ(1u, mOtherOwner.entered.size());
    EXPECT_EQ(&mZoneOwner, mOtherOwner.entered[0]);

    // The spheres move to x = 1.7 and x = 2.7, on either side of the zone's face at x = 2.
    mover->SetPosition(Qorv::Vector3(2.2f, 0, 0)); // one part still inside
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // Flushing shows that no leave was merely waiting.
    TriggerPhantomShape::ProcessDeferredLeaves();
    EXPECT_TRUE(mZoneOwner.left.empty());

    mover->SetPosition(Qorv::Vector3(10, 0, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // Nobody asked for a deferral, so the leave has already been delivered by the time Poll
    // returns.
    EXPECT_EQ(0u, TriggerPhantomShape::GetDeferredLeaveCount());
    ASSERT_EQ(1u, mZoneOwner.left.size());
    EXPECT_EQ(&mOtherOwner, mZoneOwner.left[0]);
    ASSERT_EQ(1u, mOtherOwner.left.size());
    EXPECT_EQ(1u, mZoneOwner.entered.size());
}

TEST_F(TriggerPhantomShapeTest, LeavingAndEnteringAgainBeforeTheLeavesAreProcessedReportsNeither)
{
    MakeZone(mZoneOwner, {2, 2, 2});
    CGameRigidBody* mover = MakePair(mOtherOwner);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // The request comes from the moving body's owner, not the zone's; one side asking is enough to
    // hold back the leave for both.
    ASSERT_TRUE(TriggerPhantomShape::DeferLeavesOf(&mOtherOwner));
    mover->SetPosition(Qorv::Vector3(10, 0, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    EXPECT_EQ(1u, TriggerPhantomShape::GetDeferredLeaveCount());
    EXPECT_TRUE(mZoneOwner.left.empty());
    // The body is back before the pending leave was reported. That cancels the leave and raises no
    // second enter, so for the owners it never left.
    mover->SetPosition(Qorv::Vector3(0, 0, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    TriggerPhantomShape::ProcessDeferredLeaves();
    EXPECT_EQ(1u, mZoneOwner.entered.size());
    EXPECT_TRUE(mZoneOwner.left.empty());
}

TEST_F(TriggerPhantomShapeTest, RemovingTheTriggerFromTheWorldReportsTheLeaveToBothOwners)
{
    CGameRigidBody* zone = MakeZone(mZoneOwner, {2, 2, 2});
    MakePair(mOtherOwner);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // No Poll follows: taking the body out of the world reports the leaves by itself. The body
    // stays in mBodies, because removal does not give up the fixture's reference.
    PhysicsManager::RemoveEntity(zone);
    ASSERT_EQ(1u, mZoneOwner.left.size());
    EXPECT_EQ(&mOtherOwner, mZoneOwner.left[0]);
    ASSERT_EQ(1u, mOtherOwner.left.size());
    EXPECT_EQ(&mZoneOwner, mOtherOwner.left[0]);
}

TEST_F(TriggerPhantomShapeTest, TheDeferralSetHoldsFourOwnersAndIsEmptiedByProcessing)
{
    TriggerOwner owners[5];
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(TriggerPhantomShape::DeferLeavesOf(&owners[i]));
    // The set is full at this point, so success here means that an owner already present is
    // recognised before the limit is applied.
    EXPECT_TRUE(TriggerPhantomShape::DeferLeavesOf(&owners[0])); // already in
    EXPECT_FALSE(TriggerPhantomShape::DeferLeavesOf(&owners[4]));
    TriggerPhantomShape::ProcessDeferredLeaves();
    EXPECT_TRUE(TriggerPhantomShape::DeferLeavesOf(&owners[4]));

    // Processing emptied the set: the zone's leave now comes inside the step.
    TriggerPhantomShape::ProcessDeferredLeaves();
    MakeZone(mZoneOwner, {2, 2, 2});
    CGameRigidBody* mover = MakePair(mOtherOwner);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    mover->SetPosition(Qorv::Vector3(10, 0, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // The leave arrived without a call to ProcessDeferredLeaves after the step.
    EXPECT_EQ(1u, mZoneOwner.left.size());
}

// Both triggers see the pair; each tells its own owner only, whether the leave
// comes inside the step or is deferred.
TEST_F(TriggerPhantomShapeTest, TwoOverlappingTriggersTellEachOwnerOneEnterAndOneLeave)
{
    // Runs the same meeting twice, once with the leave reported in the step and once with it held
    // back.
    for (const bool deferred : {false, true})
    {
        SCOPED_TRACE(deferred ? "deferred leave" : "leave inside the step");
        TriggerOwner zone;
        TriggerOwner second;
        MakeZone(zone, {2, 2, 2});
        // The moving body is itself a zone, so each side has a trigger that sees the other.
        CGameRigidBody* mover = MakeZone(second, {1, 1, 1});
        mover->SetMotionKind(Qorv::PhysicsKit::MotionKind::Keyframed); // two fixed bodies never meet
        PhysicsManager::Poll(QorvTest::kTick30Hz);
        ASSERT_EQ(1u, zone.entered.size());
        EXPECT_EQ(&second, zone.entered[0]);
        ASSERT_EQ(1u, second.entered.size());
        EXPECT_EQ(&zone, second.entered[0]);

        if (deferred)
            ASSERT_TRUE(TriggerPhantomShape::DeferLeavesOf(&zone));
        mover->SetPosition(Qorv::Vector3(10, 0, 0));
        PhysicsManager::Poll(QorvTest::kTick30Hz);
        // Two triggers are involved, but the pair leaves a single pending entry.
        EXPECT_EQ(deferred ? 1u : 0u, TriggerPhantomShape::GetDeferredLeaveCount());
        TriggerPhantomShape::ProcessDeferredLeaves();
        ASSERT_EQ(1u, zone.left.size());
        EXPECT_EQ(&second, zone.left[0]);
        ASSERT_EQ(1u, second.left.size());
        EXPECT_EQ(&zone, second.left[0]);

        // The owners are locals of this round, so their bodies must go before the round ends.
        // Clearing the list keeps TearDown from releasing them again, and the next round starts
        // without them.
        for (CGameRigidBody* body : mBodies)
            body->Release();
        mBodies.clear();
    }
}

// A listen-only trigger hears what it meets; neither a trigger nor a plain
// body it meets hears of it, on entering or on leaving (inside the step or deferred).
TEST_F(TriggerPhantomShapeTest, AListenOnlyTriggerIsHeardByNothingItMeets)
{
    TriggerOwner sensor;
    CGameRigidBody* body = MakeZone(sensor, {2, 2, 2});
    body->SetMotionKind(Qorv::PhysicsKit::MotionKind::Keyframed);
    // Set before the first Poll, so that the very first enter is already covered.
    TriggerPhantomShape::Of(body->GetKitBody())->SetListenOnly(true);
    MakeZone(mSecondZoneOwner, {1, 1, 1});
    // The spheres land at x = 1.2 and x = 2.2. With a radius of 0.1 the nearer one starts at 1.1,
    // outside the second zone's face at 1 but inside the sensor's at 2.
    MakePair(mOtherOwner)->SetPosition(Qorv::Vector3(1.7f, 0, 0)); // inside the sensor only
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    // One enter for the second zone and one for the pair.
    EXPECT_EQ(2u, sensor.entered.size());
    EXPECT_TRUE(mSecondZoneOwner.entered.empty());
    EXPECT_TRUE(mOtherOwner.entered.empty());

    // Only the pair's leave is deferred; the second zone's comes inside the step, so one move
    // covers both paths.
    ASSERT_TRUE(TriggerPhantomShape::DeferLeavesOf(&mOtherOwner));
    body->SetPosition(Qorv::Vector3(20, 0, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    TriggerPhantomShape::ProcessDeferredLeaves();
    EXPECT_EQ(2u, sensor.left.size());
    EXPECT_TRUE(mSecondZoneOwner.left.empty());
    EXPECT_TRUE(mOtherOwner.left.empty());
}

TEST_F(TriggerPhantomShapeTest, AnOwnerDestroyedBeforeTheLeavesAreProcessedIsNotCalled)
{
    MakeZone(mZoneOwner, {2, 2, 2});
    TriggerOwner* transient = new TriggerOwner();
    CGameRigidBody* mover = MakePair(*transient);
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    TriggerPhantomShape::DeferLeavesOf(&mZoneOwner);
    mover->SetPosition(Qorv::Vector3(10, 0, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    EXPECT_TRUE(mZoneOwner.left.empty());
    // The body goes before its owner. It was the last one made, so pop_back removes the right
    // entry.
    mover->Release();
    mBodies.pop_back();
    delete transient;
    TriggerPhantomShape::ProcessDeferredLeaves();
    ASSERT_EQ(1u, mZoneOwner.left.size());
    // The surviving owner still gets its leave, but with a null partner, so a BodyLeave
    // implementation has to cope with null.
    EXPECT_EQ(nullptr, mZoneOwner.left[0]);
}

// A zone sweeping a crowd meets new highs of overlapping bodies long after it
// was placed; until the crowd outgrows the zone's first room, none of them
// costs the step an allocation.
TEST_F(TriggerPhantomShapeTest, ACrowdEnteringOneByOneAfterTheFirstAllocatesNothing)
{
    MakeZone(mZoneOwner, {4, 4, 4});
    std::vector<CGameRigidBody*> crowd;
    for (int i = 0; i < TriggerPhantomShape::kOverlapRoom; ++i)
        crowd.push_back(Make(Qorv::PhysicsKit::Shape::CreateSphere(0.1f), mOtherOwner,
                             Qorv::PhysicsKit::MotionKind::Keyframed));
    // Parks the crowd outside the zone, in rows of eight starting at (20, 20).
    for (int i = 0; i < TriggerPhantomShape::kOverlapRoom; ++i)
        crowd[i]->SetPosition(Qorv::Vector3(20.0f + (i % 8), 20.0f + (i / 8), 0));
    // The first body enters before the count is taken, so anything set up on first contact is not
    // charged to the loop below.
    crowd[0]->SetPosition(Qorv::Vector3(-3.5f, -3.5f, 0));
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    ASSERT_EQ(1u, mZoneOwner.entered.size());

    const uint64_t before = Qorv::Memory::GetAllocationCount();
    for (int i = 1; i < TriggerPhantomShape::kOverlapRoom; ++i)
    {
        // Rows of eight, 1 apart: body 9 goes to (-2.5, -2.5). With a radius of 0.1 the spheres do
        // not touch each other.
        crowd[i]->SetPosition(Qorv::Vector3(-3.5f + (i % 8), -3.5f + (i / 8), 0));
        PhysicsManager::Poll(QorvTest::kTick30Hz);
    }
    EXPECT_EQ(before, Qorv::Memory::GetAllocationCount());
    // All these bodies share one owner, so enters are counted per body and not per owner.
    EXPECT_EQ(static_cast<size_t>(TriggerPhantomShape::kOverlapRoom), mZoneOwner.entered.size());
}

} // namespace
