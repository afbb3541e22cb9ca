// Ragdolls and their collider in a small physics world: the list, the push,
// floor contacts, settling, the body frame and the through-wall pin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/collision/ragdoll/RagDollCollider.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tests/support/MotionExpect.h"

using Qorv::Vector3;
namespace Kit = Qorv::PhysicsKit;

namespace {

// Passed as owner to the boxes that make up the scenery. It answers type 6, while the ragdoll
// collider answers 9, so the two kinds of owner stay distinct.
struct RagDollOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return 6; }
};

// Counts the callbacks and keeps just the last normal and speed, so a test can prove both that
// contacts were reported and which way the latest one pointed.
struct Listener final : RagDollCollisionListener
{
    void RagDollCollided(const Vector3& normal, float speed) override
    {
        ++calls;
        lastNormal = normal;
        lastSpeed = speed;
    }
    int calls = 0;
    Vector3 lastNormal;
    float lastSpeed = 0.0f;
};

// Takes the first three columns of one matrix row. The matrices here keep their axes in rows 0 to
// 2 and their position in row 3, so r = 3 reads a position.
Vector3 row(const Qorv::Matrix4& m, int r)
{
    return Vector3(m(r, 0), m(r, 1), m(r, 2));
}

// Gives each test a fresh bounded world with zero world gravity. Ragdolls still fall, because
// their particles take gravity from their own context and not from this setting.
class RagDollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhysicsManager::Init(0.0f);
        PhysicsManager::SetKeyframedObjectsCollide(true);
        PhysicsManager::CreateWorldWithBounds(Vector3(-100, -100, -100), Vector3(100, 100, 100));
        PhysicsManager::SetGravity(0.0f);
        CRagDoll::InitManagement();
    }
    // Takes things down in reverse order of dependence: ragdolls and boxes go while the world
    // still exists, then the ragdoll list, then the world. Gravity is set through a static call,
    // so -9.8 is left behind for later tests in the same process instead of this fixture's zero.
    void TearDown() override
    {
        for (CRagDoll* ragdoll : mRagDolls)
            CRagDoll::DestroyRagDoll(ragdoll);
        for (CGameRigidBody* body : mBodies)
            body->Release();
        CRagDoll::ShutDownManagement();
        PhysicsManager::Shutdown();
        PhysicsManager::SetGravity(-9.8f);
    }

    // Adds a fixed box given by its centre and half extents: centre y = -1 with half height 1
    // spans -2 to 0, which puts the top face at y = 0. The body goes into mBodies, and TearDown
    // releases it.
    CGameRigidBody* Box(const Vector3& at, const Vector3& half)
    {
        Kit::BodyDesc desc;
        desc.shape = Kit::Shape::CreateBox(Kit::Vec3{half.x, half.y, half.z}, 0.0f);
        desc.position = Kit::Vec3{at.x, at.y, at.z};
        desc.motion = Kit::MotionKind::Fixed;
        CGameRigidBody* body = CGameRigidBody::Create(desc, &mOwner);
        // Drops the reference that CreateBox returned. It has to come after Create, which still
        // reads the shape through desc.
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mBodies.push_back(body);
        return body;
    }
    // Every ragdoll made here is recorded for TearDown to destroy. A test that wants one gone
    // earlier must use Destroy below, or it would be destroyed twice.
    CRagDoll* Make(const Vector3& at = Vector3(), const Qorv::GfxObject* gfx = nullptr)
    {
        CRagDoll* ragdoll = CRagDoll::CreateRagDoll(gfx, at);
        mRagDolls.push_back(ragdoll);
        return ragdoll;
    }
    // Forgets the ragdoll before destroying it, so TearDown does not meet it again. The pointer
    // must come from Make and still be recorded: erasing the end iterator is undefined.
    void Destroy(CRagDoll* ragdoll)
    {
        mRagDolls.erase(std::find(mRagDolls.begin(), mRagDolls.end(), ragdoll));
        CRagDoll::DestroyRagDoll(ragdoll);
    }
    // One frame: both ragdoll updates in order, then the world step. As Poll comes last, a test
    // whose first Tick needs an already stepped world has to poll once beforehand.
    static void Tick(CRagDoll* ragdoll)
    {
        ragdoll->EarlyUpdate();
        ragdoll->Update();
        PhysicsManager::Poll(QorvTest::kTick30Hz);
    }
    // Lays the skeleton flat on its back at height y, turned by yaw about Y.
    static void LayFlat(CRagDoll* ragdoll, float y, float yaw = 0.0f)
    {
        // Standing pose with y up and z across the body. Particles 0 and 3 are the hips, 6 and 9
        // the shoulders, and the two entries after each of them continue that limb.
        const Vector3 offsets[12] = {{0, 0.98f, 0.1f},  {0, 0.62f, 0.1f},  {0, 0.08f, 0.1f},  {0, 0.98f, -0.1f},
                                     {0, 0.62f, -0.1f}, {0, 0.08f, -0.1f}, {0, 1.6f, 0.19f},  {0, 1.6f, 0.53f},
                                     {0, 1.37f, 0.53f}, {0, 1.6f, -0.19f}, {0, 1.6f, -0.53f}, {0, 1.37f, -0.53f}};
        const float c = std::cos(yaw), s = std::sin(yaw);
        for (unsigned int i = 0; i < 12; ++i)
        {
            const float r = ragdoll->GetParticles()[i].mfRadius;
            // The height along the body becomes x, which lays the figure down. Adding the radius
            // to y puts the underside of every particle at exactly y, whatever its size; particle
            // 0 lands at (0.98, y + r, 0.1) before the turn.
            const Vector3 flat(offsets[i].y, y + r, offsets[i].z);
            ragdoll->SetParticlePosition(i, Vector3(c * flat.x + s * flat.z, flat.y, -s * flat.x + c * flat.z), true);
        }
    }

    RagDollOwner mOwner;
    std::vector<CGameRigidBody*> mBodies;
    std::vector<CRagDoll*> mRagDolls;
};

TEST_F(RagDollTest, AtMostFourAreListedAndDestructionKeepsTheOrder)
{
    // Only the addresses matter: each int gives a distinct key for FindRagDoll, and its value is
    // never set.
    int gfx[6];
    auto key = [&](int i) { return reinterpret_cast<const Qorv::GfxObject*>(&gfx[i]); };
    CRagDoll* made[5];
    for (int i = 0; i < 5; ++i)
    {
        // The list has room before the first four are made (i = 0 to 3) and none before the fifth,
        // yet creating the fifth still succeeds.
        EXPECT_EQ(i < 4, CRagDoll::HasFreeRagDoll());
        made[i] = Make(Vector3(10.0f * i, 0, 0), key(i));
    }
    EXPECT_FALSE(CRagDoll::HasFreeRagDoll());
    EXPECT_EQ(made[3], CRagDoll::FindRagDoll(key(3)));
    EXPECT_EQ(nullptr, CRagDoll::FindRagDoll(key(4))); // built, simulated, unlisted
    EXPECT_EQ(12u, made[4]->GetParticleCount());

    // Removing the second of [0, 1, 2, 3] must leave [0, 2, 3]. Filling the gap with the last
    // entry would give [0, 3, 2] and fail the checks below.
    Destroy(made[1]);
    ASSERT_EQ(3u, CRagDoll::GetRagDollCount());
    EXPECT_EQ(made[0], CRagDoll::GetListedRagDoll(0));
    EXPECT_EQ(made[2], CRagDoll::GetListedRagDoll(1));
    EXPECT_EQ(made[3], CRagDoll::GetListedRagDoll(2));
    Destroy(made[4]); // unlisted: the list is untouched
    EXPECT_EQ(3u, CRagDoll::GetRagDollCount());

    // TearDown later destroys the remaining ragdolls and calls this again, so both must work when
    // the list has already been emptied.
    CRagDoll::ShutDownManagement();
    EXPECT_EQ(0u, CRagDoll::GetRagDollCount());
    EXPECT_EQ(12u, made[0]->GetParticleCount()); // still alive: they belong to their owners
}

TEST_F(RagDollTest, ThePushIsScaledByMassAndLastsTwoSteps)
{
    // High up and with no boxes in the world, so no contact can disturb the velocities compared
    // below.
    CRagDoll* ragdoll = Make(Vector3(0, 20, 0));
    ragdoll->SetTargetBodyVelocity(Vector3(10, 0, 0));
    // The target speed of 10 is scaled by 0.6 and by the mass ratio 75 / 35: 6 * 75 / 35 = 12.857.
    EXPECT_NEAR(10.0f * 0.6f * 75.0f / 35.0f, ragdoll->GetPushVelocity().x, 1e-3f); // 12.857
    EXPECT_EQ(2u, ragdoll->GetPushCountdown());

    Tick(ragdoll);
    EXPECT_NEAR(12.857f, ragdoll->GetBodyVelocity().x, 1e-2f); // all of it reaches the body this step
    Tick(ragdoll);
    EXPECT_GT(ragdoll->GetBodyVelocity().x, 12.857f); // carried over, plus the second push
    // The countdown of two has run out, so the stored push must read exactly zero here, and what
    // the body still carries has dropped below the strength of a single push.
    Tick(ragdoll);
    EXPECT_EQ(Vector3(), ragdoll->GetPushVelocity());
    EXPECT_LT(ragdoll->GetBodyVelocity().x, 12.857f); // no third push
}

TEST_F(RagDollTest, OutsideAdditionsToTheStepPushReachTheNextStepOnce)
{
    CRagDoll* pushed = Make(Vector3(0, 20, 0));
    // The control: it falls and flexes just like the pushed one, so subtracting its velocity
    // leaves only the effect of the added push. It stands 20 units away so that the two cannot
    // touch.
    CRagDoll* still = Make(Vector3(20, 20, 0));
    Tick(pushed);
    Tick(still);
    pushed->AddStepPushVelocity(Vector3(0, 3, 0)); // buoyancy
    Tick(pushed);
    Tick(still);
    EXPECT_NEAR(still->GetBodyVelocity().y + 3.0f, pushed->GetBodyVelocity().y, 1e-3f);
    const float carried = pushed->GetBodyVelocity().y - still->GetBodyVelocity().y;
    Tick(pushed);
    Tick(still);
    // The next step carries what the constraints left of it but adds no second push.
    EXPECT_LT(pushed->GetBodyVelocity().y - still->GetBodyVelocity().y, carried);
}

TEST_F(RagDollTest, ALyingBodySettlesOnTheFloorAndComesToRestButNotInTheAir)
{
    Box(Vector3(0, -1, 0), Vector3(10, 1, 10)); // floor top at y = 0
    Listener listener;
    CRagDoll* ragdoll = Make();
    ragdoll->SetCollisionListener(&listener);
    LayFlat(ragdoll, 0.0f);
    // Steps the world once so that it has taken in the floor and the ragdoll before the first
    // update looks for contacts.
    PhysicsManager::Poll(QorvTest::kTick30Hz);
    bool settled = false;
    // Allows at most 60 ticks, two seconds at 30 Hz. Settling is latched in a flag because it is a
    // state of single steps and may show before the body counts as at rest.
    for (int i = 0; i < 60 && !ragdoll->IsAtRest(); ++i)
    {
        Tick(ragdoll);
        settled = settled || ragdoll->IsSettled();
    }
    EXPECT_TRUE(settled);
    EXPECT_TRUE(ragdoll->IsAtRest());
    EXPECT_GE(ragdoll->GetStepAgenda().CountFloorConstraints(), 3u);
    EXPECT_GT(listener.calls, 0);
    QorvTest::ExpectNearVector(Vector3(0, 1, 0), listener.lastNormal, 1e-4f);
    for (unsigned int i = 0; i < 12; ++i)
        EXPECT_NEAR(ragdoll->GetParticles()[i].mfRadius, ragdoll->GetParticlePosition(i).y, 0.02f) << i;

    // Lifted off the floor: never settled while it needs a floor.
    LayFlat(ragdoll, 30.0f);
    // The body was at rest a moment ago, so this also proves that the old state does not linger.
    // Ten steps at a gravity of 9.8 fall only about 0.6 units, which leaves the floor far out of
    // reach.
    for (int i = 0; i < 10; ++i)
    {
        Tick(ragdoll);
        EXPECT_FALSE(ragdoll->IsSettled());
        EXPECT_FALSE(ragdoll->IsAtRest());
    }
}

TEST_F(RagDollTest, TheBodyFrameFollowsTheHipsAndShouldersAndKeepsItsAxesWhenTheHipsMeet)
{
    CRagDoll* ragdoll = Make(Vector3(0, 20, 0));
    // A bind height of 1 sets the body matrix one unit below the particle frame's position, which
    // the check of row 3 below relies on.
    ragdoll->SetBindPoseBodyHeight(1.0f);
    Tick(ragdoll);
    // Standing: X from the second hip to the first (world +Z), Y up.
    const Qorv::Matrix4 before = ragdoll->GetBodyMatrix();
    QorvTest::ExpectNearVector(Vector3(0, 0, 1), row(before, 0), 1e-3f);
    QorvTest::ExpectNearVector(Vector3(0, 1, 0), row(before, 1), 1e-2f);
    const Vector3 body = row(ragdoll->GetContext().mFrame, 3);
    QorvTest::ExpectNearVector(body - Vector3(0, 1, 0), row(before, 3), 1e-2f);

    // Putting both hips on one point leaves the axis from the second hip to the first without a
    // direction, so the frame cannot be rebuilt from it.
    const Vector3 hip = ragdoll->GetParticlePosition(0);
    ragdoll->SetParticlePosition(3, hip, true);
    ragdoll->SetParticlePosition(0, hip, true);
    const Vector3 shoulders = (ragdoll->GetParticlePosition(6) + ragdoll->GetParticlePosition(9)) * 0.5f;
    Tick(ragdoll);
    const Qorv::Matrix4& after = ragdoll->GetBodyMatrix();
    // The tolerance is tight because the axes should be the earlier ones kept as they were, not
    // new ones that come out similar.
    for (int r = 0; r < 3; ++r)
        QorvTest::ExpectNearVector(row(before, r), row(after, r), 1e-6f);
    // The frame's position still follows: (hip + hip + shoulders) / 3 after one fall step.
    const Vector3 expected = (hip * 2.0f + shoulders) * (1.0f / 3.0f);
    // The wide tolerance allows for the fall of one step, about 0.011 units at a gravity of 9.8,
    // and for what the constraints shift.
    QorvTest::ExpectNearVector(expected, row(ragdoll->GetContext().mFrame, 3), 0.05f);
}

TEST_F(RagDollTest, UprightRotationsSplitIntoYawAndTheRest)
{
    CRagDoll* ragdoll = Make();
    LayFlat(ragdoll, 10.0f, 0.7f);
    Tick(ragdoll);
    Qorv::Quat full;
    ragdoll->GetRotForAnimObject(full);
    Qorv::Quat frozen;
    ragdoll->GetRotForFrozenPose(frozen);
    // While the ragdoll is not upright, the animated object takes the whole rotation, so the
    // frozen pose gets the identity.
    EXPECT_FLOAT_EQ(1.0f, frozen.w);

    // No Tick runs in between, so the split below comes from the same body frame as the full
    // rotation above.
    ragdoll->SetUpright(true);
    Qorv::Quat yaw;
    ragdoll->GetRotForAnimObject(yaw);
    EXPECT_NEAR(0.0f, yaw.x, 1e-6f);
    EXPECT_NEAR(0.0f, yaw.z, 1e-6f);
    ragdoll->GetRotForFrozenPose(frozen);
    // The order matters: the frozen pose's rotation applies inside the yaw, so yaw * frozen has to
    // give back the full rotation.
    const Qorv::Quat rebuilt = yaw * frozen;
    // A quaternion and its negative describe the same rotation, so the signs are matched before
    // the components are compared.
    const float sign = rebuilt.w * full.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(full.x, sign * rebuilt.x, 1e-4f);
    EXPECT_NEAR(full.y, sign * rebuilt.y, 1e-4f);
    EXPECT_NEAR(full.z, sign * rebuilt.z, 1e-4f);
    EXPECT_NEAR(full.w, sign * rebuilt.w, 1e-4f);
}

TEST_F(RagDollTest, BodyPositionsAverageTheHipsAndTheShouldersMidpoint)
{
    const Vector3 h0(0, 0, 0), h1(2, 0, 0), s0(0, 3, 0), s1(2, 3, 6);
    struct Case
    {
        const Vector3 *a, *b, *c, *d;
        Vector3 expected;
    };
    // With everything present the shoulders count once, as their midpoint (1, 3, 3): (0 + 2 + 1, 0
    // + 0 + 3, 0 + 0 + 3) / 3 = (1, 1, 1). A missing joint drops out of the average, as in the
    // third case, where the second hip and the lone shoulder give (2, 1.5, 3).
    const Case cases[] = {
        {&h0, &h1, &s0, &s1, Vector3(1, 1, 1)},
        {&h0, &h1, nullptr, nullptr, Vector3(1, 0, 0)},
        {nullptr, &h1, nullptr, &s1, Vector3(2, 1.5f, 3)},
        {nullptr, nullptr, nullptr, nullptr, Vector3()},
    };
    for (const Case& c : cases)
    {
        // Starts from a value no case expects, so the case without joints proves that the output
        // is overwritten with zero and not left alone.
        Vector3 out(9, 9, 9);
        CRagDoll::CalcBodyPositionFromJoints(out, c.a, c.b, c.c, c.d);
        QorvTest::ExpectNearVector(c.expected, out, 1e-6f);
    }
}

TEST_F(RagDollTest, ColliderContactsNeedPenetrationAndNameTheParentAsReference)
{
    Box(Vector3(0, -1, 0), Vector3(10, 1, 10));
    CVerletParticleContext context;
    // Raises the body frame to y = 1; Initialize is expected to fill the history with that
    // position.
    context.mFrame(3, 1) = 1.0f;
    CVerletParticle particles[2];
    particles[0].Initialize(0.1f, 1.0f, CVerletParticle::kNoParent, Vector3(0, 0.1f, 0), &context); // touching
    particles[1].Initialize(0.1f, 1.0f, 0, Vector3(1, 0.05f, 0), &context);                         // sinking
    RagDollCollider::ContactPool contacts;
    RagDollCollider::PinPool pins;
    VerletConstraintAgenda agenda;
    const unsigned int body[1] = {0};
    {
        // The inner scope ends the collider before the particles, pools and agenda it was given
        // pointers to.
        RagDollCollider collider;
        EXPECT_EQ(9, collider.GetRigidBodyOwnerType());
        collider.Initialize(1.0f, 2.0f, particles, 2, &contacts, &agenda, body, 1, &pins);
        EXPECT_EQ(24u, collider.GetFilterInfo() & 31u);
        QorvTest::ExpectNearVector(Vector3(0, 1, 0), collider.GetBodyHistory(0), 1e-4f);
        collider.CollideParticle(1); // disabled: nothing
        EXPECT_EQ(0u, agenda.GetCount());

        collider.SetPositionAndRotation(context.mFrame);
        collider.Enable();
        // The collider is placed and enabled first, so this step is the first one the world makes
        // with it in its final place.
        PhysicsManager::Poll(QorvTest::kTick30Hz);
        collider.ClearCollisionStats();
        collider.CollideParticle(0);
        EXPECT_FALSE(collider.GetParticleCollided());
        EXPECT_EQ(0u, agenda.GetCount());
        collider.CollideParticle(1);
        EXPECT_TRUE(collider.GetParticleCollided());
        ASSERT_EQ(1u, agenda.GetCount());
        const auto* contact = static_cast<const CVerletConstraintCollide*>(agenda.GetConstraint(0));
        EXPECT_EQ(CVerletConstraint::kTypeCollide, contact->GetType());
        EXPECT_EQ(1u, contact->muParticle);
        // Particle 1 was initialized with particle 0 as its parent, and that parent becomes the
        // contact's partner, the point that tells which side of the surface is the right one.
        EXPECT_EQ(0u, contact->muPartner);
        EXPECT_NEAR(0.0f, contact->mfDistance, 1e-4f);
        QorvTest::ExpectNearVector(Vector3(0, 1, 0), contact->mNormal, 1e-4f);
        // Resolves the contact: the centre rises from 0.05 to 0.1, one radius above the plane, so
        // the next CollideParticle finds no penetration.
        agenda.ApplyConstraints(particles);
        EXPECT_NEAR(0.1f, particles[1].GetPositionNext().y, 1e-4f);

        // A step without penetration keeps the last normal; a motionless body casts no ray.
        collider.ClearCollisionStats();
        collider.CollideParticle(1);
        EXPECT_FALSE(collider.GetParticleCollided());
        QorvTest::ExpectNearVector(Vector3(0, 1, 0), collider.GetLastParticleCollisionNormal(), 1e-4f);
        collider.MoveBody();
        EXPECT_EQ(1u, agenda.GetCount()); // no pins
        EXPECT_TRUE(collider.IsEnabled());
    }
    // The contact still sits in the pool declared above, so the agenda lets go of it while that
    // pool is alive.
    agenda.RemoveAllConstraints();
}

TEST_F(RagDollTest, ABodyPassingThroughAThinWallIsPinnedBack)
{
    // The wall fills x = 0.95 to 1.05. The jump of 1.5 below carries the body from one side to the
    // other within a step, so the crossing has to be found along its path and not by overlap.
    Box(Vector3(1, 20, 0), Vector3(0.05f, 5, 5)); // wall at x = 1
    CRagDoll* ragdoll = Make(Vector3(0, 18, 0));
    Tick(ragdoll);
    const RagDollCollider& collider = ragdoll->GetCollider();
    // Copied before the move, since the history index may point at another slot after the next
    // update.
    const Vector3 from = collider.GetBodyHistory(collider.GetHistoryIndex());
    for (unsigned int i = 0; i < 12; ++i)
        ragdoll->SetParticlePosition(i, ragdoll->GetParticlePosition(i) + Vector3(1.5f, 0, 0), true);
    // The same order as Tick but without the world step, so the step agenda is read straight after
    // the update that filled it.
    ragdoll->EarlyUpdate();
    ragdoll->Update();
    // The history slot of this step holds where the body came from.
    QorvTest::ExpectNearVector(from, collider.GetBodyHistory(collider.GetHistoryIndex()), 1e-4f);
    const VerletConstraintAgenda& step = ragdoll->GetStepAgenda();
    unsigned int pinned = 0;
    for (unsigned int i = 0; i < step.GetCount(); ++i)
        if (step.GetConstraint(i)->GetType() == CVerletConstraint::kTypePin)
            ++pinned;
    // One pin for each of the two hips and two shoulders. At 30 Hz the cap allows 20 / 30 = 0.667
    // units a step, so a particle near 1.5 comes back to about 0.83, under the limit of 0.9
    // checked below.
    EXPECT_EQ(4u, pinned);
    // Each body particle is pulled back by the capped pin move of 20 units per second.
    for (unsigned int index : {0u, 3u, 6u, 9u})
        EXPECT_LT(ragdoll->GetParticles()[index].GetPosition().x, 1.5f - 0.6f) << index;
}

} // namespace
