// Stepping of the physics world, bodies leaving its bounds, ground queries.
#include <gtest/gtest.h>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/SBodyEnterData.h"
#include "engine/collision/hkQorvError.h"
#include "engine/core/math/Vector3.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/Phantom.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"

namespace {

// Counts the reports of bodies outside the world, then forwards to the base class so that its own
// handling still runs and its answer is returned.
struct ManagedBodyOwner : CRigidBodyOwner
{
    int outside = 0;
    int GetRigidBodyOwnerType() const override { return 5; }
    bool OnOutsideCollisionWorld(CGameRigidBody* body) override
    {
        ++outside;
        return CRigidBodyOwner::OnOutsideCollisionWorld(body);
    }
};

class PhysicsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Init comes before the world is made. The bounds of -50 to 50 are what the half extent of
        // 50 checked below comes from.
        PhysicsManager::Init(0.0f);
        PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-50, -50, -50), Qorv::Vector3(50, 50, 50));
    }
    void TearDown() override
    {
        // Bodies are released before the manager shuts down, and while mOwner, which they were
        // created with, is still alive. Some tests have already flushed or shut down by now, so
        // both steps must also work with no world left.
        for (CGameRigidBody* body : mBodies)
            body->Release();
        PhysicsManager::Shutdown();
        // The granularity is set through a static call and would otherwise carry over into the
        // next test.
        PhysicsManager::SetPollTimeGranularity(0.0f);
    }
    // Takes over the caller's reference to the shape: it is dropped once the body exists, so
    // callers pass a freshly created shape and don't touch it again. The returned body belongs to
    // the fixture, which releases it in TearDown; tests must not release it themselves.
    CGameRigidBody* Make(Qorv::PhysicsKit::Shape* shape, Qorv::PhysicsKit::MotionKind motion, const Qorv::Vector3& pos,
                         uint32_t filterInfo = 0)
    {
        Qorv::PhysicsKit::BodyDesc desc;
        desc.shape = shape;
        desc.motion = motion;
        desc.position = ToKit(pos);
        desc.filterInfo = filterInfo;
        CGameRigidBody* body = CGameRigidBody::Create(desc, &mOwner);
        shape->RemoveReference();
        EXPECT_TRUE(PhysicsManager::AddEntity(body));
        mBodies.push_back(body);
        return body;
    }

    ManagedBodyOwner mOwner;
    std::vector<CGameRigidBody*> mBodies;
};

// With a granularity of 0 the world advances by dt itself. Otherwise only whole granules count:
// 0.0333667 holds three of 0.01, giving 0.03, and none of 0.1, giving no movement. A zero or
// negative dt moves nothing.
TEST_F(PhysicsManagerTest, PollStepsByTheTickOrByWholeGranules)
{
    struct Case
    {
        float granularity;
        float dt;
        float moved; // by a keyframed body at 1 unit per second
    };
    const Case cases[] = {{0.0f, 0.0333667f, 0.0333667f},
                          {0.01f, 0.0333667f, 0.03f},
                          {0.1f, 0.0333667f, 0.0f},
                          {0.0f, 0.0f, 0.0f},
                          {0.0f, -1.0f, 0.0f}};
    CGameRigidBody* body =
        Make(Qorv::PhysicsKit::Shape::CreateSphere(0.5f), Qorv::PhysicsKit::MotionKind::Keyframed, Qorv::Vector3());
    body->SetLinearVelocity(Qorv::Vector3(1, 0, 0));
    for (const Case& c : cases)
    {
        // Back to the origin for each case, so that x is the distance of this poll alone. The
        // velocity is set just once, before the loop.
        body->SetPosition(Qorv::Vector3());
        PhysicsManager::SetPollTimeGranularity(c.granularity);
        PhysicsManager::Poll(c.dt);
        Qorv::Vector3 pos;
        body->GetPosition(pos);
        EXPECT_NEAR(c.moved, pos.x, 1e-5f) << "granularity " << c.granularity << " dt " << c.dt;
    }
    Qorv::Vector3 centre, half;
    ASSERT_TRUE(PhysicsManager::GetWorldAabb(centre, half));
    EXPECT_FLOAT_EQ(50.0f, half.y);
    EXPECT_FLOAT_EQ(0.0f, centre.x);
}

// The sphere starts inside the lower bound of -50 and falls through it. The fixture still holds
// its reference after the removal, which is why the body can be asked for its state afterwards.
TEST_F(PhysicsManagerTest, ABodyLeavingTheBoundsIsHandedToItsOwnerAndRemoved)
{
    CGameRigidBody* body = Make(Qorv::PhysicsKit::Shape::CreateSphere(0.5f), Qorv::PhysicsKit::MotionKind::Dynamic,
                                Qorv::Vector3(0, -49, 0));
    // Stops at the first poll that takes the body out; 30 polls, one second, is the limit if it
    // never leaves.
    for (int i = 0; i < 30 && body->IsInWorld(); ++i)
        PhysicsManager::Poll(1.0f / 30.0f);
    EXPECT_EQ(1, mOwner.outside);
    EXPECT_FALSE(body->IsInWorld());
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Fixed, body->GetMotionKind());
}

// The ground box is centred at y = 2 with a half height of 1, so its top is at 3. The second box
// has its top at 11, between the query's start at 20 and the ground, and would be hit first if the
// filter let it through.
TEST_F(PhysicsManagerTest, GroundQueriesHitTheGroundLayerAndMissToHeightZero)
{
    // Must pair the layer given to SphereColInit below, 6, with the roof's layer, 9; otherwise the
    // first query would meet the roof.
    PhysicsManager::gpFilter->DisableCollisionsBetween(6, 9);
    CGameRigidBody* ground = Make(Qorv::PhysicsKit::Shape::CreateBox({20, 1, 20}), Qorv::PhysicsKit::MotionKind::Fixed,
                                  Qorv::Vector3(0, 2, 0), Qorv::PhysicsKit::CalcFilterInfo(1, 0));
    Make(Qorv::PhysicsKit::Shape::CreateBox({20, 1, 20}), Qorv::PhysicsKit::MotionKind::Fixed, Qorv::Vector3(0, 10, 0),
         Qorv::PhysicsKit::CalcFilterInfo(9, 0));
    ISect::SphereColInit(4, 6, 4, 0xFFFFFFFFu);
    Qorv::Vector3 hit, normal;
    ASSERT_TRUE(ISect::DoGroundISect(Qorv::Vector3(1, 20, 2), hit, normal, nullptr, 0.0f, 40.0f, 0, nullptr));
    EXPECT_NEAR(3.0f, hit.y, 1e-4f); // the roof on layer 9 is not seen
    EXPECT_EQ(ground, ISect::GetRigidBodyFromLastRaycast());
    // x = 30 lies beyond the boxes, which end at 20. A miss still writes its outputs: the query's
    // x and z at height 0 and an upward normal. It also clears the body remembered from the
    // previous hit.
    EXPECT_FALSE(ISect::DoGroundISect(Qorv::Vector3(30, 5, 2), hit, normal, nullptr, 0.0f, 40.0f, 0, nullptr));
    EXPECT_EQ(Qorv::Vector3(30, 0, 2), hit);
    EXPECT_EQ(Qorv::Vector3(0, 1, 0), normal);
    EXPECT_EQ(nullptr, ISect::GetRigidBodyFromLastRaycast());
    // Height above the ground: 5 - 3 = 2. From y = 1, below the top of the box, the answer is -1
    // and not the difference of -2.
    EXPECT_FLOAT_EQ(2.0f, ISect::GroundHeightCheck(Qorv::Vector3(0, 5, 0), hit, normal, nullptr, 0, nullptr));
    EXPECT_FLOAT_EQ(-1.0f, ISect::GroundHeightCheck(Qorv::Vector3(0, 1, 0), hit, normal, nullptr, 0, nullptr));
}

// AddPhantom returns its argument when the phantom joined and null when it did not, so the result
// tells whether it was added. The phantom stays the test's own throughout and is destroyed at the
// end.
TEST_F(PhysicsManagerTest, PhantomsJoinOnlyAnExistingWorldOnce)
{
    Qorv::PhysicsKit::Phantom* phantom = Qorv::PhysicsKit::Phantom::Create({-1, -1, -1}, {1, 1, 1});
    EXPECT_EQ(nullptr, PhysicsManager::AddPhantom(nullptr));
    EXPECT_EQ(phantom, PhysicsManager::AddPhantom(phantom));
    EXPECT_EQ(nullptr, PhysicsManager::AddPhantom(phantom)); // already in a world
    PhysicsManager::RemovePhantom(phantom);
    PhysicsManager::RemovePhantom(phantom); // in no world: nothing
    PhysicsManager::RemovePhantom(nullptr);
    EXPECT_EQ(nullptr, phantom->GetWorld());
    // SetUp made a world, so it has to be flushed to reach the case without one.
    PhysicsManager::Flush();
    EXPECT_EQ(nullptr, PhysicsManager::AddPhantom(phantom)); // no world
    phantom->Destroy();
}

// The returned shape is the one stored in the description, and it carries a reference that the
// caller must drop. A null description gives null, leaving nothing to release.
TEST_F(PhysicsManagerTest, BodyBasicsGiveSolidSphereAndBoxInertia)
{
    Qorv::PhysicsKit::BodyDesc sphere;
    Qorv::PhysicsKit::Shape* shape = PhysicsManager::SphereRigidBodyBasics(&sphere, 5.0f, 2.0f);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(shape, sphere.shape);
    EXPECT_FLOAT_EQ(2.0f, shape->GetSphereRadius());
    EXPECT_FLOAT_EQ(5.0f, sphere.mass);
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Dynamic, sphere.motion);
    // 0.4 * 5 * 2^2 = 8.
    EXPECT_FLOAT_EQ(8.0f, sphere.inertiaDiagonal.y); // 0.4 m r^2
    shape->RemoveReference();

    Qorv::PhysicsKit::BodyDesc box;
    // The sizes are full lengths after the mass: 2, 4 and 6 become half extents 1, 2 and 3, which
    // the inertia sums below use.
    shape = PhysicsManager::BoxRigidBodyBasics(&box, 3.0f, 2.0f, 4.0f, 6.0f);
    ASSERT_NE(nullptr, shape);
    EXPECT_FLOAT_EQ(3.0f, shape->GetBoxHalfExtents().z);
    EXPECT_FLOAT_EQ(13.0f, box.inertiaDiagonal.x); // m/3 (2^2 + 3^2)
    EXPECT_FLOAT_EQ(5.0f, box.inertiaDiagonal.z);  // m/3 (1^2 + 2^2)
    shape->RemoveReference();
    EXPECT_EQ(nullptr, PhysicsManager::SphereRigidBodyBasics(nullptr, 1.0f, 1.0f));
    EXPECT_EQ(nullptr, PhysicsManager::BoxRigidBodyBasics(nullptr, 1.0f, 1.0f, 1.0f, 1.0f));
}

// Flush takes bodies and phantoms out of the world but doesn't destroy them: both are queried
// afterwards, and the phantom is destroyed here by hand. TearDown later releases the body and
// calls Shutdown a second time.
TEST_F(PhysicsManagerTest, FlushAndShutdownLeaveNothingBehind)
{
    CGameRigidBody* body =
        Make(Qorv::PhysicsKit::Shape::CreateSphere(0.5f), Qorv::PhysicsKit::MotionKind::Dynamic, Qorv::Vector3());
    Qorv::PhysicsKit::Phantom* phantom = Qorv::PhysicsKit::Phantom::Create({-1, -1, -1}, {1, 1, 1});
    PhysicsManager::AddPhantom(phantom);
    PhysicsManager::Flush();
    EXPECT_EQ(nullptr, PhysicsManager::gpWorld);
    EXPECT_FALSE(body->IsInWorld());
    EXPECT_EQ(nullptr, phantom->GetWorld());
    EXPECT_NE(nullptr, PhysicsManager::gpFilter); // the filter lasts until the full flush
    PhysicsManager::Poll(0.1f);                   // no world: nothing
    PhysicsManager::Shutdown();
    EXPECT_EQ(nullptr, PhysicsManager::gpFilter);
    EXPECT_EQ(nullptr, PhysicsManager::GetErrorSink());
    phantom->Destroy();
}

// The hook runs while a world is being created, so it affects later worlds and not the one from
// SetUp. Each creation here replaces the current world without a flush in between.
TEST_F(PhysicsManagerTest, TheGameHookShapesEveryNewWorld)
{
    PhysicsManager::SetWorldParametersHook(
        [](PhysicsWorldInfo* info) { info->simulation = Qorv::PhysicsKit::SimulationType::Continuous; });
    PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-10, -20, -30), Qorv::Vector3(10, 40, 30));
    // Cleared at once, since the hook outlives the world it shaped; the last world shows the
    // simulation type back at Discrete.
    PhysicsManager::SetWorldParametersHook(nullptr);
    EXPECT_EQ(Qorv::PhysicsKit::SimulationType::Continuous, PhysicsManager::gpWorld->GetSimulationType());
    Qorv::Vector3 centre, half;
    ASSERT_TRUE(PhysicsManager::GetWorldAabb(centre, half));
    // Uneven bounds tell centre from half extent: y from -20 to 40 gives centre 10 and half extent
    // 30.
    EXPECT_EQ(Qorv::Vector3(0, 10, 0), centre);
    EXPECT_EQ(Qorv::Vector3(10, 30, 30), half);
    PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-10, -10, -10), Qorv::Vector3(10, 10, 10));
    EXPECT_EQ(Qorv::PhysicsKit::SimulationType::Discrete, PhysicsManager::gpWorld->GetSimulationType());
    // The layer is the low part of the filter info: 0x0A is 10, and the 5 in the upper half is
    // ignored.
    EXPECT_EQ(10u, PhysicsManager::GetCollisionLayerFromFilterInfo(0x0005000Au));
}

// The return value depends on the kind alone: 2 and 3 give 1, the others 0, even for a disabled
// id.
TEST_F(PhysicsManagerTest, TheMessageSinkStopsOnSevereKindsAndWorldsEnableEveryMessage)
{
    hkQorvError* sink = PhysicsManager::GetErrorSink();
    ASSERT_NE(nullptr, sink);
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(kind == 2 || kind == 3 ? 1 : 0, sink->message(kind, 7, "", "", 0)) << kind;
    sink->setEnabled(7, false);
    // Disabling twice is not counted: the single enable below is enough to undo it.
    sink->setEnabled(7, false);
    sink->setEnabled(9, false);
    EXPECT_FALSE(sink->isEnabled(7));
    EXPECT_EQ(1, sink->message(2, 7, "", "", 0)); // disabled or not
    sink->setEnabled(7, true);
    EXPECT_TRUE(sink->isEnabled(7));
    EXPECT_FALSE(sink->isEnabled(9));
    // Id 9 was left disabled, so only the new world can have enabled it again. The sink pointer
    // taken earlier stays valid across the change of world.
    PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-1, -1, -1), Qorv::Vector3(1, 1, 1));
    EXPECT_TRUE(sink->isEnabled(9));
}

TEST_F(PhysicsManagerTest, EnterDataGivesTheBodysDefaultMaterialForTheWholeShape)
{
    CGameRigidBody* body =
        Make(Qorv::PhysicsKit::Shape::CreateSphere(0.5f), Qorv::PhysicsKit::MotionKind::Fixed, Qorv::Vector3());
    // Only an address to compare with; it points to no real material and must not be read through.
    const CCollisionMaterial* material = reinterpret_cast<const CCollisionMaterial*>(&mOwner);
    SBodyEnterData data{body, body->GetKitBody()->GetShape(), 0xFFFFFFFFu};
    EXPECT_EQ(nullptr, data.GetCollisionMaterial()); // the default, even when none is set
    // The data was built before this call, so the second lookup shows that the material is read
    // from the body when asked for.
    body->SetDefaultMaterial(material);
    EXPECT_EQ(material, data.GetCollisionMaterial());
    // With no body set the answer is null as well.
    SBodyEnterData none;
    EXPECT_EQ(nullptr, none.GetCollisionMaterial());
}

} // namespace
