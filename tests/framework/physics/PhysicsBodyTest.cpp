// Physics params and the bodies built from them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/prop/CBasePickup.h"
#include "platform/physics/Body.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/collision/CollisionWriter.h"

using namespace QorvTest;
using Qorv::PhysicsKit::MotionKind;
using Qorv::PhysicsKit::Shape;

namespace {

// Gives the bodies an owner with no game object behind it. No test here reads the type 5 back, so
// it only has to satisfy the interface.
struct PhysicsBodyOwner : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return 5; }
};

// The world comes from PhysicsObjectTest::SetUp. Bodies declared inside a test go at the end of
// its scope, before TearDown shuts that world down, while mOwner is a fixture member and so
// outlives the bodies that point at it.
class PhysicsBodyTest : public PhysicsObjectTest
{
protected:
    PhysicsBodyOwner mOwner;
};

TEST_F(PhysicsBodyTest, StagedPropertiesBecomeTheParamsShapeSolidityAndMotion)
{
    // The first two values are solidity and simulation: not solid leaves the flags at 0, and
    // simulated gives the dynamic motion. StaticPostStuffOf then moves the staged values into the
    // params, from which SetupPhysicsBody builds the shape.
    CPhysicsParams::sStaging = {false, true, CPhysicsParams::kShapeBox, Qorv::Vector3(2, 4, 6), 0.0f, 0.0f, 0.0f};
    CPhysicsParams* params = new CPhysicsParams();
    ASSERT_TRUE(CGameObject::StaticPostStuffOf<CPhysicsParams>(params));
    EXPECT_EQ(CPhysicsParams::kShapeBox, params->muShapeKind);
    EXPECT_EQ(CPhysicsParams::kMotionDynamic, params->muMotionType);
    EXPECT_EQ(0u, params->muFlags);

    CPhysicsBody body;
    ASSERT_TRUE(body.SetupPhysicsBody(params, 9, 0, &mOwner, 0));
    const Shape* shape = body.GetRigidBody()->GetKitBody()->GetShape();
    ASSERT_EQ(Shape::Kind::BoundingVolume, shape->GetKind()); // not solid: a trigger volume
    EXPECT_EQ(Shape::Kind::Trigger, shape->GetChildShape()->GetKind());
    // Staged sizes are full edge lengths, so the y size 4 becomes a half-extent of 2.
    EXPECT_FLOAT_EQ(2.0f, shape->GetBoundingShape()->GetBoxHalfExtents().y);
    EXPECT_TRUE(body.IsDynamic());
    // With group 0 the filter info is the layer number alone.
    EXPECT_EQ(9u, body.GetRigidBody()->GetKitBody()->GetFilterInfo());
    // The params go before the body, which is destroyed at the end of the scope, so tearing the
    // body down must not need them.
    CGameObject::DestroyObject(params);
}

TEST_F(PhysicsBodyTest, OffsetsInertiaAndFixedOnlyBodies)
{
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeSphere;
    params.mDimensions = Qorv::Vector3(1, 0, 0);
    params.mOffset = Qorv::Vector3(0, 0.5f, 0);
    params.mfMass = 3.0f;
    params.mfInertiaRadius = 2.0f;
    Qorv::PhysicsKit::BodyDesc desc;
    ASSERT_TRUE(params.SetupShape(desc));
    // The sphere is wrapped in a compound because the offset is not zero; the compound carries the
    // 0.5 in y.
    EXPECT_EQ(Shape::Kind::Compound, desc.shape->GetKind());
    // The inertia is mass times radius squared: 3 * 2 * 2 = 12.
    EXPECT_FLOAT_EQ(12.0f, desc.inertiaDiagonal.x);
    // SetupShape leaves one reference to the shape with the caller. No body takes it over here, so
    // the test has to drop it.
    desc.shape->RemoveReference();

    CPhysicsBody fixed;
    ASSERT_TRUE(fixed.SetupPhysicsBody(&params, 0, 0, &mOwner, CPhysicsBody::kOptionFixedOnly));
    // The fixed-only option holds for the body's whole life, so both of these requests leave the
    // motion as it was.
    fixed.ChangeMotionType(CPhysicsParams::kMotionDynamic);
    fixed.ChangeMotionType(CPhysicsParams::kMotionKeyframed);
    EXPECT_EQ(MotionKind::Fixed, fixed.GetRigidBody()->GetMotionKind());
    fixed.Add();
    fixed.Add();
    // Adding a body that is already in the world does nothing, so two calls still count as one
    // body.
    EXPECT_EQ(1, PhysicsManager::gpWorld->GetBodyCount());
    fixed.DestroyPhysicsBody();
    // DestroyPhysicsBody takes the body out of the world and clears the pointer, so no separate
    // removal is needed first.
    EXPECT_EQ(0, PhysicsManager::gpWorld->GetBodyCount());
    EXPECT_EQ(nullptr, fixed.GetRigidBody());
}

TEST_F(PhysicsBodyTest, ASolidSimulatedBoxReadFromTheStreamAndAnObjectThatInheritsTheStagedValues)
{
    CPhysicsParams::sStaging = {true, true, CPhysicsParams::kShapeBox, Qorv::Vector3(2, 4, 6), 0.0f, 0.0f, 0.0f};
    CPhysicsParams* first = new CPhysicsParams();
    ASSERT_TRUE(CGameObject::StaticPostStuffOf<CPhysicsParams>(first));
    EXPECT_EQ(CPhysicsParams::kFlagSolid, first->muFlags);
    CPhysicsBody body;
    // Options 0 let the motion of the params stand; the fixed-only and keyframed-only options
    // would override it.
    ASSERT_TRUE(body.SetupPhysicsBody(first, 3, 0, &mOwner, 0));
    const Shape* shape = body.GetRigidBody()->GetShape();
    ASSERT_EQ(Shape::Kind::Box, shape->GetKind()); // solid: the plain shape
    const Qorv::PhysicsKit::Vec3 half = shape->GetBoxHalfExtents();
    EXPECT_FLOAT_EQ(1.0f, half.x);
    EXPECT_FLOAT_EQ(2.0f, half.y);
    EXPECT_FLOAT_EQ(3.0f, half.z);
    EXPECT_TRUE(body.IsDynamic());
    // High quality goes with the simulated body. The keyframed-only body in the motion test below
    // is expected not to have it.
    EXPECT_TRUE(body.GetRigidBody()->GetKitBody()->IsHighQuality());

    // The next object's list names only the shape: solidity, simulation and size carry over.
    CPhysicsParams::sStaging.muShape = CPhysicsParams::kShapeBox;
    CPhysicsParams* second = new CPhysicsParams();
    ASSERT_TRUE(CGameObject::StaticPostStuffOf<CPhysicsParams>(second));
    // Only muShape was assigned since the first object, yet flags, motion and size match it.
    // Staging is static and keeps its values from one object to the next, so a test that needs a
    // known start has to assign the whole struct.
    EXPECT_EQ(CPhysicsParams::kFlagSolid, second->muFlags);
    EXPECT_EQ(CPhysicsParams::kMotionDynamic, second->muMotionType);
    EXPECT_EQ(Qorv::Vector3(2, 4, 6), second->mDimensions);

    // A shape value outside 0-3 keeps the defaults: a 1 x 1 x 1 box.
    CPhysicsParams::sStaging.muShape = 7;
    CPhysicsParams* odd = new CPhysicsParams();
    ASSERT_TRUE(CGameObject::StaticPostStuffOf<CPhysicsParams>(odd));
    EXPECT_EQ(CPhysicsParams::kShapeBox, odd->muShapeKind);
    // The 2 x 4 x 6 still staged from the first object is not used either: a bad shape value drops
    // the size along with the kind.
    EXPECT_EQ(Qorv::Vector3(1, 1, 1), odd->mDimensions);
    for (CPhysicsParams* params : {first, second, odd})
        CGameObject::DestroyObject(params);
}

TEST_F(PhysicsBodyTest, AnInertiaRadiusOverridesEveryShapeKindsInertia)
{
    for (uint32_t kind : {CPhysicsParams::kShapeSphere, CPhysicsParams::kShapeBox, CPhysicsParams::kShapeCollisionMesh,
                          CPhysicsParams::kShapeCylinder})
    {
        // Fresh params for each kind, so that nothing set for one shape reaches the next. The
        // collision mesh kind is given no mpCollisionMesh, and SetupShape must still succeed and
        // hand back a shape that can be released.
        CPhysicsParams params;
        params.muShapeKind = kind;
        params.mDimensions = Qorv::Vector3(1, 2, 1);
        params.mfMass = 3.0f;
        params.mfInertiaRadius = 2.0f;
        Qorv::PhysicsKit::BodyDesc desc;
        ASSERT_TRUE(params.SetupShape(desc)) << kind;
        // Again 3 * 2 * 2 = 12, whatever the shape: the radius replaces the inertia that the shape
        // itself would give.
        EXPECT_FLOAT_EQ(12.0f, desc.inertiaDiagonal.x) << kind;
        EXPECT_FLOAT_EQ(12.0f, desc.inertiaDiagonal.y) << kind;
        EXPECT_FLOAT_EQ(3.0f, desc.mass) << kind;
        desc.shape->RemoveReference();
    }
    CPhysicsParams multi;
    multi.muShapeKind = CPhysicsParams::kShapeMultipleBoxes; // only its own class builds it
    Qorv::PhysicsKit::BodyDesc desc;
    // On failure there is no shape reference to drop, unlike in the loop above.
    EXPECT_FALSE(multi.SetupShape(desc));
}

TEST_F(PhysicsBodyTest, AnOffsetMovesTheShapeAndTheCentreOfMass)
{
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeSphere;
    params.mDimensions = Qorv::Vector3(1, 0, 0);
    params.mOffset = Qorv::Vector3(0, 0.5f, 0);
    CPhysicsBody body;
    ASSERT_TRUE(body.SetupPhysicsBody(&params, 0, 0, &mOwner, 0));
    Shape* shape = body.GetRigidBody()->GetShape();
    ASSERT_EQ(Shape::Kind::Compound, shape->GetKind());
    EXPECT_FLOAT_EQ(0.5f, shape->GetCompoundChildPosition(0).y);
    EXPECT_EQ(1, shape->GetCompoundChild(0)->GetReferenceCount()); // the wrapper holds the only reference
    // The centre of mass moves with the shape, while GetPos below still reports the body's origin.
    // Code that places the body works with the origin.
    EXPECT_FLOAT_EQ(0.5f, body.GetRigidBody()->GetKitBody()->GetCenterOfMass().y);
    Qorv::Vector3 pos;
    body.GetPos(pos);
    EXPECT_EQ(Qorv::Vector3(0, 0, 0), pos); // built at the origin

    body.ModifyOffset(&params, Qorv::Vector3(0, 2, 0), true);
    // The new offset replaces the old one, giving 2 and not 2.5. The shape pointer fetched before
    // the call still shows the result, so the compound is changed in place and not rebuilt.
    EXPECT_FLOAT_EQ(2.0f, shape->GetCompoundChildPosition(0).y);
}

TEST_F(PhysicsBodyTest, ScaleResizesABoxEvenInsideAnOffsetAndTheBodySeesItOnRefresh)
{
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeBox;
    params.mDimensions = Qorv::Vector3(2, 2, 2);
    params.mOffset = Qorv::Vector3(0, 1, 0);
    CPhysicsBody body;
    ASSERT_TRUE(body.SetupPhysicsBody(&params, 1, 0, &mOwner, CPhysicsBody::kOptionFixedOnly));
    // The body is in the world before it is resized, so the ray cast below checks that the world
    // follows the change and not only the shape.
    body.Add();
    body.ModifyScale(&params, Qorv::Vector3(1, 3, 1), true);
    // The box is reached through the offset's compound, which is its only child's wrapper; the
    // scale has to pass through it to find the box.
    const Shape* box = body.GetRigidBody()->GetShape()->GetCompoundChild(0);
    EXPECT_FLOAT_EQ(3.0f, box->GetBoxHalfExtents().y);
    Qorv::PhysicsKit::RayHit hit;
    // The ray runs straight down through the box. At the old half-height of 1 it would hit at y 2,
    // so a hit at 4 can only come from the new size.
    ASSERT_TRUE(PhysicsManager::gpWorld->CastRay({0, 10, 0}, {0, -10, 0}, 0, hit));
    EXPECT_NEAR(4.0f, hit.point.y, 1e-4f); // offset 1 plus the new half-height 3

    CPhysicsParams sphere;
    sphere.muShapeKind = CPhysicsParams::kShapeSphere;
    sphere.mDimensions = Qorv::Vector3(1, 0, 0);
    CPhysicsBody ball;
    ASSERT_TRUE(ball.SetupPhysicsBody(&sphere, 1, 0, &mOwner, CPhysicsBody::kOptionFixedOnly));
    ball.ModifyScale(&sphere, Qorv::Vector3(5, 5, 5), true); // not a box: left alone
    // The radius is still the 1 taken from mDimensions.x.
    EXPECT_FLOAT_EQ(1.0f, ball.GetRigidBody()->GetShape()->GetSphereRadius());
}

TEST_F(PhysicsBodyTest, MotionChangesAndTheWrittenBodyValues)
{
    CPhysicsParams params;
    params.muMotionType = CPhysicsParams::kMotionFixed;
    params.mfFriction = 0.25f;
    params.mfElasticity = 0.5f;
    params.mfAngularDamping = 0.125f;
    CPhysicsBody body;
    ASSERT_TRUE(body.SetupPhysicsBody(&params, 5, 7, &mOwner, 0));
    // The kit body is fetched once and read throughout the test, so a motion change must alter
    // this same body and not replace it.
    const Qorv::PhysicsKit::Body* kit = body.GetRigidBody()->GetKitBody();
    EXPECT_EQ(MotionKind::Fixed, kit->GetMotionKind());
    EXPECT_FLOAT_EQ(0.25f, kit->GetFriction());
    EXPECT_FLOAT_EQ(0.5f, kit->GetRestitution());
    EXPECT_FLOAT_EQ(0.125f, kit->GetAngularDamping());
    // The third and fourth arguments belong together: layer 5 and group 7 are packed into one
    // filter value.
    EXPECT_EQ(Qorv::PhysicsKit::CalcFilterInfo(5, 7), kit->GetFilterInfo());

    struct Step
    {
        uint32_t type;
        MotionKind motion;
        bool dynamic;
    };
    // Each step starts from the motion the one before left, so the order matters. Type 2 comes
    // after fixed and shows a real change to keyframed. Type 9 comes after keyframed and shows
    // only that an unknown type does not disturb that motion.
    for (const Step& step : {Step{0, MotionKind::Dynamic, true}, Step{1, MotionKind::Keyframed, false},
                             Step{9, MotionKind::Keyframed, false}, Step{3, MotionKind::Fixed, false},
                             Step{2, MotionKind::Keyframed, false}})
    {
        body.ChangeMotionType(step.type);
        EXPECT_EQ(step.motion, kit->GetMotionKind()) << step.type;
        EXPECT_EQ(step.dynamic, body.IsDynamic()) << step.type;
    }

    body.SetFriction(0.75f);
    body.SetLinearDamping(0.3f);
    body.SetAngularDamping(0.4f);
    // Layer and group are both replaced, so nothing of the earlier 5 and 7 remains in the filter
    // info.
    body.SetCollisionLayer(11, 2);
    EXPECT_FLOAT_EQ(0.75f, kit->GetFriction());
    EXPECT_FLOAT_EQ(0.3f, kit->GetLinearDamping());
    EXPECT_FLOAT_EQ(0.4f, kit->GetAngularDamping());
    EXPECT_EQ(Qorv::PhysicsKit::CalcFilterInfo(11, 2), kit->GetFilterInfo());

    CPhysicsBody keyframed;
    ASSERT_TRUE(keyframed.SetupPhysicsBody(&params, 0, 0, &mOwner, CPhysicsBody::kOptionKeyframedOnly));
    // The params still say fixed; the keyframed-only option wins over them.
    EXPECT_EQ(MotionKind::Keyframed, keyframed.GetRigidBody()->GetMotionKind());
    EXPECT_FALSE(keyframed.GetRigidBody()->GetKitBody()->IsHighQuality());
    keyframed.UpdateBody(Qorv::Vector3(1, 0, 0), Qorv::Quat(), 0.1f); // outside the world: nothing
    Qorv::Vector3 pos;
    keyframed.GetPos(pos);
    EXPECT_EQ(Qorv::Vector3(0, 0, 0), pos);
    keyframed.Add();
    // UpdateBody does not place the body but gives it the velocity that covers the distance in the
    // given time: 1 unit in 0.1 seconds is 10 units per second. The position stays at the origin
    // until a step runs.
    keyframed.UpdateBody(Qorv::Vector3(1, 0, 0), Qorv::Quat(), 0.1f);
    keyframed.GetPos(pos);
    EXPECT_EQ(Qorv::Vector3(0, 0, 0), pos); // the step carries it there
    Qorv::Vector3 velocity;
    keyframed.GetVelocity(velocity);
    EXPECT_NEAR(10.0f, velocity.x, 1e-3f);
}

// An owner drives its keyframed body to its pose every tick: the body ends
// each step on the pose, not a step past it, and stands still once the owner
// stands (it used to swing by the last step's move for ever).
TEST_F(PhysicsBodyTest, ADrivenBodyEndsEachStepOnItsOwnersPoseAndStandsWithIt)
{
    constexpr float kDt = 1.0f / 30.0f;
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeSphere;
    params.mDimensions = Qorv::Vector3(0.5f, 0, 0);
    params.mOffset = Qorv::Vector3(0, 0.5f, 0); // turns about its centre, not its origin
    CPhysicsBody body;
    ASSERT_TRUE(body.SetupPhysicsBody(&params, 0, 0, &mOwner, CPhysicsBody::kOptionKeyframedOnly));
    // The body starts on the first target, so the first step has to cover one tick's move and not
    // the way from the origin.
    body.SetPos(Qorv::Vector3(2, 0, 3));
    body.Add();

    Qorv::Vector3 target(2, 0, 3);
    Qorv::Quat turn;
    for (int tick = 0; tick < 60; ++tick)
    {
        const bool walking = tick < 20; // then it stands
        if (walking)
        {
            // The z move goes 0, 0.05, 0.1 and round again, so the speed differs from tick to
            // tick. With a constant speed, a body driven by the previous tick's velocity could
            // pass unnoticed.
            target = target + Qorv::Vector3(0.1f, 0, 0.05f * static_cast<float>(tick % 3));
            // The yaw grows by 0.05 each tick and reaches 1 at tick 19, the last one that walks.
            Qorv::muBuildQuatFromYaw(turn, 0.05f * static_cast<float>(tick + 1));
        }
        // The update must come before the step and use the same time. The velocity is worked out
        // for kDt, so a step of another length would stop short of the pose or run past it.
        body.UpdateBody(target, turn, kDt);
        Tick(kDt);
        Qorv::Vector3 pos, velocity;
        Qorv::Quat rot;
        body.GetPos(pos);
        body.GetRot(rot);
        body.GetVelocity(velocity);
        const Qorv::Vector3 off = pos - target;
        // This is a squared distance, so 1e-8 allows an error of 1e-4 units.
        ASSERT_NEAR(0.0f, Qorv::Dot(off, off), 1e-8f) << "tick " << tick;
        const float sameTurn = rot.x * turn.x + rot.y * turn.y + rot.z * turn.z + rot.w * turn.w;
        // A quaternion and its negative are the same turn, so the dot product may be 1 or -1 and
        // only its size counts.
        ASSERT_NEAR(1.0f, std::fabs(sameTurn), 1e-5f) << "tick " << tick;
        if (!walking)
        {
            // The check holds from tick 20, the first without a move: the velocity of tick 19 must
            // already be gone then.
            ASSERT_NEAR(0.0f, Qorv::Dot(velocity, velocity), 1e-8f) << "tick " << tick;
        }
    }
}

TEST_F(PhysicsBodyTest, ADroppedBoxComesToRestOnAFixedBoxAndThenIgnoresPushes)
{
    // The fixture's world has no gravity, so a test that drops something switches it on after
    // SetUp. TearDown puts the saved value back.
    PhysicsManager::SetGravity(-9.8f);
    CPhysicsParams floorParams;
    floorParams.mDimensions = Qorv::Vector3(10, 1, 10);
    CPhysicsBody floor;
    ASSERT_TRUE(floor.SetupPhysicsBody(&floorParams, 1, 0, &mOwner, CPhysicsBody::kOptionFixedOnly));
    // The floor is 1 high, so its centre at -0.5 puts the top at y 0.
    floor.SetPos(Qorv::Vector3(0, -0.5f, 0));
    floor.Add();

    CPhysicsParams crateParams;
    crateParams.muMotionType = CPhysicsParams::kMotionDynamic;
    CPhysicsBody crate;
    ASSERT_TRUE(crate.SetupPhysicsBody(&crateParams, 11, 0, &mOwner, 0));
    crate.SetPos(Qorv::Vector3(1, 3, 2));
    crate.Add();
    int ticks = 0;
    // At 30 ticks a second this allows 20 seconds. The limit turns a crate that stays awake into a
    // failed test instead of an endless loop.
    while (crate.IsActive() && ticks < 30 * 20)
    {
        Tick();
        ++ticks;
    }
    ASSERT_FALSE(crate.IsActive()) << "still awake after " << ticks << " ticks";
    Qorv::Vector3 pos;
    crate.GetPos(pos);
    // The crate has the default size of 1, so it rests with its centre half a unit above the
    // floor's top.
    EXPECT_NEAR(0.5f, pos.y, 0.02f);
    EXPECT_NEAR(1.0f, pos.x, 0.02f);
    EXPECT_NEAR(2.0f, pos.z, 0.02f);

    // Asleep, it ignores pushes; woken by a velocity, it takes them.
    for (int i = 0; i < 2; ++i)
    {
        crate.ApplyLinearImpulse(Qorv::Vector3(0, 50, 0));
        crate.ApplyForce(Qorv::Vector3(0, 500, 0), 0.1f);
        crate.ApplyTorque(Qorv::Vector3(0, 50, 0), 0.1f);
    }
    Qorv::Vector3 velocity;
    crate.GetVelocity(velocity);
    EXPECT_EQ(Qorv::Vector3(0, 0, 0), velocity);
    EXPECT_FALSE(crate.IsActive());
    // Even a zero velocity wakes the body, which is what lets the next impulse through.
    crate.SetVelocity(Qorv::Vector3(0, 0, 0));
    EXPECT_TRUE(crate.IsActive());
    crate.ApplyLinearImpulse(Qorv::Vector3(0, 2, 0)); // mass 1
    crate.GetVelocity(velocity);
    // An impulse of 2 on mass 1 gives a velocity of 2. No tick runs in between, so gravity has not
    // yet changed it.
    EXPECT_NEAR(2.0f, velocity.y, 1e-4f);
    crate.ApplyTorque(Qorv::Vector3(0, 1, 0), 0.1f);
    crate.GetAngularVelocity(velocity);
    EXPECT_GT(velocity.y, 0.0f);
}

// A contact callback runs inside the step, where the kit holds a motion change
// back until the step ends: the body counts as dynamic at once, and nothing
// warns that it cannot be simulated.
TEST_F(PhysicsBodyTest, ABodyMadeDynamicFromAContactCallbackIsDynamicAtOnceWithoutAWarning)
{
    PhysicsManager::SetGravity(-9.8f);
    CPhysicsParams params;
    // The stand is keyframed through its params and options 0, not through the keyframed-only
    // option, which would hold it keyframed against the later change.
    params.muMotionType = CPhysicsParams::kMotionKeyframed;
    CPhysicsBody stand;
    ASSERT_TRUE(stand.SetupPhysicsBody(&params, 11, 0, &mOwner, 0));
    stand.SetPos(Qorv::Vector3(0, 0.5f, 0));
    stand.Add();
    CPhysicsParams crateParams;
    crateParams.muMotionType = CPhysicsParams::kMotionDynamic;
    CPhysicsBody crate;
    ASSERT_TRUE(crate.SetupPhysicsBody(&crateParams, 11, 0, &mOwner, 0));
    // The stand reaches up to y 1 and the crate starts with its underside at 1.1. It needs roughly
    // 0.14 seconds to fall the gap, well within the 30 ticks allowed below.
    crate.SetPos(Qorv::Vector3(0, 1.6f, 0));
    crate.Add();

    // Switches the body on the first contact only and reads IsDynamic in the same call, while the
    // step is still running. Asking after the tick would not show whether the answer was right at
    // once.
    struct Switch : Qorv::PhysicsKit::ContactListener
    {
        CPhysicsBody* mpBody = nullptr;
        int miCalls = 0;
        bool mbDynamicAtOnce = false;
        bool OnContactAdded(const Qorv::PhysicsKit::ContactPoint&) override
        {
            if (miCalls++ == 0)
            {
                mpBody->ChangeMotionType(CPhysicsParams::kMotionDynamic);
                mbDynamicAtOnce = mpBody->IsDynamic();
            }
            return true;
        }
    } change;
    change.mpBody = &stand;
    stand.GetRigidBody()->AddContactListener(&change);
    QorvTest::LogCapture log;
    for (int ticks = 0; ticks < 30 && change.miCalls == 0; ++ticks)
        Tick();
    // The listener is a local that dies before the stand does, so it has to be taken off first.
    // This comes before the assertion because a failed ASSERT leaves the test at once.
    stand.GetRigidBody()->RemoveContactListener(&change);
    ASSERT_GT(change.miCalls, 0) << "the crate never touched the stand";
    EXPECT_TRUE(change.mbDynamicAtOnce);
    EXPECT_TRUE(stand.IsDynamic());
    EXPECT_EQ(MotionKind::Dynamic, stand.GetRigidBody()->GetMotionKind());
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
}

TEST_F(PhysicsBodyTest, PickupBodiesMadeAfterDisablingUniqueGroupsShareOneNewGroup)
{
    const uint32_t next = PhysicsManager::gpFilter->GetNextFreeSystemGroup();
    CBasePickup::DisableUniqueCollisionGroups();
    // Disabling takes the next free group for all pickups, which moves the free counter on by
    // exactly one.
    EXPECT_EQ(next, CBasePickup::suCollisionGroup);
    EXPECT_EQ(next + 1, PhysicsManager::gpFilter->GetNextFreeSystemGroup());
    const uint32_t a = Qorv::PhysicsKit::CalcFilterInfo(15, CBasePickup::suCollisionGroup);
    const uint32_t b = Qorv::PhysicsKit::CalcFilterInfo(27, CBasePickup::suCollisionGroup);
    // Two pickups in the shared group do not collide, although their layers 15 and 27 differ.
    EXPECT_FALSE(PhysicsManager::gpFilter->IsCollisionEnabled(a, b));
    // The group is static and would carry over into later tests. The checks above are all EXPECT,
    // so a failure there still reaches this line.
    CBasePickup::suCollisionGroup = 0;
}

// The floor is a member and would outlive the world that the base TearDown shuts down, so it is
// destroyed there first. That also runs in tests that did not call MakeFloor, so destroying an
// empty body must be harmless.
class MeshBodyTest : public PhysicsBodyTest
{
protected:
    void TearDown() override
    {
        mFloor.DestroyPhysicsBody(); // while the world is there
        PhysicsBodyTest::TearDown();
    }
    // A solid, simulated collision-mesh params over the list's object.
    static void MeshParams(CPhysicsParams& params, const Qorv::CollisionObjectList* list)
    {
        params.muShapeKind = CPhysicsParams::kShapeCollisionMesh;
        params.muMotionType = CPhysicsParams::kMotionDynamic;
        // The params only point at the list, so callers keep it alive in a unique_ptr declared
        // before the params and the body.
        params.mpCollisionMesh = list;
    }
    // Returns true as soon as the body sleeps, after at most 600 ticks or 20 seconds. The check
    // comes before each tick, so the last tick needs one more check after the loop.
    bool Settle(const CPhysicsBody& body)
    {
        for (int ticks = 0; ticks < 30 * 20; ++ticks)
        {
            if (!body.IsActive())
                return true;
            Tick();
        }
        return !body.IsActive();
    }
    // A fixed 20 x 1 x 20 floor whose top is at y 0.
    void MakeFloor()
    {
        mFloorParams.mDimensions = Qorv::Vector3(20, 1, 20);
        // A failed ASSERT in a helper leaves only the helper; the calling test would go on without
        // its floor.
        ASSERT_TRUE(mFloor.SetupPhysicsBody(&mFloorParams, 1, 0, &mOwner, CPhysicsBody::kOptionFixedOnly));
        mFloor.SetPos(Qorv::Vector3(0, -0.5f, 0));
        mFloor.Add();
    }

    CPhysicsParams mFloorParams;
    CPhysicsBody mFloor;
};

// Asked to simulate, a mesh body moves by the kit's moving mesh: it falls and
// lands, whether the object is its own shape or wrapped in its bounds.
TEST_F(MeshBodyTest, ASimulatedMeshHolderFallsAndComesToRestOnTheFloor)
{
    PhysicsManager::SetGravity(-9.8f);
    MakeFloor();
    for (bool maximalAabb : {false, true})
    {
        // List and body live for one pass, so the first mesh is gone before the second one falls
        // on the same spot. The body is declared later and so goes before the list its shape came
        // from.
        std::unique_ptr<Qorv::CollisionObjectList> list =
            MakeCollisionList({BoxObject(Qorv::Vector3(0, 0, 0), Qorv::Vector3(0.5f, 0.5f, 0.5f), maximalAabb)});
        ASSERT_NE(nullptr, list);
        CPhysicsParams params;
        MeshParams(params, list.get());
        CPhysicsBody body;
        ASSERT_TRUE(body.SetupPhysicsBody(&params, 11, 0, &mOwner, 0)) << maximalAabb;
        EXPECT_TRUE(body.IsDynamic());
        EXPECT_EQ(MotionKind::Dynamic, body.GetRigidBody()->GetMotionKind());
        body.SetPos(Qorv::Vector3(2, 3, -1));
        body.Add();
        ASSERT_TRUE(Settle(body)) << maximalAabb;
        Qorv::Vector3 pos;
        body.GetPos(pos);
        // The box reaches 0.5 below its origin and the floor's top is at 0, so it rests at 0.5
        // with or without the bounds wrapper.
        EXPECT_NEAR(0.5f, pos.y, 0.03f) << maximalAabb;
        EXPECT_NEAR(2.0f, pos.x, 0.03f) << maximalAabb;
    }
}

// Held fixed or keyframed (decorations), a mesh body stays so and what falls on it lands on it.
TEST_F(MeshBodyTest, AFixedOrKeyframedMeshHolderCarriesWhatFallsOnIt)
{
    PhysicsManager::SetGravity(-9.8f);
    std::unique_ptr<Qorv::CollisionObjectList> list =
        MakeCollisionList({BoxObject(Qorv::Vector3(0, 0, 0), Qorv::Vector3(2, 0.5f, 2))});
    ASSERT_NE(nullptr, list);
    struct SCase
    {
        uint32_t muOptions;
        MotionKind meMotion;
    } const cases[] = {{CPhysicsBody::kOptionFixedOnly, MotionKind::Fixed},
                       {CPhysicsBody::kOptionKeyframedOnly, MotionKind::Keyframed}};
    for (const SCase& test : cases)
    {
        CPhysicsParams params;
        MeshParams(params, list.get());
        CPhysicsBody stand;
        // MeshParams asks for dynamic motion; the option has to override it in both cases.
        ASSERT_TRUE(stand.SetupPhysicsBody(&params, 1, 0, &mOwner, test.muOptions));
        EXPECT_EQ(test.meMotion, stand.GetRigidBody()->GetMotionKind());
        EXPECT_FALSE(stand.IsDynamic());
        stand.Add();

        CPhysicsParams crateParams;
        crateParams.muMotionType = CPhysicsParams::kMotionDynamic;
        CPhysicsBody crate;
        ASSERT_TRUE(crate.SetupPhysicsBody(&crateParams, 11, 0, &mOwner, 0));
        crate.SetPos(Qorv::Vector3(0.5f, 3, 0.5f));
        crate.Add();
        // Touching a keyframed body keeps a body awake: three seconds instead of sleep.
        for (int ticks = 0; ticks < 90; ++ticks)
            Tick();
        Qorv::Vector3 pos, velocity;
        crate.GetPos(pos);
        crate.GetVelocity(velocity);
        // The stand's top at 0.5 plus the crate's half-height of 0.5 gives 1.
        EXPECT_NEAR(1.0f, pos.y, 0.02f) << test.muOptions;
        EXPECT_NEAR(0.0f, velocity.y, 0.05f) << test.muOptions;
        stand.GetPos(pos);
        // Compared exactly: the landing crate must not push the stand at all.
        EXPECT_EQ(Qorv::Vector3(0, 0, 0), pos) << test.muOptions;
    }
}

// A mesh with a part without triangles has no moving form: its body is built
// all the same, stays keyframed when asked to simulate, and says so once.
TEST_F(MeshBodyTest, AMeshTheKitCannotSimulateStaysKeyframedWithOneWarning)
{
    Qorv::Tools::SCollisionObjectSource object = BoxObject(Qorv::Vector3(0, 0, 0), Qorv::Vector3(1, 1, 1));
    // The box part alone could be simulated, as the falling mesh test shows. The empty part added
    // here is what takes the moving form away from the whole object.
    object.parts.push_back(Qorv::Tools::SCollisionPartSource{{0, 0, 0}, {}, {}});
    std::unique_ptr<Qorv::CollisionObjectList> list = MakeCollisionList({object});
    ASSERT_NE(nullptr, list);
    CPhysicsParams params;
    MeshParams(params, list.get());
    // The capture starts before the body is set up, because setup already asks for dynamic motion
    // and so belongs to the count at the end.
    QorvTest::LogCapture log;
    CPhysicsBody body;
    ASSERT_TRUE(body.SetupPhysicsBody(&params, 1, 0, &mOwner, 0));
    EXPECT_EQ(MotionKind::Keyframed, body.GetRigidBody()->GetMotionKind());
    EXPECT_FALSE(body.IsDynamic());
    body.ChangeMotionType(CPhysicsParams::kMotionDynamic);
    body.ChangeMotionType(CPhysicsParams::kMotionFixed);
    body.ChangeMotionType(CPhysicsParams::kMotionDynamic);
    // A refused request leaves the current motion alone: the body was made fixed just before, so
    // it stays fixed and does not go back to keyframed.
    EXPECT_EQ(MotionKind::Fixed, body.GetRigidBody()->GetMotionKind());
    // Dynamic motion was asked for three times, once by setup and twice by ChangeMotionType, and
    // only one of them may warn.
    EXPECT_EQ(1u, log.Texts(Qorv::Log::kWarning).size());
}

} // namespace
