// Verlet particles, constraints, pools and agendas on small particle sets.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/ragdoll/VerletConstraint.h"
#include "engine/collision/ragdoll/VerletConstraintPool.h"
#include "engine/collision/ragdoll/VerletParticle.h"
#include "engine/core/math/Scalar.h"
#include "tests/support/MotionExpect.h"

using Qorv::Vector3;

namespace {

// The step length behind the expected values: an acceleration a moves a resting particle by a *
// kDt * kDt, or a / 900.
constexpr float kDt = 1.0f / 30.0f;
// A small array of particles sharing one context. Constraints name particles by index and get the
// array in Apply, so a test can run a single constraint without building a ragdoll.
class VerletTest : public ::testing::Test
{
protected:
    // The index of a particle is the order in which it was added. There is room for eight; setting
    // muCount back to 0 reuses the slots, and Initialize then overwrites the old state.
    CVerletParticle& Add(const Vector3& at, float radius = 0.1f, float inverseMass = 1.0f)
    {
        CVerletParticle& p = maParticles[muCount++];
        p.Initialize(radius, inverseMass, CVerletParticle::kNoParent, at, &mContext);
        return p;
    }
    // Gives the particle a step displacement of v (previous = current - v).
    static void SetVelocity(CVerletParticle& p, const Vector3& v) { p.PositionPrev() = p.GetPosition() - v; }

    // Particles refer to this context by pointer, so a change of gravity, damping, phase or frame
    // reaches all of them at once.
    CVerletParticleContext mContext;
    CVerletParticle maParticles[8];
    unsigned int muCount = 0;
};

TEST_F(VerletTest, AFreshParticleIsEmpty)
{
    // An inverse mass of 0 means that forces cannot move it, so a particle needs Initialize before
    // it takes part in a simulation.
    const CVerletParticle p;
    EXPECT_EQ(CVerletParticle::kNoParent, p.muParent);
    EXPECT_EQ(0.0f, p.mfRadius);
    EXPECT_EQ(0.0f, p.mfInverseMass);
}

TEST_F(VerletTest, TheFirstStepFromRestFallsByGravityTimesDtSquaredWhateverTheDamping)
{
    // Damping scales the step carried over from the previous position. From rest that step is
    // zero, so each value must give the same fall of 9.8 / 900 = 0.0109.
    for (float damping : {0.0f, 0.002f, 0.5f, 1.0f})
    {
        mContext.mfDamping = damping;
        muCount = 0;
        CVerletParticle& p = Add(Vector3(1, 2, 3));
        p.IntegrateMotion(Vector3());
        QorvTest::ExpectNearVector(Vector3(1, 2 - 9.8f / 900.0f, 3), p.GetPositionNext(), 1e-6f);
        // The phase has not advanced, so the current position is still (1, 2, 3). Stopping and
        // integrating again therefore has to give the same next position, not one further down.
        p.Stop();
        p.IntegrateMotion(Vector3());
        QorvTest::ExpectNearVector(Vector3(1, 2 - 9.8f / 900.0f, 3), p.GetPositionNext(), 1e-6f);
    }
}

TEST_F(VerletTest, ForceScalesByInverseMassAndAnImmovableParticleStillFalls)
{
    CVerletParticle& light = Add(Vector3(), 0.1f, 0.5f);
    CVerletParticle& fixed = Add(Vector3(), 0.1f, 0.0f);
    // The force gives 90 * 0.5 / 900 = 0.05 along x for the light particle and nothing for the
    // immovable one. Gravity is an acceleration, so it is not multiplied by the inverse mass.
    light.IntegrateMotion(Vector3(90, 0, 0));
    fixed.IntegrateMotion(Vector3(90, 0, 0));
    QorvTest::ExpectNearVector(Vector3(45.0f / 900.0f, -9.8f / 900.0f, 0), light.GetPositionNext(), 1e-6f);
    QorvTest::ExpectNearVector(Vector3(0, -9.8f / 900.0f, 0), fixed.GetPositionNext(), 1e-6f);
}

TEST_F(VerletTest, DampingZeroKeepsTheStepAndDampingOneLosesIt)
{
    mContext.mfGravity = 0.0f;
    mContext.mfDamping = 0.0f;
    CVerletParticle& keeps = Add(Vector3());
    SetVelocity(keeps, Vector3(0.1f, 0, 0));
    keeps.IntegrateMotion(Vector3());
    QorvTest::ExpectNearVector(Vector3(0.1f, 0, 0), keeps.GetPositionNext() - keeps.GetPosition(), 1e-5f);

    // The context is read when a particle is integrated, so changing it here does not touch the
    // result already checked for the first particle.
    mContext.mfDamping = 1.0f;
    CVerletParticle& loses = Add(Vector3());
    SetVelocity(loses, Vector3(0.1f, 0, 0));
    loses.IntegrateMotion(Vector3());
    QorvTest::ExpectNearVector(Vector3(), loses.GetPositionNext() - loses.GetPosition(), 1e-5f);
}

TEST_F(VerletTest, AStepLongerThanTheLimitIsShortenedAlongItsDirection)
{
    mContext.mfGravity = 0.0f;
    mContext.mfDamping = 0.0f;
    CVerletParticle& fast = Add(Vector3());
    // A step of length 5 is over the limit of 1, so it is scaled by 1 / 5 to (0.6, 0, 0.8), which
    // keeps its direction.
    SetVelocity(fast, Vector3(3, 0, 4));
    fast.IntegrateMotion(Vector3());
    QorvTest::ExpectNearVector(Vector3(0.6f, 0, 0.8f), fast.GetPositionNext(), 1e-5f);

    CVerletParticle& atLimit = Add(Vector3());
    // Exactly at the limit the step must pass through unscaled, hence the exact comparison.
    SetVelocity(atLimit, Vector3(0, 0, 1));
    atLimit.IntegrateMotion(Vector3());
    EXPECT_EQ(Vector3(0, 0, 1), atLimit.GetPositionNext());
}

TEST_F(VerletTest, PushesAreCappedAndShareTheirMoveWithTheCurrentPosition)
{
    struct Case
    {
        Vector3 delta;
        // The part of the move that the current position takes along. What remains between current
        // and next is the velocity the push leaves behind: a move of 0.1 at share 0.9 leaves 0.01.
        // Shares outside 0 to 1 behave like the nearer end.
        float share;
        Vector3 next;
        Vector3 current;
    };
    // A push may move a particle at 20 units per second at most. The last case asks for 5 units
    // and gets 0.667, of which the current position takes 0.6.
    const float cap = 20.0f * kDt; // two thirds of a unit
    const Case cases[] = {
        {Vector3(0.1f, 0, 0), 0.0f, Vector3(0.1f, 0, 0), Vector3()},
        {Vector3(0.1f, 0, 0), -1.0f, Vector3(0.1f, 0, 0), Vector3()},
        {Vector3(0.1f, 0, 0), 0.9f, Vector3(0.1f, 0, 0), Vector3(0.09f, 0, 0)},
        {Vector3(0.1f, 0, 0), 1.0f, Vector3(0.1f, 0, 0), Vector3(0.1f, 0, 0)},
        {Vector3(0.1f, 0, 0), 2.0f, Vector3(0.1f, 0, 0), Vector3(0.1f, 0, 0)},
        {Vector3(0, -5, 0), 0.9f, Vector3(0, -cap, 0), Vector3(0, -0.9f * cap, 0)},
    };
    for (const Case& c : cases)
    {
        muCount = 0;
        CVerletParticle& p = Add(Vector3());
        p.MovePositionNext(c.delta, c.share);
        QorvTest::ExpectNearVector(c.next, p.GetPositionNext(), 1e-5f);
        QorvTest::ExpectNearVector(c.current, p.GetPosition(), 1e-5f);
        // The previous position takes no part in a push, whatever the share.
        QorvTest::ExpectNearVector(Vector3(), p.GetPositionPrev(), 1e-5f);
    }
}

TEST_F(VerletTest, ThreePhaseAdvancesReturnEverySlotToItsRole)
{
    CVerletParticle& p = Add(Vector3());
    // The three values differ, so each check shows which slot now plays which role.
    p.PositionPrev() = Vector3(1, 0, 0);
    p.Position() = Vector3(2, 0, 0);
    p.PositionNext() = Vector3(3, 0, 0);
    // Advancing turns the roles round instead of moving the data: next becomes current, current
    // becomes previous, and the oldest slot becomes next, ready to be overwritten. After three
    // turns every slot is back where it began.
    mContext.AdvancePhase();
    EXPECT_EQ(Vector3(2, 0, 0), p.GetPositionPrev());
    EXPECT_EQ(Vector3(3, 0, 0), p.GetPosition());
    mContext.AdvancePhase();
    mContext.AdvancePhase();
    EXPECT_EQ(0u, mContext.muPhase);
    EXPECT_EQ(Vector3(1, 0, 0), p.GetPositionPrev());
    EXPECT_EQ(Vector3(2, 0, 0), p.GetPosition());
    EXPECT_EQ(Vector3(3, 0, 0), p.GetPositionNext());
}

TEST_F(VerletTest, LengthConstraintsHoldTheRestLengthByInverseMass)
{
    // At rest length: applied, nothing moves.
    Add(Vector3(0, 0, 0));
    Add(Vector3(0.5f, 0, 0));
    CVerletConstraintLength atRest;
    // Takes the two indices, their inverse masses and the rest length. The masses are handed over
    // here as well as kept in the particles, so the cases below set both alike.
    atRest.SetUp(0, 1, 1.0f, 1.0f, 0.5f);
    atRest.Apply(maParticles);
    EXPECT_TRUE(atRest.mbApplied);
    EXPECT_EQ(Vector3(0.5f, 0, 0), maParticles[1].GetPositionNext());

    // Stretched, one end immovable: the other moves by the whole error.
    maParticles[0].mfInverseMass = 0.0f;
    maParticles[1].mfInverseMass = 0.2f;
    // The length is 0.8 instead of 0.5. With inverse masses 0 and 0.2 the second particle bears
    // all of the error of 0.3 and ends at x = 0.5.
    maParticles[1].PositionNext() = Vector3(0.8f, 0, 0);
    CVerletConstraintLength anchored;
    anchored.SetUp(0, 1, 0.0f, 0.2f, 0.5f);
    anchored.Apply(maParticles);
    QorvTest::ExpectNearVector(Vector3(), maParticles[0].GetPositionNext(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(0.5f, 0, 0), maParticles[1].GetPositionNext(), 1e-5f);

    // Coincident: apart along Y, the first down, by inverse mass.
    maParticles[0].mfInverseMass = 0.1f;
    maParticles[1].mfInverseMass = 0.3f;
    // Without a distance there is no direction to push along. The rest length of 0.4 is split 0.1
    // to 0.3 like the inverse masses, so the first goes down to 0.9 and the second up to 1.3.
    maParticles[0].PositionNext() = maParticles[1].PositionNext() = Vector3(1, 1, 1);
    CVerletConstraintLength coincident;
    coincident.SetUp(0, 1, 0.1f, 0.3f, 0.4f);
    coincident.Apply(maParticles);
    QorvTest::ExpectNearVector(Vector3(1, 0.9f, 1), maParticles[0].GetPositionNext(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(1, 1.3f, 1), maParticles[1].GetPositionNext(), 1e-5f);

    // Two immovable ends stay put instead of going to NaN.
    maParticles[0].mfInverseMass = maParticles[1].mfInverseMass = 0.0f;
    CVerletConstraintLength pinned;
    pinned.SetUp(0, 1, 0.0f, 0.0f, 0.4f);
    pinned.Apply(maParticles);
    QorvTest::ExpectNearVector(Vector3(1, 0.9f, 1), maParticles[0].GetPositionNext(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(1, 1.3f, 1), maParticles[1].GetPositionNext(), 1e-5f);
}

TEST_F(VerletTest, SphereConstraintsActOnlyOnOverlap)
{
    Add(Vector3(0, 0, 0), 0.2f, 1.0f);
    Add(Vector3(0.3f, 0, 0), 0.1f, 1.0f);
    CVerletConstraintSphere sphere;
    sphere.SetUp(0, 1, 1.0f, 1.0f);
    // The radii add up to 0.3, so the second distance is plain touching. Unlike a length
    // constraint, a sphere constraint never pulls particles together.
    for (float apart : {0.5f, 0.3f})
    {
        maParticles[1].PositionNext() = Vector3(apart, 0, 0);
        sphere.Apply(maParticles);
        EXPECT_FALSE(sphere.mbApplied);
        EXPECT_EQ(Vector3(apart, 0, 0), maParticles[1].GetPositionNext());
    }
    // At 0.1 apart they overlap by 0.2, and equal masses move 0.1 each, to -0.1 and 0.2.
    maParticles[1].PositionNext() = Vector3(0.1f, 0, 0);
    sphere.Apply(maParticles);
    EXPECT_TRUE(sphere.mbApplied);
    QorvTest::ExpectNearVector(Vector3(-0.1f, 0, 0), maParticles[0].GetPositionNext(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(0.2f, 0, 0), maParticles[1].GetPositionNext(), 1e-5f);

    // Coincident spheres separate along Y like a length constraint: the full distance of 0.3 is
    // split into 0.15 down and 0.15 up.
    maParticles[1].PositionNext() = maParticles[0].PositionNext();
    sphere.Apply(maParticles);
    QorvTest::ExpectNearVector(Vector3(-0.1f, -0.15f, 0), maParticles[0].GetPositionNext(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(-0.1f, 0.15f, 0), maParticles[1].GetPositionNext(), 1e-5f);
}

TEST_F(VerletTest, PlanesAndHalfSpacesKeepTheParticleOnTheirSide)
{
    CVerletParticle& p = Add(Vector3(0, 1.1f, 0), 0.1f);
    CVerletConstraintHalfSpace floor;
    floor.muParticle = 0;
    // The surface must stay outside the particle, so the lowest height allowed for the centre is
    // the distance plus the radius, 1.0 + 0.1.
    floor.mfDistance = 1.0f;
    floor.mNormal = Vector3(0, 1, 0);
    floor.Apply(maParticles); // touching
    EXPECT_FALSE(floor.mbApplied);
    p.PositionNext() = Vector3(0, 0.5f, 0);
    floor.Apply(maParticles);
    EXPECT_TRUE(floor.mbApplied);
    QorvTest::ExpectNearVector(Vector3(0, 1.1f, 0), p.GetPositionNext(), 1e-5f);

    // The axis-aligned kind holds the particle below its value: the centre, now at 1.1, comes down
    // to 1.0 - 0.1 = 0.9.
    CVerletConstraintHalfSpaceAA below;
    below.muParticle = 0;
    below.mfValue = 1.0f;
    below.muAxis = 1;
    below.Apply(maParticles);
    EXPECT_TRUE(below.mbApplied);
    QorvTest::ExpectNearVector(Vector3(0, 0.9f, 0), p.GetPositionNext(), 1e-5f);
    // Cleared by hand so that the next check speaks only for the second Apply, which finds the
    // particle already in place.
    below.mbApplied = 0;
    below.Apply(maParticles);
    EXPECT_FALSE(below.mbApplied);

    // Planes ignore the radius and work from both sides: they put the centre itself on the plane,
    // at x = 2 here and z = -3 for the axis-aligned one. The other coordinates stay as they were.
    CVerletConstraintPlane plane;
    plane.muParticle = 0;
    plane.mfDistance = 2.0f;
    plane.mNormal = Vector3(1, 0, 0);
    plane.Apply(maParticles);
    QorvTest::ExpectNearVector(Vector3(2, 0.9f, 0), p.GetPositionNext(), 1e-5f);
    CVerletConstraintPlaneAA planeAA;
    planeAA.muParticle = 0;
    planeAA.mfValue = -3.0f;
    planeAA.muAxis = 2;
    planeAA.Apply(maParticles);
    QorvTest::ExpectNearVector(Vector3(2, 0.9f, -3), p.GetPositionNext(), 1e-5f);
}

TEST_F(VerletTest, ConesCorrectOnlyBeyondTheirAngleKeepingTheDistance)
{
    // Body particles are 4 and 5 (index 5 immovable); base 0; the cone's particle 1.
    Add(Vector3(0, 0, 0), 0.1f, 0.0f);
    Add(Vector3(), 0.1f, 1.0f);
    Add(Vector3(), 0.1f, 1.0f);
    Add(Vector3(), 0.1f, 1.0f);
    Add(Vector3(5, 0, 0), 0.1f, 1.0f);
    Add(Vector3(-5, 0, 0), 0.1f, 0.0f);
    CVerletConstraintCone cone;
    // The last argument is the cosine of the widest angle, so 0.5 allows 60 degrees around the
    // axis. The axis (0, 2, 0) need not have unit length. With all four body places free, the
    // particle takes the whole correction.
    cone.SetUp(1, CVerletConstraint::kFree, CVerletConstraint::kFree, CVerletConstraint::kFree,
               CVerletConstraint::kFree, maParticles, 0, Vector3(0, 2, 0), 0.5f);
    EXPECT_EQ(0u, cone.GetParticleIndex(1));
    EXPECT_EQ(1u, cone.GetParticleIndex(0));

    const float r = 2.0f;
    for (float degrees : {0.0f, 59.0f})
    {
        const float a = degrees * Qorv::kPi / 180.0f;
        // Places the particle 2 units from the base, turned by the given angle away from +Y. Both
        // 0 and 59 degrees lie inside the cone, so the position must stay exactly the same.
        maParticles[1].PositionNext() = Vector3(r * std::sin(a), r * std::cos(a), 0);
        const Vector3 before = maParticles[1].GetPositionNext();
        cone.Apply(maParticles);
        EXPECT_FALSE(cone.mbApplied) << degrees;
        EXPECT_EQ(before, maParticles[1].GetPositionNext());
    }
    // One degree too far: the particle is turned back to 60 degrees but stays 2 units from the
    // base.
    const float a61 = 61.0f * Qorv::kPi / 180.0f;
    maParticles[1].PositionNext() = Vector3(r * std::sin(a61), r * std::cos(a61), 0);
    cone.Apply(maParticles);
    EXPECT_TRUE(cone.mbApplied);
    const float a60 = 60.0f * Qorv::kPi / 180.0f;
    QorvTest::ExpectNearVector(Vector3(r * std::sin(a60), r * std::cos(a60), 0), maParticles[1].GetPositionNext(),
                               1e-4f);

    // The axis follows the body frame: turned so that local Y is world -Y.
    mContext.mFrame(1, 1) = -1.0f;
    maParticles[1].PositionNext() = Vector3(0, -2, 0);
    cone.mbApplied = 0;
    cone.Apply(maParticles);
    EXPECT_FALSE(cone.mbApplied);
    // The frame belongs to the shared context, so it is put back before the cases below, which
    // expect the axis to point up again.
    mContext.mFrame(1, 1) = 1.0f;

    // With equal masses on each side the body takes half the correction back.
    CVerletConstraintCone shared;
    // Particles 4 and 5 fill the first and third body places. The body is shifted as a whole, so
    // particle 5 takes the same move as particle 4 although its own inverse mass is 0.
    shared.SetUp(1, 4, CVerletConstraint::kFree, 5, CVerletConstraint::kFree, maParticles, 0, Vector3(0, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(0.5f, shared.mfBodyShare);
    EXPECT_FLOAT_EQ(0.5f, shared.mfParticleShare);
    maParticles[1].PositionNext() = Vector3(0.5f, 0, 0); // 90 degrees off
    shared.Apply(maParticles);
    // The nearest allowed point keeps the distance 0.5 at 60 degrees from +Y, which is (0.433,
    // 0.25, 0). The correction is therefore (-0.067, 0.25, 0); the particle takes half of it and
    // the body the opposite half.
    const Vector3 correction = Vector3(0.5f * std::sqrt(3.0f) / 2.0f, 0.25f, 0) - Vector3(0.5f, 0, 0);
    QorvTest::ExpectNearVector(Vector3(0.5f, 0, 0) + correction * 0.5f, maParticles[1].GetPositionNext(), 1e-4f);
    QorvTest::ExpectNearVector(Vector3(5, 0, 0) - correction * 0.5f, maParticles[4].GetPositionNext(), 1e-4f);
    QorvTest::ExpectNearVector(Vector3(-5, 0, 0) - correction * 0.5f, maParticles[5].GetPositionNext(), 1e-4f);

    // On the opposite ray the correction has no direction: left alone.
    maParticles[1].PositionNext() = Vector3(0, -1, 0);
    cone.mbApplied = 0;
    cone.Apply(maParticles);
    EXPECT_FALSE(cone.mbApplied);
    QorvTest::ExpectNearVector(Vector3(0, -1, 0), maParticles[1].GetPositionNext(), 1e-5f);
}

TEST_F(VerletTest, FacesPushTheParticleOutAndTheBodyBack)
{
    Add(Vector3(0, -0.05f, 0), 0.1f, 1.0f);
    Add(Vector3(3, 0, 0), 0.1f, 1.0f);
    CVerletConstraintFace face;
    face.SetUp(0, 1, CVerletConstraint::kFree, CVerletConstraint::kFree, CVerletConstraint::kFree, maParticles);
    // The normal is given in the body frame, which is the identity here, so it also points up in
    // the world.
    face.mLocalNormal = Vector3(0, 1, 0);
    face.Apply(maParticles); // penetration 0.15 on the plane y = 0 through the frame origin
    EXPECT_TRUE(face.mbApplied);
    // The masses are equal, so the particle rises by half of the 0.15, and the body particle sinks
    // by the other half. Together they open the full gap.
    QorvTest::ExpectNearVector(Vector3(0, -0.05f + 0.075f, 0), maParticles[0].GetPositionNext(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(3, -0.075f, 0), maParticles[1].GetPositionNext(), 1e-5f);
}

TEST_F(VerletTest, CollisionContactsPushOutOrToTheBackSide)
{
    struct Case
    {
        Vector3 particle;
        // The partner's position, which decides the side the particle is pushed to. Lying below
        // the plane is not enough to count as behind: in the last case the reference is at 0.05 +
        // cos(1.92) = -0.29, yet the particle is pushed up. Only a reference well round towards
        // the opposite of the normal sends it to the back.
        Vector3 reference;
        bool acts;
        float y;
    };
    // Floor plane y = 0, radius 0.1.
    const Case cases[] = {
        {Vector3(0, 0.1f, 0), Vector3(0, 1, 0), false, 0.1f},      // touching
        {Vector3(0, 0.05f, 0), Vector3(0, 1, 0), true, 0.1f},      // sinking, reference above
        {Vector3(0, -0.5f, 0), Vector3(0, 1, 0), true, 0.1f},      // deep, reference above
        {Vector3(0, 0.05f, 0), Vector3(0, -1, 0), true, -0.1f},    // reference behind: to the back side
        {Vector3(0, -0.15f, 0), Vector3(0, -1, 0), false, -0.15f}, // wholly behind
        // reference 110 degrees from the normal (not behind): pushed up
        {Vector3(0, 0.05f, 0), Vector3(std::sin(1.92f), 0.05f + std::cos(1.92f), 0), true, 0.1f},
    };
    // A push ends one radius from the plane on the chosen side, at 0.1 or -0.1, however deep the
    // particle was. When the reference is behind and the particle already lies wholly there, from
    // -0.25 to -0.05, nothing happens.
    for (const Case& c : cases)
    {
        muCount = 0;
        CVerletParticle& p = Add(c.particle, 0.1f);
        Add(c.reference);
        CVerletConstraintCollide contact;
        contact.SetUp(0, 1, 0.0f, Vector3(0, 1, 0));
        contact.Apply(maParticles);
        EXPECT_EQ(c.acts, contact.mbApplied != 0) << c.particle.y << " " << c.reference.y;
        EXPECT_NEAR(c.y, p.GetPositionNext().y, 1e-5f);
    }
    // Without a partner the body position is the reference.
    muCount = 0;
    CVerletParticle& p = Add(Vector3(0, 0.05f, 0), 0.1f);
    // Moves the body to y = -2, straight behind the plane as seen from the particle, so the
    // contact sends the particle to the back side.
    mContext.mFrame(3, 1) = -2.0f;
    CVerletConstraintCollide contact;
    contact.SetUp(0, CVerletConstraintCollide::kBodyPartner, 0.0f, Vector3(0, 1, 0));
    contact.Apply(maParticles);
    EXPECT_NEAR(-0.1f, p.GetPositionNext().y, 1e-5f);
}

TEST_F(VerletTest, PinsReachAFarTargetOverSeveralStepsAndDampedPinsKeepLittleVelocity)
{
    CVerletParticle& p = Add(Vector3());
    CVerletConstraintPin pin;
    pin.SetUp(0, Vector3(0, 0, 2));
    int steps = 0;
    // Each Apply moves at most 20 / 30 = 0.667 units, so a target 2 units away takes three. The
    // small tolerance absorbs rounding, and the limit of 10 ends the loop if the pin stalls.
    while (p.GetPositionNext().z < 2.0f - 1e-4f && steps < 10)
    {
        pin.Apply(maParticles);
        ++steps;
    }
    EXPECT_EQ(3, steps);
    EXPECT_EQ(0.0f, p.GetPosition().z); // all of it became velocity

    CVerletParticle& q = Add(Vector3());
    // A damped pin takes the current position along for 0.9 of the move: 0.09 of 0.1. Only 0.01 is
    // left as velocity, where the plain pin above kept all of it.
    CVerletConstraintPinDamped damped;
    damped.SetUp(1, Vector3(0.1f, 0, 0));
    damped.Apply(maParticles);
    EXPECT_TRUE(damped.mbApplied);
    QorvTest::ExpectNearVector(Vector3(0.1f, 0, 0), q.GetPositionNext(), 1e-5f);
    QorvTest::ExpectNearVector(Vector3(0.09f, 0, 0), q.GetPosition(), 1e-5f);
}

TEST_F(VerletTest, PoolsHandOutTheLowestFreeSlotAndNullWhenFull)
{
    CVerletConstraintPool<CVerletConstraintLength, 3> pool;
    // Slots start out with the free marker in their particle index, and that marker is how the
    // pool recognizes a free one.
    EXPECT_EQ(CVerletConstraint::kFree, static_cast<CVerletConstraintLength*>(pool.GetConstraintByIndex(2))->muSecond);
    VerletConstraintAgenda agenda;
    CVerletConstraintLength* taken[3];
    for (CVerletConstraintLength*& slot : taken)
    {
        slot = pool.GetNextFree();
        ASSERT_NE(nullptr, slot);
        // Asking does not reserve the slot. It counts as taken only once SetUp has written real
        // indices, so a caller must set it up before asking again.
        EXPECT_EQ(slot, pool.GetNextFree()); // free until set up
        slot->SetUp(0, 1, 1.0f, 1.0f, 1.0f);
        agenda.AddConstraint(slot);
    }
    EXPECT_EQ(pool.GetConstraintByIndex(0), taken[0]);
    EXPECT_EQ(nullptr, pool.GetNextFree());
    // Emptying the agenda also marks its constraints as free, which is how the slots return to the
    // pool: the lowest one is on offer again right after.
    agenda.RemoveAllConstraints();
    EXPECT_EQ(0u, agenda.GetCount());
    EXPECT_EQ(taken[0], pool.GetNextFree());
}

TEST_F(VerletTest, AgendasApplyInOrderCountFloorsAndRefuseTheHundredAndTwentyNinth)
{
    VerletConstraintAgenda agenda;
    Add(Vector3());
    // Applying and counting with an empty agenda must be harmless.
    agenda.ApplyConstraints(maParticles);
    EXPECT_EQ(0u, agenda.CountFloorConstraints());

    // Later constraints see what earlier ones did: the last plane wins.
    CVerletConstraintPlaneAA first, second;
    // Both planes act on the same particle and axis and contradict each other, so the final x
    // shows which one ran last.
    first.muParticle = second.muParticle = 0;
    first.muAxis = second.muAxis = 0;
    first.mfValue = 1.0f;
    second.mfValue = 2.0f;
    agenda.AddConstraint(&first);
    agenda.AddConstraint(&second);
    CVerletConstraintCollide floors[3];
    // Only a normal steeper than 0.9 counts as floor: 0.95 does, while 0.9 itself and 0.5 do not,
    // so the count below is 1.
    const float normalY[3] = {0.95f, 0.9f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        // The z part completes the normal to unit length, for 0.95 about 0.312. With a distance of
        // -100 the planes lie far below the particle, so the contacts push nothing, yet they still
        // count as floor.
        floors[i].SetUp(0, 0, -100.0f, Vector3(0, normalY[i], std::sqrt(1.0f - normalY[i] * normalY[i])));
        agenda.AddConstraint(&floors[i]);
    }
    agenda.ApplyConstraints(maParticles);
    EXPECT_EQ(2.0f, maParticles[0].GetPositionNext().x);
    EXPECT_EQ(1u, agenda.CountFloorConstraints());

    // Marks the particles of those constraints of this type that were applied, so it has to come
    // after ApplyConstraints.
    agenda.DebugMarkMovedParticles(CVerletConstraint::kTypePlaneAA, maParticles);
    EXPECT_EQ(1, maParticles[0].mbMoved);
    VerletConstraintAgenda::DebugClearMovedParticles(maParticles, 1);
    // With the applied flags cleared, the same marking call finds nothing to mark, which shows
    // that it goes by the flags and not by mere presence in the agenda.
    agenda.ClearConstraintFlags();
    agenda.DebugMarkMovedParticles(CVerletConstraint::kTypePlaneAA, maParticles);
    EXPECT_EQ(0, maParticles[0].mbMoved);

    // The same constraint is added again and again: the agenda does not refuse duplicates, only a
    // constraint beyond its capacity. That refusal returns false and leaves the count as it was.
    while (agenda.GetCount() < VerletConstraintAgenda::kMaxConstraints)
        EXPECT_TRUE(agenda.AddConstraint(&first));
    EXPECT_FALSE(agenda.AddConstraint(&first));
    EXPECT_EQ(VerletConstraintAgenda::kMaxConstraints, agenda.GetCount());
}

} // namespace
