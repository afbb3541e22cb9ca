// The physics kit: exact shape sizes, keyframed motion, the pair filter, rays,
// trigger overlap reports and contact listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Body.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/MeshTree.h"
#include "platform/physics/NearbyQuery.h"
#include "platform/physics/Phantom.h"
#include "platform/physics/Shape.h"
#include "platform/physics/TriggerListener.h"
#include "platform/physics/World.h"

using namespace Qorv::PhysicsKit;

namespace {

constexpr float kTick = 1.0f / 30.0f;

// Logs begin and end reports in the order they arrive. Trigger shapes keep a pointer to it, so it
// must outlive the bodies that use those shapes.
struct Recorder : TriggerListener
{
    struct Report
    {
        bool begin;
        Body* other;
        // Tells which part of the other body overlaps: a compound gives a key for each child, a
        // mesh one for each triangle, and a single shape gives kInvalidShapeKey.
        uint32_t key;
    };
    std::vector<Report> reports;
    void OnOverlapBegin(const Overlap& o) override { reports.push_back({true, o.other, o.otherShapeKey}); }
    void OnOverlapEnd(const Overlap& o) override { reports.push_back({false, o.other, o.otherShapeKey}); }
    // True counts the begins, false the ends; each match adds 1 through the comparison's value.
    int Count(bool begin) const
    {
        int n = 0;
        for (const Report& r : reports)
            n += r.begin == begin;
        return n;
    }
};

class PhysicsKitTest : public ::testing::Test
{
protected:
    // Gravity is off so that bodies stay where a test puts them; tests that need a fall switch it
    // on. The world refers to mFilter itself, so rules changed later in a test still take effect.
    void SetUp() override
    {
        WorldDesc desc;
        desc.gravity = Vec3{0, 0, 0};
        mpWorld = World::Create(desc);
        mpWorld->SetCollisionFilter(&mFilter);
        // The triggers made here are fixed and many of their probes are keyframed. Neither body of
        // such a pair is simulated, yet the overlap tests rely on the pair being reported.
        mpWorld->SetKeyframedBodiesCollide(true);
    }
    // Destroys the bodies before their world, including those a test left in it. A test that
    // destroys a body itself must keep it out of mBodies or erase it, or it would be destroyed
    // twice.
    void TearDown() override
    {
        for (Body* body : mBodies)
            body->Destroy();
        mpWorld->Destroy();
    }

    // Takes over the caller's reference to the shape: the body holds its own, so the creation
    // reference is dropped here. A caller that needs the shape for itself later must hold another
    // reference. The body belongs to mBodies and is destroyed in TearDown, so creation has to
    // succeed.
    Body* Make(Shape* shape, const Vec3& pos, MotionKind motion, uint32_t filterInfo = 0)
    {
        BodyDesc desc;
        desc.shape = shape;
        desc.position = pos;
        desc.motion = motion;
        desc.filterInfo = filterInfo;
        Body* body = Body::Create(desc);
        shape->RemoveReference();
        mBodies.push_back(body);
        return body;
    }
    // The bounding shape says where the trigger is, and its child, the trigger shape, sends the
    // reports to the recorder. The volume holds references to both, so the two creation references
    // are dropped. The body is fixed and sees only bodies that move or are keyframed.
    Body* MakeTrigger(Shape* bounding, const Vec3& pos, Recorder& recorder, uint32_t filterInfo = 0)
    {
        Shape* trigger = Shape::CreateTrigger(&recorder);
        Shape* volume = Shape::CreateBoundingVolume(bounding, trigger);
        bounding->RemoveReference();
        trigger->RemoveReference();
        return Make(volume, pos, MotionKind::Fixed, filterInfo);
    }

    Recorder mRecorder; // outlives the bodies: TearDown runs first
    GroupFilter mFilter;
    World* mpWorld = nullptr;
    std::vector<Body*> mBodies;
};

TEST_F(PhysicsKitTest, BoxAndSphereTriggersHaveExactlyTheirGivenSize)
{
    struct Case
    {
        bool box;
        float probeX; // centre of a probe sphere of radius 0.01
        bool inside;
    };
    // The box ends at x = 2 and the probe's radius is 0.01. A centre at 2.009 puts the probe's
    // near side at 1.999, just inside, and 2.011 puts it at 2.001, just outside. Any skin added
    // around the shape of a millimetre or more would turn an outside case into a hit.
    const Case cases[] = {
        {true, 2.0f + 0.009f, true},  {true, 2.0f + 0.011f, false}, {true, -2.009f, true},
        {false, 4.0f + 0.009f, true}, {false, 4.011f, false},       {true, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        Recorder& recorder = mRecorder;
        // Taking out the bodies of the last pass ended their overlap and logged it, so the log is
        // emptied for each case.
        recorder.reports.clear();
        Shape* bounding = c.box ? Shape::CreateBox(Vec3{2, 1, 3}) : Shape::CreateSphere(4.0f);
        Body* trigger = MakeTrigger(bounding, Vec3{}, recorder);
        Body* probe = Make(Shape::CreateSphere(0.01f), Vec3{c.probeX, 0, 0}, MotionKind::Keyframed);
        mpWorld->AddBody(trigger);
        mpWorld->AddBody(probe);
        mpWorld->Step(kTick);
        EXPECT_EQ(c.inside ? 1 : 0, recorder.Count(true)) << (c.box ? "box" : "sphere") << " probe x " << c.probeX;
        // Both leave the world, or the next pass's trigger would share the place with this one and
        // meet both probes. They are destroyed later, in TearDown.
        mpWorld->RemoveBody(trigger);
        mpWorld->RemoveBody(probe);
    }
    Shape* box = Shape::CreateBox(Vec3{2, 1, 3});
    Vec3 min, max;
    box->GetLocalBounds(min, max);
    EXPECT_FLOAT_EQ(2.0f, box->GetBoxHalfExtents().x);
    EXPECT_FLOAT_EQ(3.0f, max.z);
    box->RemoveReference();
}

TEST_F(PhysicsKitTest, HardKeyFrameCarriesAKeyframedBodyToItsTargetAndKeepsTheVelocity)
{
    Body* body = Make(Shape::CreateBox(Vec3{1, 1, 1}), Vec3{}, MotionKind::Keyframed);
    mpWorld->AddBody(body);
    const float dt = 0.1f;
    // Sine and cosine of 45 degrees, so the quaternion {0, half, 0, half} is a quarter turn about
    // Y.
    const float half = 0.70710678f;
    // The last argument is one over the step length, and the call sets velocities, not the pose: a
    // distance of 1 x 10 gives 10 per second, and a quarter turn gives 1.5708 x 10 = 15.7 radians
    // per second. A step of the same length then lands on the target.
    body->ApplyHardKeyFrame(Vec3{1, 2, 0}, Rotation{0, half, 0, half}, 1.0f / dt);
    EXPECT_NEAR(10.0f, body->GetLinearVelocity().x, 1e-4f);
    EXPECT_NEAR(20.0f, body->GetLinearVelocity().y, 1e-4f);
    EXPECT_NEAR(3.14159265f / 2 / dt, body->GetAngularVelocity().y, 1e-3f);
    mpWorld->Step(dt);
    EXPECT_NEAR(1.0f, body->GetPosition().x, 1e-4f);
    EXPECT_NEAR(2.0f, body->GetPosition().y, 1e-4f);
    EXPECT_NEAR(half, body->GetRotation().y, 1e-4f);
    EXPECT_NEAR(10.0f, body->GetLinearVelocity().x, 1e-4f);
    // Nothing resets the velocity after the target is reached, so another 0.1 s at 10 per second
    // leads from x = 1 to x = 2. A caller that wants the body to stand still must give it a new
    // key frame.
    mpWorld->Step(dt); // keeps moving by its velocity
    EXPECT_NEAR(2.0f, body->GetPosition().x, 1e-4f);
    body->SetPosition(Vec3{5, 0, 0}); // a jump keeps the velocity
    EXPECT_NEAR(10.0f, body->GetLinearVelocity().x, 1e-4f);
}

TEST(GroupFilterTest, LayerTableAndSystemGroupDecidePairs)
{
    GroupFilter filter;
    EXPECT_TRUE(filter.IsCollisionEnabled(CalcFilterInfo(7, 0), CalcFilterInfo(2, 0)));
    // The mask 0x7FFFFFFE has bits 1 to 30 set, so layer 7 is cut off from those layers but still
    // meets layers 0 and 31. The next call opens layer 1 again, in both directions.
    filter.DisableCollisionsUsingBitfield(1u << 7, 0x7FFFFFFEu);
    filter.EnableCollisionsBetween(7, 1);
    struct Case
    {
        uint32_t a, b;
        bool collide;
    };
    // Two bodies of the same nonzero group are refused when the third value of one equals the
    // fourth of the other: {1, 2} against {2, 0} matches on 2, and the defaults match on 0, while
    // {1, 0} against {2, 0} has no match. Passing this test is not enough, because the layers must
    // allow the pair too.
    const Case cases[] = {
        {CalcFilterInfo(7, 0), CalcFilterInfo(1, 0), true},
        {CalcFilterInfo(1, 0), CalcFilterInfo(7, 0), true}, // symmetric
        {CalcFilterInfo(7, 0), CalcFilterInfo(2, 0), false},
        {CalcFilterInfo(7, 0), CalcFilterInfo(0, 0), true},
        {CalcFilterInfo(7, 0), CalcFilterInfo(31, 0), true},
        {CalcFilterInfo(5, 3), CalcFilterInfo(5, 3), false}, // one group, sub-system ids 0
        {CalcFilterInfo(5, 3, 1, 0), CalcFilterInfo(5, 3, 2, 0), true},
        {CalcFilterInfo(5, 3, 1, 2), CalcFilterInfo(5, 3, 2, 0), false},
        {CalcFilterInfo(5, 3), CalcFilterInfo(5, 4), true},
        {CalcFilterInfo(7, 3, 1, 0), CalcFilterInfo(2, 3, 2, 0), false}, // group passes, layers do not
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.collide, filter.IsCollisionEnabled(c.a, c.b)) << std::hex << c.a << " " << c.b;
    // The layer sits in the low bits, 0x000A = 10; the group 5 in the upper half of the word must
    // not leak into it.
    EXPECT_EQ(10u, GetLayerFromFilterInfo(0x0005000Au));
    // Numbering starts at 1, because group 0 means that a body belongs to no group.
    EXPECT_EQ(1u, filter.GetNewSystemGroup());
    EXPECT_EQ(2u, filter.GetNextFreeSystemGroup());
}

TEST(GroupFilterTest, SystemGroupsFitTheFilterWordAndAreNeverNone)
{
    GroupFilter filter;
    uint32_t last = 0;
    // Uses up the 65535 groups that fit in 16 bits, checking that each is one above the last. The
    // call after that must start again at 1, passing over 0.
    for (uint32_t i = 0; i < 0xFFFFu; ++i)
    {
        const uint32_t group = filter.GetNewSystemGroup();
        ASSERT_EQ(last + 1, group);
        last = group;
    }
    EXPECT_EQ(0xFFFFu, last);
    const uint32_t wrapped = filter.GetNewSystemGroup();
    EXPECT_EQ(1u, wrapped); // not 0x10000, which the word would read as no group
    EXPECT_EQ(wrapped, GetSystemGroupFromFilterInfo(CalcFilterInfo(3, wrapped)));
}

TEST_F(PhysicsKitTest, TriggersSeeOnlyBodiesTheFilterAndMotionRulesLetMeet)
{
    // Three spheres sit at the trigger's centre, and two are ruled out for different reasons:
    // layer 9 by the filter, and the fixed one because neither it nor the trigger can move. Only
    // the dynamic sphere on layer 8 may be reported.
    mFilter.DisableCollisionsBetween(15, 9);
    Recorder& recorder = mRecorder;
    Body* trigger = MakeTrigger(Shape::CreateBox(Vec3{1, 1, 1}), Vec3{}, recorder, CalcFilterInfo(15, 0));
    Body* blocked = Make(Shape::CreateSphere(0.5f), Vec3{}, MotionKind::Dynamic, CalcFilterInfo(9, 0));
    Body* fixed = Make(Shape::CreateSphere(0.5f), Vec3{}, MotionKind::Fixed, CalcFilterInfo(8, 0));
    Body* seen = Make(Shape::CreateSphere(0.5f), Vec3{}, MotionKind::Dynamic, CalcFilterInfo(8, 0));
    for (Body* body : {trigger, blocked, fixed, seen})
        mpWorld->AddBody(body);
    mpWorld->Step(kTick);
    ASSERT_EQ(1u, recorder.reports.size());
    EXPECT_EQ(seen, recorder.reports[0].other);
    EXPECT_EQ(kInvalidShapeKey, recorder.reports[0].key);
}

TEST_F(PhysicsKitTest, TriggerReportsEachPartOfACompoundAndEndsWhenItLeavesOrIsRemoved)
{
    Recorder& recorder = mRecorder;
    Body* trigger = MakeTrigger(Shape::CreateBox(Vec3{1, 1, 1}), Vec3{}, recorder);
    Shape* parts[2] = {Shape::CreateSphere(0.2f), Shape::CreateSphere(0.2f)};
    const Vec3 offsets[2] = {Vec3{-0.5f, 0, 0}, Vec3{0.5f, 0, 0}};
    // Default rotations are the identity, so the children are only shifted.
    const Rotation rotations[2];
    Shape* compound = Shape::CreateCompound(parts, offsets, rotations, 2);
    // The compound holds its own references to the children, so the test gives up its own here;
    // Make does the same for the compound.
    parts[0]->RemoveReference();
    parts[1]->RemoveReference();
    Body* mover = Make(compound, Vec3{}, MotionKind::Keyframed);
    mpWorld->AddBody(trigger);
    mpWorld->AddBody(mover);
    mpWorld->Step(kTick);
    ASSERT_EQ(2, recorder.Count(true));
    // The keys must differ, since the other body is the same in both reports and only the key
    // tells the parts apart.
    EXPECT_NE(recorder.reports[0].key, recorder.reports[1].key);
    mpWorld->Step(kTick);
    EXPECT_EQ(2u, recorder.reports.size()); // no repeats while inside

    mover->SetPosition(Vec3{1.5f, 0, 0}); // only the part at +0.5 overlaps now
    mpWorld->Step(kTick);
    // With the mover at 1.5 its children lie at x = 1.0 and 2.0. The first spans 0.8 to 1.2 and
    // still meets the box, which ends at 1, while the second begins at 1.8 and has left, so there
    // is exactly one end.
    EXPECT_EQ(1, recorder.Count(false));
    // Taking the body out ends the one overlap still open, within this call. The step that follows
    // must not report it a second time.
    mpWorld->RemoveBody(mover);
    EXPECT_EQ(2, recorder.Count(false)); // at once, not at the next step
    mpWorld->Step(kTick);
    EXPECT_EQ(2, recorder.Count(false));
}

TEST_F(PhysicsKitTest, ABodyRemovedByAnEndReportKeepsTheOuterRemovalsReportsWhole)
{
    // Removing trigger t1 ends its overlaps with a and b; the first end adds
    // trigger t3 and removes the other probe, whose own removal ends its
    // overlap with t2 in between.
    struct Remover : Recorder
    {
        World* world = nullptr;
        Body* probes[2] = {};
        Body* added = nullptr;
        void OnOverlapEnd(const Overlap& o) override
        {
            Recorder::OnOverlapEnd(o);
            // Acts on the first report only. The removal below can lead to further end reports on
            // this same listener, and without this test each of them would add and remove bodies
            // again.
            if (reports.size() != 1)
                return;
            world->AddBody(added);
            world->RemoveBody(o.other == probes[0] ? probes[1] : probes[0]);
        }
    };
    Remover first;
    Recorder& second = mRecorder;
    Body* t1 = MakeTrigger(Shape::CreateBox(Vec3{1, 1, 1}), Vec3{}, first);
    Body* t2 = MakeTrigger(Shape::CreateBox(Vec3{1, 1, 1}), Vec3{}, second);
    // Listens through the second recorder as well, but it joins the world only inside the
    // callback. By the next step both probes are gone, so it must never log anything.
    first.added = MakeTrigger(Shape::CreateBox(Vec3{1, 1, 1}), Vec3{}, second);
    Body* a = Make(Shape::CreateSphere(0.2f), Vec3{-0.5f, 0, 0}, MotionKind::Keyframed);
    Body* b = Make(Shape::CreateSphere(0.2f), Vec3{0.5f, 0, 0}, MotionKind::Keyframed);
    first.world = mpWorld;
    first.probes[0] = a;
    first.probes[1] = b;
    for (Body* body : {t1, t2, a, b})
        mpWorld->AddBody(body);
    mpWorld->Step(kTick);
    // Each of the two triggers holds both probes, which gives two begins per recorder. The logs
    // are then emptied so that only the reports caused by the removals are counted.
    ASSERT_EQ(2, first.Count(true));
    ASSERT_EQ(2, second.Count(true));
    first.reports.clear();
    second.reports.clear();

    mpWorld->RemoveBody(t1);
    ASSERT_EQ(2u, first.reports.size());
    EXPECT_FALSE(first.reports[0].begin || first.reports[1].begin);
    // The nested removal runs while the outer one is still going through its list of ended
    // overlaps. If both shared one buffer, the outer list could lose its second entry or show the
    // same one twice.
    EXPECT_NE(first.reports[0].other, first.reports[1].other); // the second end was not lost or doubled
    Body* removedInside = first.reports[1].other;
    // The probe removed inside the callback was also in t2, so the second recorder hears exactly
    // one end, for that probe.
    ASSERT_EQ(1u, second.reports.size());
    EXPECT_FALSE(second.reports[0].begin);
    EXPECT_EQ(removedInside, second.reports[0].other);

    // The kept buffers serve the next removal as before.
    Body* left = removedInside == a ? b : a;
    mpWorld->RemoveBody(left);
    ASSERT_EQ(2u, second.reports.size());
    EXPECT_EQ(left, second.reports[1].other);
    mpWorld->Step(kTick);
    EXPECT_EQ(2u, first.reports.size());
    EXPECT_EQ(2u, second.reports.size());
    // Its shape tells the listener when freed: t1 goes before the listener does.
    t1->Destroy();
    // TearDown destroys what is left in mBodies, so the body destroyed by hand must be taken out
    // of the list.
    mBodies.erase(std::find(mBodies.begin(), mBodies.end(), t1));
}

// The value returned from OnContactAdded decides whether a point is kept. A refused point gives no
// support and is not reported as removed later.
struct Rejecter : ContactListener
{
    bool accept = false;
    int offered = 0;
    int removed = 0;
    bool OnContactAdded(const ContactPoint&) override
    {
        ++offered;
        return accept;
    }
    void OnContactRemoved(const ContactPoint&) override { ++removed; }
};

TEST_F(PhysicsKitTest, AContactListenerCanRejectContacts)
{
    // The ground's top is at y = 0, so an accepted ball comes to rest with its centre at its
    // radius, 0.5. Without contacts it falls freely for 60 steps, or 2 s, about 19.6 down, far
    // past the limit of -2.
    for (bool accept : {true, false})
    {
        Rejecter rejecter;
        rejecter.accept = accept;
        mpWorld->AddContactListener(&rejecter);
        mpWorld->SetGravity(Vec3{0, -9.8f, 0});
        Body* ground = Make(Shape::CreateBox(Vec3{10, 1, 10}), Vec3{0, -1, 0}, MotionKind::Fixed);
        Body* ball = Make(Shape::CreateSphere(0.5f), Vec3{0, 0.6f, 0}, MotionKind::Dynamic);
        mpWorld->AddBody(ground);
        mpWorld->AddBody(ball);
        for (int i = 0; i < 60; ++i)
            mpWorld->Step(kTick);
        EXPECT_GT(rejecter.offered, 0);
        if (accept)
            EXPECT_NEAR(0.5f, ball->GetPosition().y, 0.05f);
        else
            EXPECT_LT(ball->GetPosition().y, -2.0f);
        mpWorld->RemoveBody(ground);
        mpWorld->RemoveBody(ball);
        EXPECT_EQ(accept, rejecter.removed > 0); // accepted points are reported gone with the pair
        // The listener lives only for this pass, so the world must let go of it before the pass
        // ends.
        mpWorld->RemoveContactListener(&rejecter);
    }
}

TEST_F(PhysicsKitTest, ContactsBeyondTheFirstThousandAreKeptAndEachReportedGoneOnce)
{
    struct Counter : ContactListener
    {
        int added = 0;
        int removed = 0;
        // The largest number of points alive at one time, not the total. Only this shows that the
        // world held more than 1024 together.
        int most = 0;
        bool OnContactAdded(const ContactPoint&) override
        {
            ++added;
            most = std::max(most, added - removed);
            return true;
        }
        void OnContactRemoved(const ContactPoint&) override { ++removed; }
    } counter;
    mpWorld->AddContactListener(&counter);
    mpWorld->SetGravity(Vec3{0, -9.8f, 0});
    Body* ground = Make(Shape::CreateBox(Vec3{20, 1, 20}), Vec3{0, -1, 0}, MotionKind::Fixed);
    mpWorld->AddBody(ground);
    std::vector<Body*> boxes;
    // A 20 x 20 grid at spacing 1; the boxes are 0.5 wide, so neighbours do not touch and only
    // ground contacts count. At four points each that makes 1600. For i = 45 the place is x = 45 %
    // 20 - 10 = -5 and z = 45 / 20 - 10 = -8.
    for (int i = 0; i < 400; ++i) // four points each on the ground
    {
        boxes.push_back(Make(Shape::CreateBox(Vec3{0.25f, 0.25f, 0.25f}),
                             Vec3{static_cast<float>(i % 20) - 10.0f, 0.26f, static_cast<float>(i / 20) - 10.0f},
                             MotionKind::Dynamic));
        mpWorld->AddBody(boxes.back());
    }
    for (int i = 0; i < 10; ++i)
        mpWorld->Step(kTick);
    EXPECT_GT(counter.most, 1024);
    // A box whose points were dropped would sink or tilt, so the resting height shows that the
    // contacts beyond the first 1024 carry weight as well.
    for (Body* box : boxes)
        EXPECT_NEAR(0.25f, box->GetPosition().y, 0.02f);
    for (Body* box : boxes)
        mpWorld->RemoveBody(box);
    // Once the boxes have left, no point may remain open, so the totals must agree exactly: none
    // lost and none reported twice.
    EXPECT_EQ(counter.added, counter.removed);
    mpWorld->RemoveContactListener(&counter);
}

TEST_F(PhysicsKitTest, RaysHitTheNearestSolidBodyTheFilterAllowsAndPassThroughTriggers)
{
    mFilter.DisableCollisionsBetween(6, 9);
    Recorder& recorder = mRecorder;
    Body* ground = Make(Shape::CreateBox(Vec3{10, 1, 10}), Vec3{0, -1, 0}, MotionKind::Fixed, CalcFilterInfo(1, 0));
    Body* roof = Make(Shape::CreateBox(Vec3{10, 1, 10}), Vec3{0, 5, 0}, MotionKind::Fixed, CalcFilterInfo(9, 0));
    Body* zone = MakeTrigger(Shape::CreateBox(Vec3{10, 1, 10}), Vec3{0, 2, 0}, recorder, CalcFilterInfo(1, 0));
    for (Body* body : {ground, roof, zone})
        mpWorld->AddBody(body);
    RayHit hit;
    // A ray carries filter information like a body. On layer 6 it goes through the roof on layer
    // 9, through the trigger zone between y = 1 and 3, and meets the ground's top at y = 0. On
    // layer 4 the roof stops it first.
    ASSERT_TRUE(mpWorld->CastRay(Vec3{1, 10, 2}, Vec3{1, -30, 2}, CalcFilterInfo(6, 0), hit));
    EXPECT_EQ(ground, hit.body);
    EXPECT_NEAR(0.0f, hit.point.y, 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, hit.point.x);
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-5f);
    ASSERT_TRUE(mpWorld->CastRay(Vec3{1, 10, 2}, Vec3{1, -30, 2}, CalcFilterInfo(4, 0), hit));
    EXPECT_EQ(roof, hit.body);
    // At x = 20 the ray passes beside the boxes, which end at 10. The same hit record still holds
    // the roof from the last cast, so a miss must clear its body.
    EXPECT_FALSE(mpWorld->CastRay(Vec3{20, 10, 2}, Vec3{20, -30, 2}, CalcFilterInfo(4, 0), hit));
    EXPECT_EQ(nullptr, hit.body);
}

// World rays answer boxes with the library's cast written out; the library's
// own walk is the reference: same hit or miss, the same fraction, point and
// normal to the bit, for turned and axis-aligned boxes, flat ones,
// rays that start inside, stop short or run along a face's plane.
TEST_F(PhysicsKitTest, WorldRaysOnBoxesMatchTheLibrarysConvexCast)
{
    // A fixed seed gives the same boxes and rays on each run, so a failing pair can be found again
    // by its two numbers.
    uint32_t seed = 12345u;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits of the seed divided by 2^24 give a fraction from 0 to just below 1,
        // and 24 bits fit a float exactly. The values in a braced list are drawn from left to
        // right, which keeps the sequence the same on each compiler.
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int hits = 0, misses = 0, compared = 0;
    for (int b = 0; b < 60; ++b)
    {
        const bool aligned = b % 3 == 0;
        // Each tenth box, from number 5 on, has no height at all. Numbers 15 and 45 are also
        // axis-aligned, as multiples of 3, so flat boxes occur both turned and unturned.
        const Vec3 half{next(0.05f, 4.0f), b % 10 == 5 ? 0.0f : next(0.05f, 4.0f), next(0.05f, 4.0f)};
        Rotation turn;
        if (!aligned)
        {
            const float q[4] = {next(-1, 1), next(-1, 1), next(-1, 1), next(-1, 1)};
            // Dividing by the length makes it a unit quaternion, as a rotation must be.
            const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            turn = Rotation{q[0] / n, q[1] / n, q[2] / n, q[3] / n};
        }
        BodyDesc desc;
        desc.shape = Shape::CreateBox(half);
        desc.position = Vec3{next(-30, 30), next(-5, 5), next(-30, 30)};
        desc.rotation = turn;
        desc.motion = MotionKind::Fixed;
        Body* box = Body::Create(desc);
        desc.shape->RemoveReference();
        ASSERT_NE(nullptr, box);
        mpWorld->AddBody(box);
        // Targets are drawn from a cube about twice the box's size, so that the rays give plenty
        // of misses as well as hits.
        const float reach = 2.0f * std::max(half.x, std::max(half.y, half.z)) + 0.1f;
        for (int r = 0; r < 400; ++r)
        {
            const Vec3& c = desc.position;
            const Vec3 target{c.x + next(-reach, reach), c.y + next(-reach, reach), c.z + next(-reach, reach)};
            Vec3 from{c.x + next(-20, 20), c.y + next(-20, 20), c.z + next(-20, 20)};
            if (r % 50 == 0)
                from = Vec3{c.x, c.y + 20.0f, c.z}; // straight down, as a beam from above
            if (r % 50 == 1)
                from = c; // from inside
            // Scales the way from start to target: below 1 the ray stops short of the target,
            // above 1 it runs on past it.
            float length = next(0.3f, 2.0f);
            if (r % 50 == 0)
                length = 1.5f;
            const Vec3 to{from.x + (target.x - from.x) * length, from.y + (target.y - from.y) * length,
                          from.z + (target.z - from.z) * length};
            // Replaces only the start. The end was worked out above from the overhead start and
            // stays, so the rays with r = 50, 150, 250 and 350 come in from beside the box.
            if (r % 50 == 0 && r % 100 != 0)
                from = Vec3{c.x + half.x * 2.0f, c.y + next(-half.y, half.y), c.z + 20.0f}; // beside a face
            RayHit direct, reference;
            const bool world = mpWorld->CastRay(from, to, 0, direct);
            // A global switch, on for the reference cast only. Left on, it would send later direct
            // casts through the library too, and the test would compare the library with itself.
            SetWorldRaysThroughLibrary(true);
            const bool library = mpWorld->CastRay(from, to, 0, reference);
            SetWorldRaysThroughLibrary(false);
            ++compared;
            // Stops the test on a difference, because the fields compared below mean something
            // only when both casts hit.
            ASSERT_EQ(library, world) << "box " << b << " ray " << r;
            if (!library)
            {
                ++misses;
                continue;
            }
            ++hits;
            EXPECT_EQ(box, direct.body);
            // Compared for equality without a tolerance: the written-out cast has to do the same
            // arithmetic in the same order as the library, and a harmless-looking rearrangement
            // can fail here.
            EXPECT_EQ(reference.fraction, direct.fraction) << "box " << b << " ray " << r;
            EXPECT_EQ(reference.point.x, direct.point.x);
            EXPECT_EQ(reference.point.y, direct.point.y);
            EXPECT_EQ(reference.point.z, direct.point.z);
            EXPECT_EQ(reference.normal.x, direct.normal.x) << "box " << b << " ray " << r;
            EXPECT_EQ(reference.normal.y, direct.normal.y);
            EXPECT_EQ(reference.normal.z, direct.normal.z);
            EXPECT_EQ(reference.shapeKey, direct.shapeKey);
        }
        mpWorld->RemoveBody(box);
        box->Destroy();
    }
    // Guards against a test that passes without testing much: both outcomes must be frequent among
    // the 60 x 400 rays.
    EXPECT_GT(hits, 2000);
    EXPECT_GT(misses, 2000);
    EXPECT_EQ(24000, compared);
}

} // namespace

namespace {

TEST_F(PhysicsKitTest, TriangleMeshesReportPartAndTriangleToRaysAndTriggers)
{
    // Mesh part 0: a 10 x 10 floor at y 0 of two triangles; mesh part 1: one triangle at y 5.
    const float floor[] = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
    // The two floor triangles share the diagonal from corner 0 to corner 2, the line x = z.
    const uint16_t floorIndices[] = {0, 2, 1, 0, 3, 2};
    const float ledge[] = {-1, 5, -1, 1, 5, -1, 0, 5, 1};
    const uint16_t ledgeIndices[] = {0, 2, 1};
    Shape::MeshPart parts[2];
    parts[0] = Shape::MeshPart{floor, 4, floorIndices, 2};
    parts[1] = Shape::MeshPart{ledge, 3, ledgeIndices, 1};
    Body* mesh = Make(Shape::CreateTriangleMesh(parts, 2), Vec3{}, MotionKind::Fixed);
    mpWorld->AddBody(mesh);
    RayHit hit;
    ASSERT_TRUE(mpWorld->CastRay(Vec3{0, 10, 0}, Vec3{0, -10, 0}, 0, hit));
    // A mesh key is the part number shifted left by 20, with the triangle number in the low bits.
    // The ledge is part 1, triangle 0, so its key is 1048576, while the floor's keys are 0 and 1.
    EXPECT_EQ((1u << 20) | 0u, hit.shapeKey);
    EXPECT_NEAR(5.0f, hit.point.y, 1e-4f);
    ASSERT_TRUE(mpWorld->CastRay(Vec3{3, 10, 0}, Vec3{3, -10, 0}, 0, hit));
    EXPECT_LT(hit.shapeKey, 2u);
    EXPECT_NEAR(0.0f, hit.point.y, 1e-4f);

    // A keyframed trigger lying across the floor's diagonal overlaps both floor triangles.
    Shape* bounding = Shape::CreateBox(Vec3{1, 0.5f, 1});
    Shape* trigger = Shape::CreateTrigger(&mRecorder);
    Shape* volume = Shape::CreateBoundingVolume(bounding, trigger);
    bounding->RemoveReference();
    trigger->RemoveReference();
    // Keyframed and not fixed, because the mesh is fixed and a pair of fixed bodies is not
    // reported. The ledge at y = 5 is out of the zone's reach, so two begins are the floor's two
    // triangles.
    Body* zone = Make(volume, Vec3{3, 0, 3}, MotionKind::Keyframed);
    mpWorld->AddBody(zone);
    mpWorld->Step(kTick);
    EXPECT_EQ(2, mRecorder.Count(true));

    // Index 7 points past the part's three vertices, and a mesh with such an index is refused as a
    // whole.
    const uint16_t badIndices[] = {0, 1, 7};
    Shape::MeshPart bad{ledge, 3, badIndices, 1};
    EXPECT_EQ(nullptr, Shape::CreateTriangleMesh(&bad, 1));
}

// A mesh given tree bytes takes its bounds from its corners without the
// library's search, and they must be the search's bit for bit, with zeros of
// both signs at the extremes, the last vertex at one (read with no vertex after
// it) and an odd count of corners; a vertex that no triangle uses counts for
// nothing, not even when it is not a number.
TEST_F(PhysicsKitTest, AMeshWithTreeBytesHasTheLibrarysBoundsBitForBit)
{
    const float nan = std::nanf("");
    // Part 0: the lowest y is a zero of each sign, -0 named first though stored last; the
    // last vertex holds the lowest x and the largest z. Part 1: one triangle (an odd count
    // of corners), the lowest x a zero whose +0 comes first; its fourth vertex is unused
    // and not a number.
    const float ground[] = {1, 0.0f, 1, 2, 0.5f, 1, 1, 2, 3, 9, 1, 2, -3, -0.0f, 4};
    const uint16_t groundIndices[] = {1, 4, 0, 0, 2, 3, 3, 2, 1};
    const float post[] = {0.0f, 1, 1, -0.0f, 6, 1, 0.5f, 1, -7, nan, nan, nan};
    const uint16_t postIndices[] = {2, 0, 1};
    // The same corners as ground with the signs of the two zeros swapped, so a rule that simply
    // prefers one sign cannot pass both cases.
    const float flipped[] = {1, -0.0f, 1, 2, 0.5f, 1, 1, 2, 3, 9, 1, 2, -3, 0.0f, 4};
    struct SCase
    {
        const char* what;
        std::vector<Shape::MeshPart> parts;
    };
    // The two parts appear in both orders, since the zero that ends up in the bounds may depend on
    // which corner is met first.
    const std::vector<SCase> cases = {
        {"ground", {Shape::MeshPart{ground, 5, groundIndices, 3}}},
        {"post", {Shape::MeshPart{post, 4, postIndices, 1}}},
        {"ground and post", {Shape::MeshPart{ground, 5, groundIndices, 3}, Shape::MeshPart{post, 4, postIndices, 1}}},
        {"post and ground", {Shape::MeshPart{post, 4, postIndices, 1}, Shape::MeshPart{ground, 5, groundIndices, 3}}},
        {"zeros flipped", {Shape::MeshPart{flipped, 5, groundIndices, 3}}},
    };
    for (const SCase& c : cases)
    {
        const int count = static_cast<int>(c.parts.size());
        const std::vector<uint8_t> bytes = MeshTree::Build(c.parts.data(), count);
        ASSERT_FALSE(bytes.empty()) << c.what;
        MeshTree* tree = MeshTree::Create(static_cast<uint32_t>(bytes.size()));
        ASSERT_NE(nullptr, tree);
        std::copy(bytes.begin(), bytes.end(), tree->GetBytes());
        Shape* fromBytes = Shape::CreateTriangleMesh(c.parts.data(), count, nullptr, tree);
        Shape* searched = Shape::CreateTriangleMesh(c.parts.data(), count);
        // The mesh keeps the tree for as long as it needs it, so the test's reference can go as
        // soon as the shapes are made.
        tree->RemoveReference();
        ASSERT_TRUE(fromBytes && searched) << c.what;
        // Makes sure the bytes were really used. If they had been turned down and the tree built
        // by search, the comparison below would compare the search with itself.
        EXPECT_TRUE(fromBytes->HasMeshTreeFromBytes()) << c.what;
        Vec3 min[2], max[2];
        fromBytes->GetLocalBounds(min[0], max[0]);
        searched->GetLocalBounds(min[1], max[1]);
        // The comparison is bytewise because 0.0 == -0.0 holds for floats, so a difference in the
        // sign of a zero would pass unseen.
        EXPECT_EQ(0, std::memcmp(&min[0], &min[1], sizeof(Vec3))) << c.what;
        EXPECT_EQ(0, std::memcmp(&max[0], &max[1], sizeof(Vec3))) << c.what;
        fromBytes->RemoveReference();
        searched->RemoveReference();
    }

    // A corner that is not a number takes no tree bytes.
    const uint16_t usesTheUnused[] = {0, 1, 3};
    const Shape::MeshPart broken{post, 4, usesTheUnused, 1};
    EXPECT_TRUE(MeshTree::Build(&broken, 1).empty());
}

// A tree is checked whole before it is turned to host order: one that fails
// at its last node is left exactly as read, and one in use still copies out as
// the file holds it.
TEST_F(PhysicsKitTest, ATreeThatFailsLateIsLeftAsReadAndOneInUseCopiesOutAsTheFileHoldsIt)
{
    // A 5 x 5 grid of vertices with uneven heights between 0 and 0.4: x = 1, z = 0 gives 7 % 5 =
    // 2, so 0.2. Its 16 squares make 32 triangles.
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            vertices.insert(vertices.end(), {float(x), float((x * 7 + z * 3) % 5) * 0.1f, float(z)});
    for (uint16_t z = 0; z < 4; ++z)
        for (uint16_t x = 0; x < 4; ++x)
        {
            const uint16_t corner = static_cast<uint16_t>(z * 5 + x);
            indices.insert(indices.end(), {corner, static_cast<uint16_t>(corner + 5), static_cast<uint16_t>(corner + 1),
                                           static_cast<uint16_t>(corner + 1), static_cast<uint16_t>(corner + 5),
                                           static_cast<uint16_t>(corner + 6)});
        }
    const Shape::MeshPart part{vertices.data(), 25, indices.data(), 32};
    const std::vector<uint8_t> good = MeshTree::Build(&part, 1);
    // A binary tree with one triangle per leaf has 2 x 32 - 1 = 63 nodes.
    const uint32_t nodes = 63;
    // Confirms the layout that the damage below relies on: 64 bytes first, then 16 for each node,
    // then a remainder in whole units of 32.
    ASSERT_EQ(64u + 16u * nodes + 32u * ((good.size() - 64u - 16u * nodes) / 32u), good.size());
    // The last node (a leaf in depth-first order) names the first leaf's triangle again.
    std::vector<uint8_t> damaged = good;
    size_t firstLeaf = 0;
    // Passes over the inner nodes, which have the top bit set in their byte 12, to the first leaf.
    // The damage writes that leaf's four bytes at 12 over those of node 62, at 64 + 16 x 62 + 12 =
    // 1068, so the tree goes wrong only at its very last node.
    while (damaged[64 + 16 * firstLeaf + 12] & 0x80)
        ++firstLeaf;
    std::copy_n(good.begin() + static_cast<long>(64 + 16 * firstLeaf + 12), 4,
                damaged.begin() + static_cast<long>(64 + 16 * (nodes - 1) + 12));
    const std::vector<uint8_t>* const trees[] = {&damaged, &good};
    for (const std::vector<uint8_t>* bytes : trees)
    {
        MeshTree* tree = MeshTree::Create(static_cast<uint32_t>(bytes->size()));
        ASSERT_NE(nullptr, tree);
        std::copy(bytes->begin(), bytes->end(), tree->GetBytes());
        Shape* mesh = Shape::CreateTriangleMesh(&part, 1, nullptr, tree);
        EXPECT_EQ(bytes == &good, mesh != nullptr);
        // The two sides agree in both cases: the damaged tree must still equal its input, and the
        // good one must differ from it, as it has been turned to host order for use.
        EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), tree->GetBytes()) == (bytes != &good));
        std::vector<uint8_t> copied(bytes->size());
        tree->CopyFileBytes(copied.data());
        // The copy must equal the input for both trees, so the order is turned back for the tree
        // in use and left alone for the refused one.
        EXPECT_EQ(*bytes, copied);
        if (mesh)
        {
            RayHit hit;
            Body* body = Make(mesh, Vec3{}, MotionKind::Fixed);
            mpWorld->AddBody(body);
            // Casting a ray through the accepted mesh shows that the tree in use can be walked,
            // not only copied.
            EXPECT_TRUE(mpWorld->CastRay(Vec3{2.5f, 5, 2.5f}, Vec3{2.5f, -5, 2.5f}, 0, hit));
        }
        tree->RemoveReference();
    }
}

TEST_F(PhysicsKitTest, MeshTrianglesSelectTheirMaterialRecordAndWrappedMeshesCollideAsTheMesh)
{
    const float floor[] = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
    const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    // One record number per triangle: triangle 0 uses record 2 and triangle 1 record 0.
    const uint8_t materials[] = {2, 0};
    const int records[3] = {10, 11, 12};
    const Shape::MeshMaterials table{records, sizeof(int), 3};
    const Shape::MeshPart part{floor, 4, indices, 2, materials};
    Shape* mesh = Shape::CreateTriangleMesh(&part, 1, &table);
    ASSERT_NE(nullptr, mesh);
    // The answer is a pointer into the caller's own array, so the records must stay alive as long
    // as the mesh is asked for them.
    EXPECT_EQ(&records[2], mesh->GetMeshMaterial(0));
    EXPECT_EQ(&records[0], mesh->GetMeshMaterial(1));
    // Keys that name no triangle give null: triangle 2 of a part that has two, a part that does
    // not exist, and the invalid key.
    EXPECT_EQ(nullptr, mesh->GetMeshMaterial(2));
    EXPECT_EQ(nullptr, mesh->GetMeshMaterial(1u << 20));
    EXPECT_EQ(nullptr, mesh->GetMeshMaterial(kInvalidShapeKey));

    // With two records the valid numbers are 0 and 1, so triangle 0, which asks for record 2,
    // makes the whole mesh fail.
    const Shape::MeshMaterials shortTable{records, sizeof(int), 2};
    EXPECT_EQ(nullptr, Shape::CreateTriangleMesh(&part, 1, &shortTable));
    EXPECT_EQ(nullptr, Shape::CreateTriangleMesh(&part, 1)); // materials without records
    const Shape::MeshPart none{floor, 4, indices, 2, nullptr};
    Shape* plain = Shape::CreateTriangleMesh(&none, 1);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, plain->GetMeshMaterial(0));
    plain->RemoveReference();

    // A mesh inside a tall bounding box: rays meet the floor, not the box's top.
    Shape* bounding = Shape::CreateBox(Vec3{5, 5, 5});
    Shape* wrapped = Shape::CreateBoundingVolume(bounding, mesh);
    bounding->RemoveReference();
    mesh->RemoveReference();
    mpWorld->AddBody(Make(wrapped, Vec3{}, MotionKind::Fixed));
    RayHit hit;
    // The box's top is at y = 5 and must not stop the ray. At x = -2, z = 2 the ray lands on the x
    // < z side of the diagonal, which is triangle 1, so record 0 applies.
    ASSERT_TRUE(mpWorld->CastRay(Vec3{-2, 10, 2}, Vec3{-2, -10, 2}, 0, hit));
    EXPECT_NEAR(0.0f, hit.point.y, 1e-4f);
    EXPECT_EQ(1u, hit.shapeKey);
    // The key belongs to the mesh inside, so the material is asked from the child and not from the
    // wrapper.
    EXPECT_EQ(&records[0], wrapped->GetChildShape()->GetMeshMaterial(hit.shapeKey));
}

TEST_F(PhysicsKitTest, CylindersHaveTheirExactRadiusAndHeight)
{
    // The first argument is the radius and the second the full height along Y, so 6 gives bounds
    // from -3 to 3, unlike the half sizes that boxes take.
    Shape* cylinder = Shape::CreateCylinder(2.0f, 6.0f);
    Vec3 min, max;
    cylinder->GetLocalBounds(min, max);
    EXPECT_FLOAT_EQ(2.0f, max.x);
    EXPECT_FLOAT_EQ(3.0f, max.y);
    EXPECT_FLOAT_EQ(-3.0f, min.y);
    cylinder->RemoveReference();
}

TEST_F(PhysicsKitTest, ABodyTurnsAboutItsCentreOfMassAndReportsItsOrigin)
{
    Shape* box = Shape::CreateBox(Vec3{0.5f, 0.5f, 0.5f});
    Shape* child[1] = {box};
    const Vec3 offset{2, 0, 0};
    const Rotation identity;
    Shape* shifted = Shape::CreateCompound(child, &offset, &identity, 1);
    box->RemoveReference();
    BodyDesc desc;
    desc.shape = shifted;
    desc.position = Vec3{1, 0, 0};
    desc.centerOfMass = offset;
    desc.motion = MotionKind::Keyframed;
    Body* body = Body::Create(desc);
    shifted->RemoveReference();
    // Make sets no centre of mass, so this body is created by hand and added to the list that
    // TearDown destroys.
    mBodies.push_back(body);
    mpWorld->AddBody(body);
    EXPECT_FLOAT_EQ(1.0f, body->GetPosition().x);
    Vec3 min, max;
    body->GetBounds(min, max);
    // The origin at x = 1 plus the offset of 2 puts the box's centre at 3, and its half size of
    // 0.5 makes it start at 2.5.
    EXPECT_NEAR(2.5f, min.x, 1e-4f); // the box stays where the offset puts it

    // Half a turn about Y in one second: the box stays on its centre, the origin swings round it.
    body->SetAngularVelocity(Vec3{0, 3.14159265f, 0});
    mpWorld->Step(1.0f);
    // The centre of mass stays at x = 3 while the origin, 2 to its left, is carried round to 2 on
    // its right: 3 + 2 = 5. The box lies where it was, so its lower bound is still 2.5.
    EXPECT_NEAR(5.0f, body->GetPosition().x, 1e-3f);
    body->GetBounds(min, max);
    EXPECT_NEAR(2.5f, min.x, 1e-3f);
    // Sets the origin and not the centre of mass; the offset between the two, in the body's own
    // frame, stays 2.
    body->SetPositionAndRotation(Vec3{0, 0, 0}, Rotation{});
    EXPECT_NEAR(0.0f, body->GetPosition().x, 1e-5f);
    EXPECT_FLOAT_EQ(2.0f, body->GetCenterOfMass().x);
}

TEST_F(PhysicsKitTest, AShapeChangedInPlaceReachesTheBodyWhenSetAgain)
{
    Shape* box = Shape::CreateBox(Vec3{1, 1, 1});
    Shape* child[1] = {box};
    const Vec3 offset{0, 0, 0};
    const Rotation identity;
    Shape* wrapper = Shape::CreateCompound(child, &offset, &identity, 1);
    Body* body = Make(wrapper, Vec3{}, MotionKind::Fixed);
    mpWorld->AddBody(body);
    RayHit hit;
    ASSERT_TRUE(mpWorld->CastRay(Vec3{0, 10, 0}, Vec3{0, -10, 0}, 0, hit));
    EXPECT_NEAR(1.0f, hit.point.y, 1e-4f);

    box->SetBoxHalfExtents(Vec3{1, 2, 1});
    // The test keeps its own reference until the box has been changed; after that the wrapper's
    // reference keeps it alive.
    box->RemoveReference();
    wrapper->SetCompoundChildPosition(0, Vec3{0, 3, 0});
    EXPECT_FLOAT_EQ(3.0f, wrapper->GetCompoundChildPosition(0).y);
    // The body is given the shape it already has. A change made in place is not noticed by itself,
    // so the call has to act even when the pointer is the same.
    body->SetShape(body->GetShape());
    ASSERT_TRUE(mpWorld->CastRay(Vec3{0, 10, 0}, Vec3{0, -10, 0}, 0, hit));
    // The child's centre is now at y = 3 and its half height is 2, so the top is at 5.
    EXPECT_NEAR(5.0f, hit.point.y, 1e-4f);
    EXPECT_EQ(1, mpWorld->GetBodyCount());
}

TEST_F(PhysicsKitTest, PhantomRaysSeeOnlyBodiesOverlappingTheirBox)
{
    Body* near = Make(Shape::CreateBox(Vec3{1, 1, 1}), Vec3{0, 0, 0}, MotionKind::Fixed, CalcFilterInfo(1, 0));
    Body* far = Make(Shape::CreateBox(Vec3{1, 1, 1}), Vec3{0, 0, 20}, MotionKind::Fixed, CalcFilterInfo(1, 0));
    mpWorld->AddBody(near);
    mpWorld->AddBody(far);
    Phantom* phantom = Phantom::Create(Vec3{-2, -2, 15}, Vec3{2, 2, 25});
    RayHit hit;
    // Outside a world the phantom has nothing to search, but the hit record is still filled: the
    // point is the end of the ray.
    EXPECT_FALSE(phantom->CastRay(Vec3{0, 0, -10}, Vec3{0, 0, 30}, 0, hit)); // in no world yet
    EXPECT_FLOAT_EQ(30.0f, hit.point.z);
    ASSERT_TRUE(mpWorld->AddPhantom(phantom));
    // A phantom already in the world is refused, so it cannot be entered twice.
    EXPECT_FALSE(mpWorld->AddPhantom(phantom));
    ASSERT_TRUE(phantom->CastRay(Vec3{0, 0, -10}, Vec3{0, 0, 30}, 0, hit));
    EXPECT_EQ(far, hit.body); // the nearer box lies outside the phantom
    // The far box is centred at z = 20 with half size 1. Its near face at 19 lies inside the
    // phantom's range of 15 to 25.
    EXPECT_NEAR(19.0f, hit.point.z, 1e-4f);
    mFilter.DisableCollisionsBetween(1, 6);
    EXPECT_FALSE(phantom->CastRay(Vec3{0, 0, -10}, Vec3{0, 0, 30}, CalcFilterInfo(6, 0), hit));
    EXPECT_EQ(1, mpWorld->GetPhantomCount());
    // Phantoms are not in mBodies, so the test destroys this one itself; it leaves its world as
    // part of that.
    phantom->Destroy();
    EXPECT_EQ(0, mpWorld->GetPhantomCount());
}

} // namespace

// A listener that keeps the triangle keys offered by one body and accepts only odd ones.
struct TriangleRecorder : ContactListener
{
    const Body* collector = nullptr;
    std::vector<uint32_t> offered;
    std::vector<uint32_t> removed;
    bool OnContactAdded(const ContactPoint& point) override
    {
        // Pairs without the collector are accepted and not recorded. The collector is looked for
        // as body A only, so the mesh's triangle key is the one on side B.
        if (point.bodyA != collector)
            return true;
        EXPECT_EQ(0.0f, point.distance);
        EXPECT_NEAR(1.0f, std::fabs(point.normalOnB.y), 1e-6f);
        offered.push_back(point.shapeKeyB);
        // Refusing the even keys lets the test tell the two outcomes apart: a refused triangle is
        // offered again on the next step, a kept one is not, and only a kept one is reported
        // removed.
        return (point.shapeKeyB & 1) != 0;
    }
    void OnContactRemoved(const ContactPoint& point) override
    {
        if (point.bodyA == collector)
            removed.push_back(point.shapeKeyB);
    }
};

// A collector is a query: a pile settles the same to the bit with one among
// its boxes, and rays pass through it.
TEST_F(PhysicsKitTest, ATriangleCollectorTakesNoPartInTheSimulation)
{
    // Builds a whole scene in a world of its own, so the two runs share nothing. The bodies come
    // from Make and are destroyed in TearDown, so they must be taken out before this world goes.
    const auto run = [&](bool withCollector, bool& rayHitCollector) {
        WorldDesc desc;
        desc.gravity = Vec3{0, -9.8f, 0};
        World* world = World::Create(desc);
        std::vector<Body*> bodies;
        Body* collector = nullptr;
        if (withCollector)
        {
            collector = Make(Shape::CreateBox(Vec3{1.5f, 1.5f, 1.5f}), Vec3{0, 1, 0}, MotionKind::Keyframed);
            collector->SetCollectsTriangles(true);
            bodies.push_back(collector);
        }
        bodies.push_back(Make(Shape::CreateBox(Vec3{10, 0.5f, 10}), Vec3{0, -0.5f, 0}, MotionKind::Fixed));
        std::vector<Body*> pile;
        for (int i = 0; i < 6; ++i)
            pile.push_back(Make(Shape::CreateBox(Vec3{0.4f, 0.3f, 0.5f}),
                                Vec3{0.3f * static_cast<float>(i % 3) - 0.3f, 0.4f + 0.7f * static_cast<float>(i),
                                     0.1f * static_cast<float>(i)},
                                MotionKind::Dynamic));
        bodies.insert(bodies.end(), pile.begin(), pile.end());
        for (Body* body : bodies)
            world->AddBody(body);
        for (int i = 0; i < 90; ++i)
        {
            if (collector)
                collector->ApplyHardKeyFrame(Vec3{0.01f * static_cast<float>(i), 1, 0}, Rotation{}, 1.0f / kTick);
            world->Step(kTick);
        }
        RayHit hit;
        // The ray crosses the collector's place at y = 1 from side to side. It may hit a box of
        // the pile, so the flag is set only if the body hit is the collector.
        rayHitCollector = world->CastRay(Vec3{3, 1, 0}, Vec3{-3, 1, 0}, 0, hit) && collector && hit.body == collector;
        std::vector<float> poses;
        for (Body* body : pile)
        {
            const Vec3 p = body->GetPosition();
            const Rotation r = body->GetRotation();
            poses.insert(poses.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w});
        }
        for (Body* body : bodies)
            world->RemoveBody(body);
        world->Destroy();
        return poses;
    };
    bool hitWithout = false, hitWith = false;
    const std::vector<float> without = run(false, hitWithout);
    const std::vector<float> with = run(true, hitWith);
    // Compares the seven pose values of each of the six boxes without a tolerance, since even a
    // tiny push or a changed solving order would grow over 90 steps.
    EXPECT_EQ(without, with);
    EXPECT_FALSE(hitWith);
}

TEST_F(PhysicsKitTest, ATriangleCollectorListsEveryTriangleItsBoxTouchesAndPushesNothing)
{
    // Two parts of a 2 x 1 strip each in the y = 0 plane: keys 0, 1 and 1 << 20, (1 << 20) + 1.
    const float vertices[2][12] = {{0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1}, {1, 0, 0, 2, 0, 0, 1, 0, 1, 2, 0, 1}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    Shape::MeshPart parts[2];
    for (int p = 0; p < 2; ++p)
        parts[p] = Shape::MeshPart{vertices[p], 4, indices, 2, nullptr};
    Body* mesh = Make(Shape::CreateTriangleMesh(parts, 2), Vec3{}, MotionKind::Fixed);
    // The box spans 0.3 to 0.7 in x and z. The part's diagonal, x + z = 1, runs through it, so it
    // touches both triangles of part 0 and stays clear of part 1, which begins at x = 1.
    Body* box = Make(Shape::CreateBox(Vec3{0.2f, 0.2f, 0.2f}), Vec3{0.5f, 0.1f, 0.5f}, MotionKind::Keyframed);
    Body* ball = Make(Shape::CreateSphere(0.1f), Vec3{0.5f, 0.1f, 0.5f}, MotionKind::Dynamic);
    box->SetCollectsTriangles(true);
    EXPECT_TRUE(box->CollectsTriangles());
    TriangleRecorder recorder;
    recorder.collector = box;
    mpWorld->AddContactListener(&recorder);
    for (Body* body : {mesh, box, ball})
        mpWorld->AddBody(body);
    // The setting can be changed only before the body joins a world. The call is ignored and the
    // earlier value stays.
    box->SetCollectsTriangles(false); // refused inside a world
    EXPECT_TRUE(box->CollectsTriangles());

    mpWorld->Step(kTick);
    // The order in which triangles are offered is not fixed, so the list is sorted before it is
    // compared. Later only the entries added since, from index 3 on, are sorted.
    std::sort(recorder.offered.begin(), recorder.offered.end());
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), recorder.offered) << "the first part's two triangles";
    mpWorld->Step(kTick);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 0}), recorder.offered) << "the refused one again, the kept one not";
    EXPECT_NEAR(0.5f, ball->GetPosition().x, 1e-6f) << "nothing is pushed";

    box->SetPosition(Vec3{1.5f, 0.1f, 0.5f});
    mpWorld->Step(kTick);
    // Only key 1 was kept, so only key 1 is reported gone; key 0 was refused each time and has
    // nothing to end.
    EXPECT_EQ((std::vector<uint32_t>{1}), recorder.removed);
    const uint32_t second = 1u << 20;
    std::sort(recorder.offered.begin() + 3, recorder.offered.end());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 0, second, second + 1}), recorder.offered);
    mpWorld->RemoveBody(mesh);
    // 1 << 20 is even and was refused, and the key after it is odd and was kept, so taking the
    // mesh out ends just that one.
    EXPECT_EQ((std::vector<uint32_t>{1, second + 1}), recorder.removed) << "at once when the mesh leaves";
    mpWorld->RemoveContactListener(&recorder);
}

namespace {

// A closed cube of triangles (12, two per face; the bottom face is triangles 0 and 1).
struct CubeMesh
{
    float vertices[24];
    const uint16_t indices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                  1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};
    // Scales corners of plus and minus 1, so half = 0.5 gives a cube of side 1 centred on the
    // origin.
    explicit CubeMesh(float half)
    {
        const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                                     {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
        for (int v = 0; v < 8; ++v)
            for (int axis = 0; axis < 3; ++axis)
                vertices[v * 3 + axis] = corners[v][axis] * half;
    }
    // The caller gets the shape's creation reference; the tests pass it straight to the fixture's
    // Make, which drops it.
    Shape* Make() const
    {
        const Shape::MeshPart part{vertices, 8, indices, 12};
        return Shape::CreateTriangleMesh(&part, 1);
    }
};

struct KeyRecorder : ContactListener
{
    Body* mesh = nullptr;
    std::vector<uint32_t> keys; // the mesh body's keys in its contacts
    bool OnContactAdded(const ContactPoint& point) override
    {
        // The mesh can be either side of a contact, so both are looked at, and the key is taken
        // from the side where it stands.
        if (point.bodyA == mesh)
            keys.push_back(point.shapeKeyA);
        if (point.bodyB == mesh)
            keys.push_back(point.shapeKeyB);
        return true;
    }
};

} // namespace

// A simulated mesh collides through the library's moving-mesh shape, against
// boxes and static meshes alike, and reports its own triangles in its contacts.
TEST_F(PhysicsKitTest, ASimulatedTriangleMeshFallsAndComesToRestOnBoxesAndMeshes)
{
    const float floor[] = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
    const uint16_t floorIndices[] = {0, 2, 1, 0, 3, 2};
    const Shape::MeshPart floorPart{floor, 4, floorIndices, 2};
    const CubeMesh cube(0.5f);
    mpWorld->SetGravity(Vec3{0, -9.8f, 0});
    // Both floors have their surface at y = 0, so the same resting height is expected from a box
    // and from a mesh.
    for (bool meshFloor : {false, true})
    {
        KeyRecorder recorder;
        mpWorld->AddContactListener(&recorder);
        Body* ground = meshFloor ? Make(Shape::CreateTriangleMesh(&floorPart, 1), Vec3{0, 0, 0}, MotionKind::Fixed)
                                 : Make(Shape::CreateBox(Vec3{5, 1, 5}), Vec3{0, -1, 0}, MotionKind::Fixed);
        Body* falling = Make(cube.Make(), Vec3{1, 2, -1}, MotionKind::Dynamic);
        ASSERT_NE(nullptr, falling);
        EXPECT_GT(falling->GetInertiaDiagonal().x, 0.0f) << "inertia from the moving mesh";
        recorder.mesh = falling;
        mpWorld->AddBody(ground);
        mpWorld->AddBody(falling);
        int steps = 0;
        // Steps until the body falls asleep, with a limit of 600 steps, or 20 s, so that a body
        // that never settles fails the test instead of hanging it.
        while (falling->IsActive() && steps < 600)
        {
            mpWorld->Step(kTick);
            ++steps;
        }
        EXPECT_FALSE(falling->IsActive()) << "still moving after " << steps << " steps";
        EXPECT_NEAR(0.5f, falling->GetPosition().y, 0.03f) << (meshFloor ? "on a mesh" : "on a box");
        EXPECT_NEAR(1.0f, falling->GetPosition().x, 0.03f);
        ASSERT_FALSE(recorder.keys.empty());
        // Keys of part 0 are the plain triangle numbers, 0 to 11. A larger one would be a key of
        // some inner shape and not one of the mesh's own.
        for (uint32_t key : recorder.keys)
            EXPECT_LT(key, 12u) << "part 0, one of the cube's triangles";
        mpWorld->RemoveContactListener(&recorder);
        mpWorld->RemoveBody(ground);
        mpWorld->RemoveBody(falling);
    }
}

// Built keyframed, a mesh may be simulated later (and then, at rest, sleeps
// like any body) and fixed again; a mesh with a part without triangles has no
// moving form and stays as it is.
TEST_F(PhysicsKitTest, AMeshBodyTurnsDynamicWhenItHasAMovingForm)
{
    mpWorld->SetGravity(Vec3{0, -9.8f, 0});
    const CubeMesh cube(0.5f);
    Body* ground = Make(Shape::CreateBox(Vec3{5, 1, 5}), Vec3{0, -1, 0}, MotionKind::Fixed);
    Body* body = Make(cube.Make(), Vec3{0, 3, 0}, MotionKind::Keyframed);
    ASSERT_NE(nullptr, body);
    mpWorld->AddBody(ground);
    mpWorld->AddBody(body);
    // The change is made while the body is in the world. It must also wake it, or the loop below
    // would end at once with the cube still at y = 3.
    body->SetMotionKind(MotionKind::Dynamic);
    EXPECT_EQ(MotionKind::Dynamic, body->GetMotionKind());
    int steps = 0;
    while (body->IsActive() && steps < 600)
    {
        mpWorld->Step(kTick);
        ++steps;
    }
    EXPECT_FALSE(body->IsActive()) << "still awake after " << steps << " steps";
    EXPECT_NEAR(0.5f, body->GetPosition().y, 0.03f);
    body->SetPosition(Vec3{0, 3, 0});
    body->SetMotionKind(MotionKind::Fixed);
    mpWorld->Step(kTick);
    // Fixed again, the body stays exactly where it was put, although gravity is on.
    EXPECT_EQ(3.0f, body->GetPosition().y);

    // The second part has vertices but no triangles. Such a mesh can be created, but a dynamic
    // body over it is refused with null.
    const Shape::MeshPart parts[2] = {{cube.vertices, 8, cube.indices, 12}, {cube.vertices, 8, cube.indices, 0}};
    Shape* gappy = Shape::CreateTriangleMesh(parts, 2);
    ASSERT_NE(nullptr, gappy);
    BodyDesc desc;
    desc.shape = gappy;
    desc.motion = MotionKind::Dynamic;
    EXPECT_EQ(nullptr, Body::Create(desc));
    // Make uses up one reference, so this one is added for the test itself and dropped in the last
    // line.
    gappy->AddReference();
    Body* stuck = Make(gappy, Vec3{0, 5, 0}, MotionKind::Keyframed);
    // The change is refused without an error: the body keeps its kind, so a caller has to read the
    // kind back to know.
    stuck->SetMotionKind(MotionKind::Dynamic);
    EXPECT_EQ(MotionKind::Keyframed, stuck->GetMotionKind());
    gappy->RemoveReference();
}

namespace {

// Hears one body's points; on the first one it runs the given change.
struct BodyListener : ContactListener
{
    std::vector<ContactPoint> points;
    int removed = 0;
    std::function<void()> onFirst;
    bool OnContactAdded(const ContactPoint& point) override
    {
        points.push_back(point);
        // The point is stored first, so the size is 1 on one call only and the change runs once.
        // The second condition matters because calling an empty std::function throws.
        if (points.size() == 1 && onFirst)
            onFirst();
        return true;
    }
    void OnContactRemoved(const ContactPoint&) override { ++removed; }
};

} // namespace

TEST_F(PhysicsKitTest, BodyListenersHearOnlyTheirBodyWithTheClosingSpeedAlongTheNormal)
{
    Body* ground = Make(Shape::CreateBox(Vec3{10, 1, 10}), Vec3{0, -1, 0}, MotionKind::Fixed);
    Body* heard = Make(Shape::CreateSphere(0.5f), Vec3{0, 0.6f, 0}, MotionKind::Dynamic);
    Body* other = Make(Shape::CreateSphere(0.5f), Vec3{4, 0.6f, 0}, MotionKind::Dynamic);
    BodyListener listener;
    heard->AddContactListener(&listener);
    // The second call must not register it twice, as otherwise the single removal below would
    // leave one entry behind and the listener would still hear the ball.
    heard->AddContactListener(&listener); // once only
    for (Body* body : {ground, heard, other})
        mpWorld->AddBody(body);
    heard->SetLinearVelocity(Vec3{0, -5, 0});
    other->SetLinearVelocity(Vec3{0, -5, 0});
    // The ball's underside is 0.1 above the ground and falls 5 / 30 = 0.17 per step, so it touches
    // within the three steps allowed.
    for (int i = 0; i < 3 && listener.points.empty(); ++i)
        mpWorld->Step(kTick);
    ASSERT_FALSE(listener.points.empty());
    for (const ContactPoint& p : listener.points)
    {
        EXPECT_TRUE(p.bodyA == heard || p.bodyB == heard);
        EXPECT_TRUE(p.bodyA == ground || p.bodyB == ground);
        EXPECT_NEAR(-5.0f, p.projectedVelocity, 0.4f); // closing: negative, whichever body is A
    }
    heard->RemoveContactListener(&listener);
    const size_t heardBefore = listener.points.size();
    // Lifts the ball clear for a step so that the old contact ends, then sets it 0.05 deep into
    // the ground. That makes a new contact, which a listener still registered would hear.
    heard->SetPosition(Vec3{0, 3, 0});
    mpWorld->Step(kTick);
    heard->SetPosition(Vec3{0, 0.45f, 0});
    heard->SetLinearVelocity(Vec3{0, -5, 0});
    mpWorld->Step(kTick);
    EXPECT_EQ(heardBefore, listener.points.size());
}

TEST_F(PhysicsKitTest, BodyChangesAskedInsideAContactCallbackWaitForTheEndOfTheStepAndKeepTheirOrder)
{
    struct Case
    {
        const char* name;
        bool inWorldAfter;
        MotionKind motionAfter;
        uint32_t filterAfter;
    };
    const Case cases[] = {
        {"remove", false, MotionKind::Dynamic, 0},
        {"remove then add", true, MotionKind::Dynamic, 0},
        {"motion and filter", true, MotionKind::Keyframed, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Body* ground = Make(Shape::CreateBox(Vec3{10, 1, 10}), Vec3{0, -1, 0}, MotionKind::Fixed);
        // The radius is 0.5, so the ball begins 0.05 deep in the ground and the first step already
        // reports a contact.
        Body* ball = Make(Shape::CreateSphere(0.5f), Vec3{0, 0.45f, 0}, MotionKind::Dynamic);
        mpWorld->AddBody(ground);
        mpWorld->AddBody(ball);
        const int count = mpWorld->GetBodyCount();
        BodyListener listener;
        bool sawDuring = false;
        listener.onFirst = [&] {
            const std::string name = c.name;
            if (name == "motion and filter")
            {
                ball->SetMotionKind(MotionKind::Keyframed);
                ball->SetFilterInfo(7);
                // Inside the callback the getters still give the old values; the changes take
                // effect only when the step has ended.
                sawDuring = ball->GetMotionKind() == MotionKind::Dynamic && ball->GetFilterInfo() == 0;
                return;
            }
            // Both requests are queued. Carried out in the order asked, the pair leaves the ball
            // in the world; in reverse order it would end up outside.
            mpWorld->RemoveBody(ball);
            if (name == "remove then add")
                mpWorld->AddBody(ball);
            // Still in the world while the library steps.
            sawDuring = ball->GetWorld() == mpWorld && mpWorld->GetBodyCount() == count;
        };
        ball->AddContactListener(&listener);
        mpWorld->Step(kTick);
        ASSERT_FALSE(listener.points.empty());
        EXPECT_TRUE(sawDuring);
        EXPECT_EQ(c.inWorldAfter, ball->GetWorld() == mpWorld);
        EXPECT_EQ(c.motionAfter, ball->GetMotionKind());
        EXPECT_EQ(c.filterAfter, ball->GetFilterInfo());
        ball->RemoveContactListener(&listener);
        mpWorld->RemoveBody(ball);
        mpWorld->RemoveBody(ground);
    }
}

TEST_F(PhysicsKitTest, ABodyDestroyedInsideAContactCallbackLeavesTheWorldAfterTheStep)
{
    Body* ground = Make(Shape::CreateBox(Vec3{10, 1, 10}), Vec3{0, -1, 0}, MotionKind::Fixed);
    BodyDesc desc;
    desc.shape = Shape::CreateSphere(0.5f);
    desc.position = Vec3{0, 0.45f, 0};
    desc.motion = MotionKind::Dynamic;
    // Created without Make because the callback destroys it; in mBodies it would be destroyed
    // again by TearDown.
    Body* ball = Body::Create(desc);
    desc.shape->RemoveReference();
    mpWorld->AddBody(ground);
    mpWorld->AddBody(ball);
    BodyListener listener;
    int countDuring = 0;
    listener.onFirst = [&] {
        ball->Destroy();
        countDuring = mpWorld->GetBodyCount();
    };
    ball->AddContactListener(&listener);
    mpWorld->Step(kTick);
    // The ball is still counted right after Destroy, as the step is running. It is taken out once
    // the step ends, which leaves only the ground.
    EXPECT_EQ(2, countDuring);
    EXPECT_EQ(1, mpWorld->GetBodyCount());
    mpWorld->Step(kTick); // the freed body is not touched again (the sanitizers watch)
}

TEST(PhysicsKitContactTest, ADestroyedBodyEndsItsContactsAndNoLaterStepReportsIt)
{
    struct Tracker : ContactListener
    {
        Body* gone = nullptr;
        int added = 0;
        int removed = 0;
        int removedAfterGone = 0;
        bool OnContactAdded(const ContactPoint&) override
        {
            ++added;
            return true;
        }
        void OnContactRemoved(const ContactPoint& point) override
        {
            ++removed;
            // The pointer is only compared, never followed, since by then the body no longer
            // exists. The condition adds 0 or 1.
            removedAfterGone += gone && (point.bodyA == gone || point.bodyB == gone);
        }
    };
    // A prop resting on the arm, and one slammed onto it fast enough to be swept
    // (its points are made ahead of the touch and dropped by the next step).
    for (float speed : {0.0f, 40.0f})
        for (bool duringStep : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "speed " << speed << " during step " << duringStep);
            WorldDesc worldDesc;
            worldDesc.gravity = Vec3{0, 0, 0};
            // This test makes its own world because it needs continuous simulation, in which fast
            // bodies are swept along their path.
            worldDesc.simulation = SimulationType::Continuous;
            World* world = World::Create(worldDesc);
            Tracker tracker;
            world->AddContactListener(&tracker);
            BodyDesc desc;
            desc.shape = Shape::CreateBox(Vec3{2, 0.25f, 0.25f});
            desc.motion = MotionKind::Fixed;
            Body* arm = Body::Create(desc);
            desc.shape->RemoveReference();
            desc.shape = Shape::CreateBox(Vec3{0.25f, 0.25f, 0.25f});
            // At rest the two boxes just touch: 0.25 + 0.25 = 0.5. The fast one starts with a gap
            // of 1 and would travel 40 / 30 = 1.33 in a step, so it reaches the arm within that
            // step.
            desc.position = Vec3{0, speed > 0.0f ? 1.5f : 0.5f, 0};
            desc.motion = MotionKind::Dynamic;
            desc.highQuality = true;
            Body* prop = Body::Create(desc);
            desc.shape->RemoveReference();
            prop->SetLinearVelocity(Vec3{0, -speed, 0});
            BodyListener propListener; // heard through the surviving body too
            prop->AddContactListener(&propListener);
            world->AddBody(arm);
            world->AddBody(prop);
            if (duringStep)
                propListener.onFirst = [&] { arm->Destroy(); }; // the arm leaves after the step
            world->Step(kTick);
            ASSERT_GT(tracker.added, 0);
            if (!duringStep)
                arm->Destroy();
            tracker.gone = arm;
            // Holds for both ways of destroying the arm: straight after the step, or asked for
            // during it and carried out at its end. The arm is the prop's only partner, so each
            // point counted was one of its own.
            EXPECT_EQ(tracker.added, tracker.removed); // every point the arm had is reported gone
            EXPECT_EQ(tracker.removed, propListener.removed);
            // Stops the prop beside the place where the arm was, so that the next two steps would
            // show any point still kept for the pair.
            prop->SetLinearVelocity(Vec3{0, 0, 0});
            for (int i = 0; i < 2; ++i)
                world->Step(kTick);
            EXPECT_EQ(0, tracker.removedAfterGone);
            prop->RemoveContactListener(&propListener);
            prop->Destroy();
            world->RemoveContactListener(&tracker);
            world->Destroy();
        }
}

// Dampings are rates: a second at rate d keeps e^-d of a dynamic body's
// speed, in small steps or large, and a rate of 1 or more slows the body
// without stopping it dead.
TEST_F(PhysicsKitTest, DampingIsARatePerSecondAndNeverStopsABodyDead)
{
    // A step that multiplied the speed by 1 - rate x dt would, over a single step of 1 s, leave
    // nothing at rate 1 and turn the body round at 1.6. The exponential form keeps 6.07, 3.68 and
    // 2.02 of the 10 for the three rates.
    for (const float rate : {0.5f, 1.0f, 1.6f})
    {
        for (const int steps : {1, 30})
        {
            BodyDesc desc;
            desc.shape = Shape::CreateBox(Vec3{0.5f, 0.5f, 0.5f});
            desc.motion = MotionKind::Dynamic;
            desc.mass = 1.0f;
            desc.position = Vec3{0, 100, 0};
            Body* body = Body::Create(desc);
            desc.shape->RemoveReference();
            mBodies.push_back(body);
            mpWorld->AddBody(body);
            body->SetLinearDamping(rate);
            body->SetAngularDamping(rate);
            EXPECT_EQ(rate, body->GetLinearDamping());
            EXPECT_EQ(rate, body->GetAngularDamping());
            body->SetLinearVelocity(Vec3{10, 0, 0});
            body->SetAngularVelocity(Vec3{0, 10, 0});
            // Both counts cover one second in total, so the speed kept must be the same for one
            // large step and for thirty small ones.
            for (int i = 0; i < steps; ++i)
                mpWorld->Step(1.0f / static_cast<float>(steps));
            const float kept = 10.0f * std::exp(-rate);
            EXPECT_NEAR(kept, body->GetLinearVelocity().x, 0.02f) << rate << " in " << steps;
            EXPECT_NEAR(kept, body->GetAngularVelocity().y, 0.02f) << rate << " in " << steps;
            // Taken out so that the next pass's body, created at the same place, does not collide
            // with it.
            mpWorld->RemoveBody(body);
        }
    }
}
