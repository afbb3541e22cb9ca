/*
 * Moves and turns small test objects with the motion controllers and checks the path, the final
 * pose and what is left behind afterwards. An attached controller is made with new and given to
 * the motion manager by HandleAttachment(), which may already pose the object; no test deletes
 * such a controller itself. Update passes then advance it until it arrives, runs its completion
 * agent and leaves the manager's list. The agent belongs to the controller once set, so the tests
 * watch it through counters of their own. Controllers on the stack are never attached and are
 * asked directly.
 */
#include "tests/framework/motion/MotionTestSupport.h"
#include "tests/support/MotionExpect.h"

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "framework/motion/CForceAddPosController.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/motion/CForceAttachController.h"
#include "framework/motion/CForceAttachOffsetController.h"
#include "framework/motion/CForceFaceController.h"
#include "framework/motion/CForceInterpRotationController.h"
#include "framework/motion/CForceRotateController.h"
#include "framework/motion/CMotionControllerArc.h"
#include "framework/motion/CMotionControllerTrackingArc.h"
#include "framework/motion/CMotionControllerWait.h"
#include "framework/motion/CMoveToPosController.h"
#include "framework/motion/CMoveToPosDampedController.h"
#include "framework/motion/CTrackClosestPointOnLineController.h"
#include "framework/motion/CTrackingTarget.h"
#include "framework/object/CFloatControl.h"
#include "framework/object/CLocatableListener.h"
#include "framework/visual/CMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

using Qorv::Quat;
using Qorv::Vector3;
using QorvTest::CountingAgent;
using QorvTest::QuatAngle;
using QorvTest::TestLocatable;

namespace {

// Turn about the y axis in radians. A quarter turn takes +z to +x and +x to -z, which the expected
// values for facing and offsets rely on.
Quat yaw(float angle)
{
    Quat q;
    Qorv::QuatFromAxisAngle(q, Vector3(0.0f, 1.0f, 0.0f), angle);
    return q;
}

class MotionControllersTest : public QorvTest::MotionTest
{};

// --- ballistic arc --------------------------------------------------------

TEST_F(MotionControllersTest, AnArcClampsItsApexAndLandsExactlyOnTheEndAtItsFlightTime)
{
    TestLocatable thing;
    // The requested apex of 1 is lower than the end at 2, so the arc could not reach its end
    // without raising it.
    const Vector3 start(0.0f, 0.0f, 0.0f), end(10.0f, 2.0f, 0.0f), accel(0.0f, -10.0f, 0.0f);
    auto* arc = new CMotionControllerArc(&thing, start, end, accel, 1.0f);
    int deleted = 0;
    auto* agent = new CountingAgent(&deleted);
    int runs = 0;
    void* context = nullptr;
    agent->mpRuns = &runs;
    agent->mpContextOut = &context;
    arc->HandleAttachment();
    arc->SetCompletionAgent(agent);

    EXPECT_FLOAT_EQ(arc->GetApexHeight(), 2.05f);
    // Rise time from 0 to 2.05 plus fall time from 2.05 down to 2, each sqrt(2 * height / 10):
    // about 0.64 + 0.10 = 0.74 seconds.
    const float flight = std::sqrt(2.0f * 2.05f / 10.0f) + std::sqrt(2.0f * 0.05f / 10.0f);
    EXPECT_NEAR(arc->GetFlightTime(), flight, 1e-5f);
    // Attaching alone has put the object on the start; no pass has run yet.
    EXPECT_EQ(thing.mPos, start);

    const Vector3 v = arc->GetLaunchVelocity();
    MotionManager::UpdatePass(0, 0.25f);
    // The closed form v * t + a * t * t / 2 at t = 0.25.
    QorvTest::ExpectNearVector(thing.mPos, v * 0.25f + accel * (0.5f * 0.25f * 0.25f), 1e-4f);
    Vector3 velocity;
    arc->GetVelocity(velocity);
    QorvTest::ExpectNearVector(velocity, v + accel * 0.25f, 1e-4f);

    // The path peaks at the apex on the rise time.
    Run(1, std::sqrt(2.0f * 2.05f / 10.0f) - 0.25f);
    EXPECT_NEAR(thing.mPos.y, 2.05f, 1e-4f);
    EXPECT_EQ(runs, 0);

    // About 0.1 seconds of flight are left, so a few of the 20 ticks finish it. The rest show that
    // the agent does not run again, and the end is compared exactly because arrival sets it rather
    // than integrating up to it.
    Run(20, QorvTest::kTick30Hz);
    EXPECT_EQ(thing.mPos, end);
    EXPECT_EQ(runs, 1);
    // The agent is handed the moved object as its context.
    EXPECT_EQ(context, &thing);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(thing.GetMotionFlags(), 0u);
}

TEST_F(MotionControllersTest, ArcApexClampTable)
{
    // The margin past the nearer end is 0.05. In the last case the acceleration points up, so the
    // path is a dip and the apex its lowest point: 3 lies between the ends at 4 and 2 and becomes
    // 2 - 0.05 = 1.95.
    struct Case
    {
        Vector3 start, end, accel;
        float apex, expected;
    } cases[] = {
        {{0, 0, 0}, {1, 5, 0}, {0, -9.8f, 0}, 3.0f, 5.05f}, // below the higher end: just above it
        {{0, 0, 0}, {1, 5, 0}, {0, -9.8f, 0}, 8.0f, 8.0f},  // high enough: kept
        {{0, 4, 0}, {1, 2, 0}, {0, 9.8f, 0}, 3.0f, 1.95f},  // rising: just below the lower end
    };
    for (const Case& c : cases)
    {
        TestLocatable thing;
        // Apex and flight time are ready after construction, so the controller needs no manager
        // here and can live on the stack.
        CMotionControllerArc arc(&thing, c.start, c.end, c.accel, c.apex);
        EXPECT_FLOAT_EQ(arc.GetApexHeight(), c.expected) << "apex " << c.apex;
        EXPECT_GT(arc.GetFlightTime(), 0.0f);
    }
}

TEST_F(MotionControllersTest, AnArcWithoutVerticalAccelerationLandsOnTheEndAtOnce)
{
    TestLocatable thing;
    // A vertical acceleration of 0.005 is small enough to count as none. The rise and fall times
    // divide by it, so such an arc gets a flight time of 0 instead of a very long one.
    auto* arc = new CMotionControllerArc(&thing, Vector3(), Vector3(3, 0, 0), Vector3(0, 0.005f, 0), 2.0f);
    arc->HandleAttachment();
    EXPECT_EQ(arc->GetFlightTime(), 0.0f);
    MotionManager::UpdatePass(0, QorvTest::kTick30Hz);
    EXPECT_EQ(thing.mPos, Vector3(3, 0, 0));
    EXPECT_TRUE(MotionManager::GetControllerList(0)->IsEmpty());
}

TEST_F(MotionControllersTest, ATranslatedArcShiftsItsPath)
{
    TestLocatable a, b;
    CMotionControllerArc plain(&a, Vector3(), Vector3(4, 0, 0), Vector3(0, -10, 0), 1.0f);
    CMotionControllerArc moved(&b, Vector3(), Vector3(4, 0, 0), Vector3(0, -10, 0), 1.0f);
    moved.Translate(Vector3(0, 0, 7));
    // Stuff() poses the object directly, without the manager. Both arcs get the same step, so the
    // shift of 7 along z is the one difference that may show.
    plain.Stuff(0.1f);
    moved.Stuff(0.1f);
    QorvTest::ExpectNearVector(b.mPos, a.mPos + Vector3(0, 0, 7), 1e-4f);
}

class MovingTarget final : public CTrackingTarget
{
public:
    // Reports whatever the test last stored, so the target can be moved in mid flight.
    void GetTrackingPos(Vector3& out) const override { out = mTrack; }
    Vector3 mTrack;
};

TEST_F(MotionControllersTest, ATrackingArcLandsWhereItsTargetIsAtTheEndOfTheFlight)
{
    TestLocatable thing;
    auto* target = new MovingTarget();
    target->mTrack = Vector3(4, 0, 0);
    auto* arc = new CMotionControllerTrackingArc(&thing, Vector3(), Vector3(4, 0, 0), Vector3(0, -10, 0), 1.0f, target);
    arc->HandleAttachment();
    // Up and down one unit at 10 takes 2 * sqrt(0.2), about 0.894 seconds or 27 ticks.
    const float flight = arc->GetFlightTime();
    Run(3, QorvTest::kTick30Hz);
    target->mTrack = Vector3(6, 1, 2);
    // 26 + 2 ticks on top of the 3 already run make 31, enough for the whole flight. The landing
    // must be at the position set after take-off, not at the end given to the constructor.
    Run(static_cast<int>(flight / QorvTest::kTick30Hz) + 2, QorvTest::kTick30Hz);
    EXPECT_EQ(thing.mPos, Vector3(6, 1, 2));
    EXPECT_TRUE(MotionManager::GetControllerList(0)->IsEmpty());
    // The arc does not own its target: it is already gone from the list, and the test still has to
    // delete the target.
    delete target;
}

// --- moves ----------------------------------------------------------------

TEST_F(MotionControllersTest, MoveAtASpeedArrivesExactly)
{
    struct Case
    {
        const char* name;
        Vector3 from, to;
        float speed, dt;
        // Ticks follow from distance / (speed * dt), rounded up: 2 / (1 * 0.5) = 4. The second
        // case would step 1.2 over a distance of 1 and must stop at 1, and a move of no length
        // still needs one pass to end.
        int ticks; // ticks until arrival
    } cases[] = {
        {"zero direction", {1, 1, 1}, {1, 1, 1}, 5.0f, 0.1f, 1},
        {"overshooting step", {0, 0, 0}, {1, 0, 0}, 4.0f, 0.3f, 1},
        {"several steps", {0, 0, 0}, {0, 0, 2}, 1.0f, 0.5f, 4},
    };
    for (const Case& c : cases)
    {
        TestLocatable thing;
        thing.mPos = c.from;
        auto* move = new CMoveToPosController(&thing, c.to, c.speed, nullptr);
        auto* agent = new CountingAgent();
        int runs = 0;
        agent->mpRuns = &runs;
        move->HandleAttachment();
        move->SetCompletionAgent(agent);
        int ticks = 0;
        // The limit of 100 turns a move that never arrives into a failed check instead of an
        // endless loop.
        while (!MotionManager::GetControllerList(0)->IsEmpty() && ticks < 100)
        {
            MotionManager::UpdatePass(0, c.dt);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.name;
        EXPECT_EQ(thing.mPos, c.to) << c.name;
        EXPECT_EQ(runs, 1) << c.name;
    }
}

TEST_F(MotionControllersTest, MoveWithASpeedControlReadsItEveryTick)
{
    TestLocatable thing;
    CFloatControl control;
    control.ChangeValue(1.0f, 0.0f);
    // With a control given, the speed of 99 is not used: the first second moves the object 1 unit,
    // as the control says.
    auto* move = new CMoveToPosController(&thing, Vector3(10, 0, 0), 99.0f, &control);
    move->HandleAttachment();
    MotionManager::UpdatePass(0, 1.0f);
    EXPECT_EQ(thing.mPos, Vector3(1, 0, 0));
    // The second pass of one second adds 3 units, 1 + 3 = 4, which shows that the speed is not
    // stored at attachment.
    control.ChangeValue(3.0f, 0.0f);
    MotionManager::UpdatePass(0, 1.0f);
    EXPECT_EQ(thing.mPos, Vector3(4, 0, 0));
    EXPECT_FLOAT_EQ(move->GetSpeed(), 3.0f);
}

TEST_F(MotionControllersTest, AnEasedMoveNeverPassesItsDestinationAndEndsOnIt)
{
    TestLocatable thing;
    thing.mPos = Vector3(0, 0, 0);
    auto* move = new CMoveToPosDampedController(&thing, Vector3(0, 0, 10), 1.0f, 0.5f, 0.25f, 0.25f, 0.0f);
    auto* agent = new CountingAgent();
    move->HandleAttachment();
    move->SetCompletionAgent(agent);
    int runs = 0;
    // The counter may be hooked up after the agent was handed over, as no pass has run and the
    // agent is still alive.
    agent->mpRuns = &runs;

    // Begins with a value other than zero so that the check after the pass proves GetVelocity()
    // wrote it. A pass of no time must give zero velocity, not a division by the time step.
    Vector3 velocity(1, 1, 1);
    move->GetVelocity(velocity);
    MotionManager::UpdatePass(0, 0.0f);
    move->GetVelocity(velocity);
    EXPECT_EQ(velocity, Vector3());

    float last = 0.0f;
    int ticks = 0;
    while (!MotionManager::GetControllerList(0)->IsEmpty() && ticks < 200)
    {
        MotionManager::UpdatePass(0, QorvTest::kTick30Hz);
        ++ticks;
        // Each tick may only go forward and not beyond the goal, so easing that overshoots and
        // swings back fails even if it ends in the right place.
        ASSERT_LE(thing.mPos.z, 10.0f);
        ASSERT_GE(thing.mPos.z, last);
        last = thing.mPos.z;
    }
    EXPECT_EQ(thing.mPos, Vector3(0, 0, 10));
    EXPECT_EQ(runs, 1);
    // The move lasts one second, so ticks of a thirtieth cannot finish it in fewer than 30.
    EXPECT_GE(ticks, 30);
}

TEST_F(MotionControllersTest, ZeroDurationEasingArrivesOnTheFirstTick)
{
    TestLocatable thing;
    auto* move = new CMoveToPosDampedController(&thing, Vector3(2, 0, 0), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    move->HandleAttachment();
    // Sits on the same object as the move above. One drives position and the other rotation, so
    // attaching the second does not end the first.
    auto* turn = new CForceInterpRotationController(&thing, Vector3(0, Qorv::kPi / 2, 0), 0.0f, 0, 0, 0, 0);
    turn->HandleAttachment();
    // Even a pass of no time must finish both, since a duration of 0 leaves no fraction to work
    // out.
    MotionManager::UpdatePass(0, 0.0f);
    EXPECT_EQ(thing.mPos, Vector3(2, 0, 0));
    EXPECT_LT(QuatAngle(thing.mRot, yaw(Qorv::kPi / 2)), 2e-3f);
    EXPECT_TRUE(MotionManager::GetControllerList(0)->IsEmpty());
}

TEST_F(MotionControllersTest, RotationEasingEndsOnTheGoalAndRunsItsAgentOnce)
{
    TestLocatable thing;
    auto* turn = new CForceInterpRotationController(&thing, Vector3(0, Qorv::kPi / 2, 0), 1.0f, 0.5f, 0.25f, 0.25f, 0);
    int deleted = 0;
    auto* first = new CountingAgent(&deleted);
    auto* second = new CountingAgent(&deleted);
    turn->HandleAttachment();
    turn->SetCompletionAgent(first);
    // Setting a second agent replaces the first, which is deleted on the spot.
    turn->SetCompletionAgent(second);
    EXPECT_EQ(deleted, 1); // the replaced agent is not leaked
    int runs = 0;
    second->mpRuns = &runs;
    // Three seconds for a turn of one second, so the agent has plenty of later ticks in which it
    // could wrongly run again.
    Run(90, QorvTest::kTick30Hz);
    EXPECT_LT(QuatAngle(thing.mRot, yaw(Qorv::kPi / 2)), 2e-3f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deleted, 2);
}

// --- spin, face, wait -----------------------------------------------------

TEST_F(MotionControllersTest, SpinTurnsAQuarterTurnPerSecondAtNinetyDegreesAndStaysWithinPi)
{
    TestLocatable thing;
    // The rate is in degrees per second, while GetAngle() answers in radians.
    auto* spin = new CForceRotateController(&thing, Vector3(0, 1, 0), 90.0f);
    spin->HandleAttachment();
    Run(30, QorvTest::kTick30Hz);
    EXPECT_NEAR(spin->GetAngle(), Qorv::kPi / 2, 1e-4f);
    EXPECT_LT(QuatAngle(thing.mRot, yaw(Qorv::kPi / 2)), 2e-3f);
    // Ten more seconds add 900 degrees. The angle has to be wrapped on the way, or it would grow
    // past pi within the first few seconds.
    for (int i = 0; i < 300; ++i)
    {
        MotionManager::UpdatePass(0, QorvTest::kTick30Hz);
        ASSERT_LE(std::fabs(spin->GetAngle()), Qorv::kPi + 1e-5f);
    }
}

TEST_F(MotionControllersTest, FaceTurnsAtOnceWithoutARate)
{
    TestLocatable thing, target;
    target.mPos = Vector3(5, 3, 0);
    auto* face = new CForceFaceController(&thing, &target, Vector3(0, 1, 0), true, 0.0f);
    // No pass runs in this test: with a rate of 0 the attachment itself makes the whole turn.
    face->HandleAttachment();
    Vector3 forward;
    // Facing means that the local +z axis points at the target.
    Qorv::QuatTransformVector(forward, Vector3(0, 0, 1), thing.mRot);
    QorvTest::ExpectNearVector(forward, Vector3(1, 0, 0), 1e-4f); // flat: the height difference is ignored
}

TEST_F(MotionControllersTest, FaceWithARateTurnsAtMostOneStepPerTickAndSnapsWithinAStep)
{
    TestLocatable thing, target;
    target.mPos = Vector3(0, 0, -5); // a half turn away
    const float rate = 2.0f;
    auto* face = new CForceFaceController(&thing, &target, Vector3(0, 1, 0), false, rate);
    thing.mRot = Quat();
    face->HandleAttachment(); // first pose uses a step of 0: no turn
    EXPECT_LT(QuatAngle(thing.mRot, Quat()), 2e-3f);
    const Quat goal = yaw(Qorv::kPi);
    int ticks = 0;
    // Ends only when the angle is exactly 0, so the last step has to land on the goal itself and
    // not just near it.
    while (QuatAngle(thing.mRot, goal) > 0.0f && ticks < 100)
    {
        const Quat before = thing.mRot;
        MotionManager::UpdatePass(0, QorvTest::kTick30Hz);
        ASSERT_LE(QuatAngle(before, thing.mRot), rate * QorvTest::kTick30Hz + 1e-4f);
        ++ticks;
    }
    // One tick turns 2 / 30, about 0.067 radians; pi / 0.067 is a little over 47, so the 48th tick
    // covers the rest.
    EXPECT_EQ(ticks, static_cast<int>(std::ceil(Qorv::kPi / (rate * QorvTest::kTick30Hz))));
}

TEST_F(MotionControllersTest, WaitHoldsThePositionForItsDuration)
{
    struct Case
    {
        // A duration of 0 still takes one pass, because the controller ends inside an update and
        // not at attachment.
        float duration;
        int ticks;
    } cases[] = {{0.0f, 1}, {0.1f, 3}, {1.0f, 30}};
    for (const Case& c : cases)
    {
        TestLocatable thing;
        auto* wait = new CMotionControllerWait(&thing, Vector3(1, 2, 3), c.duration);
        auto* agent = new CountingAgent();
        int runs = 0;
        agent->mpRuns = &runs;
        wait->HandleAttachment();
        wait->SetCompletionAgent(agent);
        EXPECT_EQ(thing.mPos, Vector3(1, 2, 3));
        int ticks = 0;
        while (!MotionManager::GetControllerList(0)->IsEmpty() && ticks < 100)
        {
            // The tiny extra keeps rounding from costing a tick: three steps must reach 0.1 and
            // thirty must reach 1.0.
            MotionManager::UpdatePass(0, 1.0f / 30.0f + 1e-6f);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << "duration " << c.duration;
        EXPECT_EQ(runs, 1);
    }
}

// --- followers of a leader ------------------------------------------------

class TeleportRecorder : public CLocatableListener
{
public:
    // Nothing to do, as the recorder keeps no pointer to the object it listens to.
    void OnLocatableDestroyed(CLocatable*) override {}
    void OnTeleported(CLocatable*, const Vector3& velocity) override
    {
        ++miTeleports;
        mVelocity = velocity;
    }
    int miTeleports = 0;
    Vector3 mVelocity;
};

TEST_F(MotionControllersTest, AnAttachedObjectFollowsItsLeaderAndATeleportOfTheLeader)
{
    TestLocatable thing;
    // On the heap so that the test can end the leader's life while the follower is still there.
    auto* leader = new TestLocatable();
    leader->mPos = Vector3(1, 0, 0);
    leader->mRot = yaw(1.0f);
    TeleportRecorder recorder;
    thing.AddLocatableListener(&recorder);
    auto* attach = new CForceAttachController(&thing, leader, true);
    attach->HandleAttachment();
    EXPECT_EQ(thing.mPos, Vector3(1, 0, 0));
    // Attaching counts as a teleport of the follower, since it jumps to its leader.
    EXPECT_EQ(recorder.miTeleports, 1);

    leader->mPos = Vector3(2, 0, 0);
    // Following by a pass is ordinary motion: the teleport count goes from 1 to 2 only with the
    // leader's teleport further down.
    MotionManager::UpdatePass(0, QorvTest::kTick30Hz);
    EXPECT_EQ(thing.mPos, Vector3(2, 0, 0));
    EXPECT_LT(QuatAngle(thing.mRot, yaw(1.0f)), 2e-3f);

    // Passed on inside the call, with its velocity; the follower is in place without waiting for a
    // pass.
    leader->ControlTeleport(Vector3(9, 0, 0), Vector3(0, 4, 0));
    EXPECT_EQ(thing.mPos, Vector3(9, 0, 0));
    EXPECT_EQ(recorder.miTeleports, 2);
    EXPECT_EQ(recorder.mVelocity, Vector3(0, 4, 0));

    // The leader's death kills the attachment; the object keeps its last pose.
    delete leader;
    // The channel is released while the leader is being deleted, before any further pass runs.
    EXPECT_EQ(thing.GetMotionFlags(), 0u);
    MotionManager::UpdatePass(0, QorvTest::kTick30Hz);
    EXPECT_EQ(thing.mPos, Vector3(9, 0, 0));
    EXPECT_TRUE(MotionManager::GetControllerList(0)->IsEmpty());
    EXPECT_EQ(MotionManager::GetObjectNodeCount(), 0u);
    // The recorder was declared after the object and so is destroyed before it. Left registered,
    // it would be a dangling pointer when the object dies.
    thing.RemoveLocatableListener(&recorder);
}

// Whichever of a follower and its leader dies first, nothing of the follower's
// controller is left on the leader, with the manager running or not.
TEST_F(MotionControllersTest, AFollowerAndItsLeaderDieInEitherOrder)
{
    using Make = std::function<CMotionController*(CLocatable*, CLocatable*)>;
    // One factory for each controller that hangs on a leader, so all go through the same life and
    // death order. The "add" kind gets the same leader twice, which also covers a controller tied
    // to one object two times.
    const std::pair<const char*, Make> kinds[] = {
        {"attach", [](CLocatable* t, CLocatable* l) { return new CForceAttachController(t, l, true); }},
        {"offset",
         [](CLocatable* t, CLocatable* l) {
             return new CForceAttachOffsetController(t, l, Vector3(0, 1, 0), Vector3(), true, Vector3());
         }},
        {"add", [](CLocatable* t, CLocatable* l) { return new CForceAddPosController(t, l, l, false); }},
        {"face",
         [](CLocatable* t, CLocatable* l) { return new CForceFaceController(t, l, Vector3(0, 1, 0), false, 0.0f); }},
        {"line",
         [](CLocatable* t, CLocatable* l) {
             return new CTrackClosestPointOnLineController(t, l, Vector3(), Vector3(1, 0, 0));
         }},
    };
    for (const auto& [name, make] : kinds)
    {
        for (bool running : {true, false})
        {
            for (bool followerFirst : {true, false})
            {
                SCOPED_TRACE(testing::Message() << name << (running ? " running" : " stopped")
                                                << (followerFirst ? ", follower first" : ", leader first"));
                // Starts each round from a clean manager, whichever way the round before ended.
                MotionManager::Shutdown();
                if (running)
                    MotionManager::Init(1);
                auto* follower = new TestLocatable();
                auto* leader = new TestLocatable();
                leader->mPos = Vector3(2, 0, 0);
                // With the manager stopped the attachment is refused: it returns false and the
                // follower's motion flags stay 0.
                EXPECT_EQ(running, make(follower, leader)->HandleAttachment());
                EXPECT_EQ(running, follower->GetMotionFlags() != 0u);
                Run(1, QorvTest::kTick30Hz);
                // The pass before lets the controller work, and the pass after the first death
                // would touch a dead object if a link to it were left.
                delete (followerFirst ? follower : leader);
                Run(1, QorvTest::kTick30Hz);
                delete (followerFirst ? leader : follower);
                Run(1, QorvTest::kTick30Hz);
                if (running)
                {
                    EXPECT_TRUE(MotionManager::GetControllerList(0)->IsEmpty());
                    EXPECT_EQ(MotionManager::GetObjectNodeCount(), 0u);
                }
            }
        }
    }
}

TEST_F(MotionControllersTest, ATakenOverChannelEndsTheOldControllerWithoutItsAgent)
{
    TestLocatable thing;
    // Lasts 5 seconds and no pass is run, so the wait cannot end by itself. Both it and the move
    // drive the position, and attaching the move is what ends it, deleting the agent without
    // running it.
    auto* wait = new CMotionControllerWait(&thing, Vector3(), 5.0f);
    int deleted = 0;
    auto* agent = new CountingAgent(&deleted);
    int runs = 0;
    agent->mpRuns = &runs;
    wait->HandleAttachment();
    wait->SetCompletionAgent(agent);
    (new CMoveToPosController(&thing, Vector3(1, 0, 0), 1.0f, nullptr))->HandleAttachment();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(deleted, 1);
}

TEST_F(MotionControllersTest, AttachWithOffsetsTurnsTheLocalOffsetWithTheLeader)
{
    TestLocatable thing, leader;
    leader.mPos = Vector3(10, 0, 0);
    leader.mRot = yaw(Qorv::kPi / 2);
    // The first offset is in world space and the second in the leader's: the quarter turn takes
    // (1, 0, 0) to (0, 0, -1), so 10,0,0 + 0,1,0 + 0,0,-1 gives (10, 1, -1). The extra quarter
    // turn on top of the leader's makes a half turn.
    auto* attach = new CForceAttachOffsetController(&thing, &leader, Vector3(0, 1, 0), Vector3(1, 0, 0), true,
                                                    Vector3(0, Qorv::kPi / 2, 0));
    attach->HandleAttachment();
    QorvTest::ExpectNearVector(thing.mPos, Vector3(10, 1, -1), 1e-4f);
    EXPECT_LT(QuatAngle(thing.mRot, yaw(Qorv::kPi)), 2e-3f);
}

TEST_F(MotionControllersTest, AddPositionSumsItsLeaders)
{
    TestLocatable thing, a, b;
    a.mPos = Vector3(1, 2, 3);
    b.mPos = Vector3(10, 20, 30);
    a.mRot = yaw(0.25f);
    b.mRot = yaw(0.5f);
    (new CForceAddPosController(&thing, &a, &b, true))->HandleAttachment();
    // Moved after the attachment, so the expected sum (1, 2, 4) can come only from reading both
    // leaders again in the pass.
    b.mPos = Vector3(0, 0, 1);
    MotionManager::UpdatePass(0, QorvTest::kTick30Hz);
    EXPECT_EQ(thing.mPos, Vector3(1, 2, 4));
    EXPECT_LT(QuatAngle(thing.mRot, yaw(0.75f)), 2e-3f);
}

TEST_F(MotionControllersTest, TrackingALineHoldsTheClosestPointOfTheSegment)
{
    TestLocatable thing, leader;
    (new CTrackClosestPointOnLineController(&thing, &leader, Vector3(0, 0, 0), Vector3(10, 0, 0)))->HandleAttachment();
    const struct
    {
        // The leader's position is projected on the line and held within its ends: x = 5 stays, -4
        // becomes 0 and 15 becomes 10.
        Vector3 leader, expected;
    } cases[] = {{{5, 3, 0}, {5, 0, 0}}, {{-4, 1, 0}, {0, 0, 0}}, {{15, 0, 2}, {10, 0, 0}}};
    for (const auto& c : cases)
    {
        leader.mPos = c.leader;
        MotionManager::UpdatePass(0, QorvTest::kTick30Hz);
        EXPECT_EQ(thing.mPos, c.expected);
    }
}

TEST_F(MotionControllersTest, ABoneAttachmentWithoutBonesUsesTheMeshPoseAndFollowsItsTeleports)
{
    TestLocatable thing;
    CMesh mesh;
    mesh.SetControlPos(Vector3(0, 5, 0));
    mesh.SetControlRot(yaw(Qorv::kPi / 2));
    auto* attach = new CForceAttachBoneController(&thing, &mesh, 7, Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3());
    // The mesh has no bones, so the requested bone 7 is turned into -1 and the mesh's own pose is
    // used instead.
    EXPECT_EQ(attach->GetBoneIndex(), -1);
    TeleportRecorder recorder;
    thing.AddLocatableListener(&recorder);
    attach->HandleAttachment();
    QorvTest::ExpectNearVector(thing.mPos, Vector3(0, 5, 0), 1e-4f);
    mesh.ControlTeleport(Vector3(3, 5, 0), Vector3(1, 0, 0));
    QorvTest::ExpectNearVector(thing.mPos, Vector3(3, 5, 0), 1e-4f);
    EXPECT_EQ(recorder.miTeleports, 0); // re-posed, not teleported
    thing.RemoveLocatableListener(&recorder);
    // Ends the attachment while object and mesh both still exist; the mesh was declared later and
    // is destroyed first.
    MotionManager::DestroyMotionController(&thing, true, true);
}

} // namespace

namespace {

// Runs a piece of code as a completion.
class CallAgent : public Qorv::Agent
{
public:
    explicit CallAgent(std::function<void(void*)> call) : mCall(std::move(call)) {}
    // Forwards the context, which is the object whose motion has just ended.
    void Do(void* context) override { mCall(context); }
    std::function<void(void*)> mCall;
};

TEST_F(MotionControllersTest, ACompletionMayStartTheNextMotionOfTheSameObject)
{
    TestLocatable thing;
    auto* wait = new CMotionControllerWait(&thing, Vector3(1, 0, 0), 0.05f);
    wait->HandleAttachment();
    wait->SetCompletionAgent(new CallAgent([&](void* context) {
        // Attaches a new controller while the old one is still finishing. Cleaning up after the
        // wait must not clear the position flag that now belongs to the move.
        auto* self = static_cast<CLocatable*>(context);
        (new CMoveToPosController(self, Vector3(1, 0, 3), 1.0f, nullptr))->HandleAttachment();
    }));
    // 0.05 seconds run out in the second tick, so the completion has just happened when the flags
    // are checked.
    Run(2, QorvTest::kTick30Hz);
    EXPECT_EQ(thing.GetMotionFlags(), CLocatable::kMotionPositional);
    // Three units at a speed of 1 take about 90 ticks; 120 leave room for the end and the
    // clean-up.
    Run(120, QorvTest::kTick30Hz);
    EXPECT_EQ(thing.mPos, Vector3(1, 0, 3));
    EXPECT_EQ(thing.GetMotionFlags(), 0u);
    EXPECT_EQ(MotionManager::GetObjectNodeCount(), 0u);
}

TEST_F(MotionControllersTest, ACompletionMayDestroyTheObjectItMovedAndItsFollowers)
{
    // On the heap because the completion deletes it; the follower stays on the stack and must
    // outlive it.
    auto* leader = new TestLocatable();
    TestLocatable follower;
    auto* arc = new CMotionControllerArc(leader, Vector3(), Vector3(2, 0, 0), Vector3(0, -10, 0), 1.0f);
    arc->HandleAttachment();
    (new CForceAttachController(&follower, leader, false))->HandleAttachment();
    // Deletes the leader from within the manager's pass, while its own arc is finishing and the
    // follower's controller is still to be stepped.
    arc->SetCompletionAgent(new CallAgent([](void* context) { delete static_cast<TestLocatable*>(context); }));
    Run(60, QorvTest::kTick30Hz);
    // The leader went before the follower's step of that tick: it keeps the pose before.
    EXPECT_GT(follower.mPos.x, 1.5f);
    // The flight takes about 0.894 seconds, so the last full tick before landing, the 26th, has
    // the leader near x = 1.94. Reaching 2 would mean that the follower was posed from the leader
    // on the tick it died.
    EXPECT_LT(follower.mPos.x, 2.0f);
    EXPECT_EQ(follower.GetMotionFlags(), 0u);
    EXPECT_TRUE(MotionManager::GetControllerList(0)->IsEmpty());
    EXPECT_EQ(MotionManager::GetObjectNodeCount(), 0u);
}

} // namespace
