/*
 * Runs motion controllers through the static MotionManager and checks the exact order in which
 * they are stepped, detached and deleted. The controllers are stubs that append "name:step"
 * strings to one shared log, so a single comparison covers both which callbacks ran and in what
 * sequence. attach() hands a controller over, UpdatePass() steps the list of one phase, and
 * order() reads that list back as names. The manager deletes what it was given, so a pointer kept
 * by a test is good only until its controller ends.
 */
#include "tests/framework/motion/MotionTestSupport.h"

#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"
#include "framework/motion/CMotionController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using QorvTest::TestLocatable;

namespace {

// Global because controllers log from their destructors, when a test has no other way to see them.
// Controllers that die with a test's local locatables still write here after its last check, hence
// the clear in SetUp.
std::vector<std::string> gLog;

// Logs its steps and detaches; what Stuff returns and does is up to the test.
class LogController : public CMotionController
{
public:
    LogController(CLocatable* controlled, const char* name, bool pos, bool rot)
        : CMotionController(controlled), mName(name), mbPos(pos), mbRot(rot)
    {}
    ~LogController() override { gLog.push_back(mName + ":deleted"); }

    bool DoesControlPos() const override { return mbPos; }
    bool DoesControlRot() const override { return mbRot; }
    bool Stuff(float) override
    {
        gLog.push_back(mName + ":stuff");
        // The callback runs before mbKeep is read, so it can still change the result of this very
        // step.
        if (mOnStuff)
            mOnStuff();
        return mbKeep;
    }

    std::string mName;
    bool mbPos;
    bool mbRot;
    // False makes the pass finish and delete the controller right after the step.
    bool mbKeep = true;
    // Runs in the middle of the manager's walk, which lets a test destroy controllers or
    // locatables while the list is in use.
    std::function<void()> mOnStuff;

protected:
    // finished is true when the controller ended itself through Stuff, false when it was replaced
    // or destroyed from outside.
    void _OnDetach(bool finished) override { gLog.push_back(mName + (finished ? ":finished" : ":detached")); }
};

// Drops the result of HandleAttachment. A refused controller is already deleted, so use this only
// where attaching must succeed.
LogController* attach(CLocatable* on, const char* name, bool pos = true, bool rot = false)
{
    auto* c = new LogController(on, name, pos, rot);
    c->HandleAttachment();
    return c;
}

std::vector<std::string> order(unsigned int phase = 0)
{
    std::vector<std::string> names;
    // The cast below is unchecked and holds because these tests attach nothing but LogControllers.
    for (Qorv::ListNode* n = MotionManager::GetControllerList(phase)->GetHead(); n; n = n->GetNext())
        names.push_back(static_cast<LogController*>(n->GetData())->mName);
    return names;
}

class MotionManagerTest : public QorvTest::MotionTest
{
protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        gLog.clear();
    }
};

using Strings = std::vector<std::string>;

TEST_F(MotionManagerTest, ASecondPositionalControllerEndsTheFirstAndARotationalOneLeavesIt)
{
    TestLocatable a;
    attach(&a, "p1");
    attach(&a, "r1", false, true);
    EXPECT_EQ(gLog, Strings({}));
    // p2 claims the position channel, so p1 goes; r1 holds only rotation and stays. New
    // controllers join at the tail, which gives r1, p2.
    attach(&a, "p2");
    EXPECT_EQ(gLog, Strings({"p1:detached", "p1:deleted"}));
    EXPECT_EQ(order(), Strings({"r1", "p2"}));
    EXPECT_EQ(a.GetMotionFlags(), CLocatable::kMotionPositional | CLocatable::kMotionRotational);

    // One controller on both channels replaces both.
    gLog.clear();
    attach(&a, "both", true, true);
    EXPECT_EQ(gLog, Strings({"p2:detached", "p2:deleted", "r1:detached", "r1:deleted"}));
    EXPECT_EQ(MotionManager::FindPositionalMotionController(&a), MotionManager::FindRotationalMotionController(&a));
}

// A controller the manager could not find again when its locatable dies is
// deleted unstarted rather than left running.
TEST_F(MotionManagerTest, AControllerTheManagerCannotHoldIsDroppedUnstarted)
{
    TestLocatable a;
    for (const char* name : {"n1", "n2", "n3", "n4"}) // neither channel: none replaces another
        attach(&a, name, false, false);
    // Four controllers already sit on this locatable and a fifth is refused. HandleAttachment
    // deletes it before returning false, so the pointer must not be used after the call.
    auto* fifth = new LogController(&a, "n5", true, false);
    EXPECT_FALSE(fifth->HandleAttachment());
    EXPECT_EQ(gLog, Strings({"n5:deleted"}));
    EXPECT_EQ(order(), Strings({"n1", "n2", "n3", "n4"}));
    EXPECT_EQ(a.GetMotionFlags(), 0u);
    MotionManager::Flush();

    gLog.clear();
    // With no manager running, attaching is refused in the same way. TearDown calls Shutdown once
    // more, so a repeated call has to be harmless.
    MotionManager::Shutdown();
    EXPECT_FALSE((new LogController(&a, "off", true, true))->HandleAttachment());
    EXPECT_EQ(gLog, Strings({"off:deleted"}));
    EXPECT_EQ(a.GetMotionFlags(), 0u);
}

TEST_F(MotionManagerTest, AFinishedControllerIsDetachedAndDeletedInTheSamePass)
{
    TestLocatable a;
    LogController* c = attach(&a, "c");
    c->mbKeep = false;
    MotionManager::UpdatePass(0, 0.1f);
    EXPECT_EQ(gLog, Strings({"c:stuff", "c:finished", "c:deleted"}));
    EXPECT_EQ(a.GetMotionFlags(), 0u);
    EXPECT_TRUE(MotionManager::GetControllerList(0)->IsEmpty());
    EXPECT_EQ(MotionManager::GetObjectNodeCount(), 0u);
}

TEST_F(MotionManagerTest, DestroyingAControllerDuringThePassOnlyKillsItAndTheWalkGoesOn)
{
    TestLocatable a, b, c;
    LogController* ca = attach(&a, "a");
    attach(&b, "b");
    attach(&c, "c");
    // b is the next node in the list while a is being stepped, the hardest case for the walk: b
    // must not be stepped and c must still be reached.
    ca->mOnStuff = [&] { MotionManager::DestroyMotionController(&b, true, true); };
    MotionManager::UpdatePass(0, 0.1f);
    EXPECT_EQ(gLog, Strings({"a:stuff", "b:detached", "b:deleted", "c:stuff"}));
    EXPECT_EQ(b.GetMotionFlags(), 0u);
    EXPECT_EQ(order(), Strings({"a", "c"}));
}

TEST_F(MotionManagerTest, ALocatableDestroyedDuringThePassLeavesNoControllerBehind)
{
    auto* doomed = new TestLocatable();
    TestLocatable a;
    LogController* ca = attach(&a, "a");
    attach(doomed, "d");
    ca->mOnStuff = [&] {
        delete doomed;
        ca->mOnStuff = nullptr;
    };
    MotionManager::UpdatePass(0, 0.1f);
    EXPECT_EQ(gLog, Strings({"a:stuff", "d:detached", "d:deleted"}));
    // A second pass shows that no node of the deleted locatable is left to be stepped.
    MotionManager::UpdatePass(0, 0.1f);
    EXPECT_EQ(order(), Strings({"a"}));
}

TEST_F(MotionManagerTest, ADependentControllerMovesDirectlyBehindTheLastControllerOfItsLeader)
{
    TestLocatable leader, follower, other;
    LogController* f = attach(&follower, "f");
    attach(&leader, "l1");
    attach(&other, "o");
    attach(&leader, "l2", false, true);
    attach(&other, "o2", false, true);
    // Before this call the list is f, l1, o, l2, o2. The last controller of the leader is l2, not
    // l1, so f lands between l2 and o2.
    EXPECT_TRUE(MotionManager::RegisterMotionDependency(f, &leader));
    EXPECT_EQ(order(), Strings({"l1", "o", "l2", "f", "o2"}));
    EXPECT_EQ(leader.GetMotionFlags() & CLocatable::kMotionLeader, CLocatable::kMotionLeader);
}

TEST_F(MotionManagerTest, RegisteringADependencyCarriesTheDependentsOfTheMovedController)
{
    TestLocatable a, b, c;
    LogController* cb = attach(&b, "b");
    LogController* cc = attach(&c, "c");
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(cc, &b));
    attach(&a, "a");
    EXPECT_EQ(order(), Strings({"b", "c", "a"}));
    // Moving b alone would give c, a, b and step c ahead of its leader; c has to travel with b.
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(cb, &a));
    EXPECT_EQ(order(), Strings({"a", "b", "c"}));
}

TEST_F(MotionManagerTest, ADependencyThatClosesACycleIsRefused)
{
    TestLocatable a, b, c;
    LogController* ca = attach(&a, "a");
    LogController* cb = attach(&b, "b");
    LogController* cc = attach(&c, "c");
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(cb, &a));
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(cc, &b));
    const Strings before = order();
    // a leads b and b leads c, so a behind c has no valid order. Following its own locatable is
    // the shortest such cycle. A refusal must leave the list as it was.
    EXPECT_FALSE(MotionManager::RegisterMotionDependency(ca, &c));
    EXPECT_FALSE(MotionManager::RegisterMotionDependency(ca, &a));
    EXPECT_EQ(order(), before);
    MotionManager::UpdatePass(0, 0.1f);
    EXPECT_EQ(gLog, Strings({"a:stuff", "b:stuff", "c:stuff"}));
}

// d follows both b and c, which follow a.
TEST_F(MotionManagerTest, ADiamondKeepsEachControllerBehindAllItsLeadersAndRefusesACycle)
{
    TestLocatable a, b, c, d;
    LogController* cd = attach(&d, "d");
    LogController* cc = attach(&c, "c");
    LogController* cb = attach(&b, "b");
    LogController* ca = attach(&a, "a");
    // The list goes from d, c, b, a to d, c, a, b, then d, a, c, b, then a, c, b, d. The last call
    // must not move d: directly behind c it would be ahead of b, its other leader.
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(cb, &a));
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(cc, &a));
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(cd, &b));
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(cd, &c));
    EXPECT_EQ(order(), Strings({"a", "c", "b", "d"}));
    EXPECT_FALSE(MotionManager::RegisterMotionDependency(ca, &d));
    EXPECT_EQ(order(), Strings({"a", "c", "b", "d"}));
}

TEST_F(MotionManagerTest, ALeaderUpdatedInAPhaseSendsItsDependentsToTheNextPhase)
{
    MotionManager::Init(2);
    TestLocatable leader, follower;
    // The leader has no controller here; it only reports that it is updated in phase 0. The
    // follower must then wait for phase 1 to see the new pose.
    leader.miPhase = 0;
    LogController* f = attach(&follower, "f");
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(f, &leader));
    EXPECT_EQ(f->GetUpdatePhase(), 1u);
    EXPECT_EQ(order(1), Strings({"f"}));
    MotionManager::UpdatePass(0, 0.1f);
    EXPECT_EQ(gLog, Strings({}));
    MotionManager::UpdatePass(1, 0.1f);
    EXPECT_EQ(gLog, Strings({"f:stuff"}));
}

TEST_F(MotionManagerTest, RemovingControllersFreesTheirNodesAndLeaderFlags)
{
    TestLocatable leader, follower;
    attach(&leader, "l");
    LogController* f = attach(&follower, "f");
    ASSERT_TRUE(MotionManager::RegisterMotionDependency(f, &leader));
    EXPECT_EQ(MotionManager::GetObjectNodeCount(), 2u);
    MotionManager::DestroyMotionController(&follower, true, true);
    // Equality, not a mask, so this also proves that the leader flag went away with the last
    // dependent.
    EXPECT_EQ(leader.GetMotionFlags(), CLocatable::kMotionPositional);
    MotionManager::DestroyMotionController(&leader, true, false);
    EXPECT_EQ(MotionManager::GetObjectNodeCount(), 0u);
}

TEST_F(MotionManagerTest, FlushDeletesEveryControllerAndNode)
{
    TestLocatable a, b;
    attach(&a, "a");
    LogController* cb = attach(&b, "b", false, true);
    MotionManager::RegisterMotionDependency(cb, &a);
    LogController* killed = attach(&b, "k");
    // Killed but not yet removed from the list, so Flush finds it there and only deletes it, with
    // no detach entry.
    killed->Kill();
    gLog.clear();
    MotionManager::Flush();
    EXPECT_EQ(gLog, Strings({"a:detached", "a:deleted", "b:detached", "b:deleted", "k:deleted"}));
    EXPECT_EQ(MotionManager::GetObjectNodeCount(), 0u);
    EXPECT_EQ(a.GetMotionFlags() & (CLocatable::kMotionPositional | CLocatable::kMotionRotational), 0u);
}

TEST_F(MotionManagerTest, AHeldControllerStaysWithoutBeingStepped)
{
    TestLocatable a;
    LogController* c = attach(&a, "c");
    // Held differs from finished: the pass skips the controller but keeps it in the list.
    c->SetState(CMotionController::kStateHeld);
    MotionManager::UpdatePass(0, 0.1f);
    EXPECT_EQ(gLog, Strings({}));
    EXPECT_EQ(order(), Strings({"c"}));
}

} // namespace
