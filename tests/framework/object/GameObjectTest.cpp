/*
 * Checks the life of a game object from level load through enabling and disabling to its deletion.
 * Enable and disable requests made under the lock are queued, and MaintainDefferedLists runs them
 * after the lock is dropped; objects marked for death wait in a list for a purge. These lists and
 * locks are static and shared by all objects, so a lock taken in a test is released there too. The
 * test objects write their hook calls into one common log, and many tests compare that log with
 * the exact order expected.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "framework/event/CTriggerDesc.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using QorvTest::HookLog;
using QorvTest::MakePlaced;
using QorvTest::Names;
using QorvTest::TestObject;
using Strings = std::vector<std::string>;

namespace {

class GameObjectTest : public QorvTest::ObjectModelTest
{};

// Counts destruction notices; may remove another listener when told.
class CountingListener : public CGameObjectListener
{
public:
    // The removal happens while the object is still going through its listeners, which is the case
    // this class is made to provoke.
    void OnGameObjectDestroyed(CGameObject* object) override
    {
        ++miTold;
        if (mpRemoveOther)
            object->RemoveListener(mpRemoveOther);
    }
    int miTold = 0;
    // Not owned; null means that the notice is only counted.
    CGameObjectListener* mpRemoveOther = nullptr;
};

// One run of requests and the marks expected after it. The two expected values describe the queue
// before maintenance; the test works out the final state from them.
struct SRequestCase
{
    const char* mpName;
    bool mbStartEnabled;
    const char* mpRequests; // 'E' Enable, 'D' Disable, made while locked
    bool mbQueuedEnable;
    bool mbQueuedDisable;
};

class GameObjectRequestTest : public QorvTest::ObjectModelTest, public testing::WithParamInterface<SRequestCase>
{};

TEST_P(GameObjectRequestTest, LockedRequestsCancelTheOppositeRequestAndTheLastOneWins)
{
    const SRequestCase& c = GetParam();
    TestObject object;
    // Done before the lock is taken, so it acts at once and queues nothing.
    if (c.mbStartEnabled)
        object.Enable();
    CGameObject::LockEnableDisable(true);
    for (const char* r = c.mpRequests; *r; ++r)
        *r == 'E' ? object.Enable() : object.Disable();
    // Dropping the lock runs nothing by itself. The requests stay queued until
    // MaintainDefferedLists, so the marks and lists can be checked in between.
    CGameObject::LockEnableDisable(false);

    EXPECT_EQ(c.mbQueuedEnable, (object.GetFlags() & CGameObject::kFlagQueuedEnable) != 0);
    EXPECT_EQ(c.mbQueuedDisable, (object.GetFlags() & CGameObject::kFlagQueuedDisable) != 0);
    EXPECT_EQ(c.mbQueuedEnable ? 1u : 0u, CGameObject::GetToBeEnabledList()->GetCount());
    EXPECT_EQ(c.mbQueuedDisable ? 1u : 0u, CGameObject::GetToBeDisabledList()->GetCount());
    EXPECT_EQ(c.mbStartEnabled, object.IsEnabled()); // nothing ran while locked
    CGameObject::MaintainDefferedLists();
    // An enabled object stays on unless a disable is queued, and a disabled one comes on only with
    // a queued enable. Enabled with "DE": the enable cancels the queued disable and nothing is
    // left to do, so it stays enabled.
    EXPECT_EQ(c.mbStartEnabled ? !c.mbQueuedDisable : c.mbQueuedEnable, object.IsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Requests, GameObjectRequestTest,
                         testing::Values(SRequestCase{"DisabledEnableDisable", false, "ED", false, false},
                                         SRequestCase{"DisabledDisableEnable", false, "DE", true, false},
                                         SRequestCase{"DisabledEnableTwice", false, "EE", true, false},
                                         SRequestCase{"EnabledDisableEnable", true, "DE", false, false},
                                         SRequestCase{"EnabledEnableDisable", true, "ED", false, true},
                                         SRequestCase{"EnabledDisableTwice", true, "DD", false, true}),
                         [](const testing::TestParamInfo<SRequestCase>& info) { return info.param.mpName; });

TEST_F(GameObjectTest, NewObjectHoldsOnlyTheAutoEnableConditionAndInitEnablesOnlyWithBothConditions)
{
    TestObject object;
    // The automatic condition is held from the start and the user's is not. Init therefore leaves
    // the object disabled, and UserEnable supplies the missing half. Taking away either one would
    // disable it; here the automatic one is dropped and given back.
    EXPECT_EQ(CGameObject::kFlagAutoEnable, object.GetFlags());
    EXPECT_EQ(0u, object.GetUniqueID());
    EXPECT_EQ(0u, object.Init());
    EXPECT_FALSE(object.IsEnabled());
    object.UserEnable();
    EXPECT_TRUE(object.IsEnabled());
    object.AutoDisable();
    EXPECT_FALSE(object.IsEnabled());
    object.AutoEnable();
    EXPECT_TRUE(object.IsEnabled());
    EXPECT_EQ((Strings{"t:init", "t:enable", "t:disable", "t:enable"}), HookLog());
}

TEST_F(GameObjectTest, MaintenanceRunsDisablesBeforeEnablesEachInRequestOrder)
{
    TestObject a("a"), b("b"), c("c"), d("d");
    a.Enable();
    b.Enable();
    HookLog().clear();
    // Enables and disables are requested alternately, so the expected log can come only from two
    // separate walks: first a and b off, then c and d on.
    CGameObject::LockEnableDisable(true);
    c.Enable();
    a.Disable();
    d.Enable();
    b.Disable();
    CGameObject::LockEnableDisable(false);
    EXPECT_TRUE(HookLog().empty());

    CGameObject::MaintainDefferedLists();
    EXPECT_EQ((Strings{"a:disable", "b:disable", "c:enable", "d:enable"}), HookLog());
    for (TestObject* o : {&a, &b, &c, &d})
        EXPECT_EQ(0u, o->GetFlags() & (CGameObject::kFlagQueuedEnable | CGameObject::kFlagQueuedDisable));
    EXPECT_TRUE(CGameObject::GetToBeEnabledList()->IsEmpty());
    EXPECT_TRUE(CGameObject::GetToBeDisabledList()->IsEmpty());
    EXPECT_FALSE(CGameObject::IsEnableDisableLocked());
}

TEST_F(GameObjectTest, RequestsFromHooksDuringMaintenanceAreReachedInTheSameWalkOrWaitForTheNext)
{
    TestObject a("a"), b("b"), c("c"), d("d"), e("e"), f("f");
    a.Enable();
    b.Enable();
    f.Enable();
    HookLog().clear();
    // Runs in the disable walk. b joins the end of the list being walked, and e is queued behind c
    // for the enable walk still to come.
    a.mOnDisable = [&] {
        b.Disable(); // same walk
        e.Enable();  // reached by the enable walk
    };
    // Runs in the enable walk, where d lands behind e, hence the order c, e, d. The disable walk
    // is already over, so the request for f stays queued until the next maintenance.
    c.mOnEnable = [&] {
        d.Enable();  // same walk
        f.Disable(); // next maintenance
    };
    CGameObject::LockEnableDisable(true);
    a.Disable();
    c.Enable();
    CGameObject::LockEnableDisable(false);

    CGameObject::MaintainDefferedLists();
    EXPECT_EQ((Strings{"a:disable", "b:disable", "c:enable", "e:enable", "d:enable"}), HookLog());
    EXPECT_TRUE(f.IsEnabled());
    EXPECT_EQ(1u, CGameObject::GetToBeDisabledList()->GetCount());
    CGameObject::MaintainDefferedLists();
    EXPECT_FALSE(f.IsEnabled());
}

TEST_F(GameObjectTest, HookThatCancelsALaterQueuedRequestDuringMaintenanceIsSafe)
{
    TestObject a("a"), b("b"), c("c");
    // The entry taken out is the very next one of the walk in progress, so the walk must not hold
    // on to it while the hook of b runs.
    b.mOnEnable = [&] { c.Disable(); }; // c is still queued behind b: its enable is cancelled
    CGameObject::LockEnableDisable(true);
    a.Enable();
    b.Enable();
    c.Enable();
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ((Strings{"a:enable", "b:enable"}), HookLog());
    EXPECT_FALSE(c.IsEnabled());
    EXPECT_EQ(0u, c.GetFlags() & CGameObject::kFlagQueuedEnable);
}

TEST_F(GameObjectTest, LevelLoadLinksAndInitialisesPlacedObjectsAndDestroysTheFailures)
{
    TestObject* a = MakePlaced("a");
    TestObject* b = MakePlaced("b");
    TestObject* c = MakePlaced("c");
    TestObject* d = MakePlaced("d");
    ASSERT_TRUE(a && b && c && d);
    // A result other than zero means failure. b fails to link and is deleted without init or
    // DeInit; c fails in init and gets DeInit before it is deleted.
    b->muLinkResult = 3;
    c->muInitResult = 5;
    CountingListener bListener, cListener;
    b->AddListener(&bListener);
    c->AddListener(&cListener);
    a->SetStartEnabled();
    d->SetStartEnabled();
    EXPECT_EQ((Strings{"a", "b", "c", "d"}), Names(CGameObject::GetPlacedList()));
    EXPECT_EQ(CGameObject::kFlagPlaced, a->GetFlags() & CGameObject::kFlagPlaced);

    // With the lock held, the enables of a and d are queued during init and run only when every
    // object has been initialised, so they come last in the log.
    CGameObject::LockEnableDisable(true);
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    EXPECT_FALSE(CGameObject::sbInitObjectsFromStream);
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();

    // All objects are linked before the first is initialised, so an init may count on the links of
    // the others. The listener of b is told although b never had a DeInit.
    EXPECT_EQ((Strings{"a:link", "b:link", "b:destroyed", "c:link", "d:link", "a:init(stream)", "c:init(stream)",
                       "c:DeInit", "c:destroyed", "d:init(stream)", "a:enable", "d:enable"}),
              HookLog());
    EXPECT_EQ(1, bListener.miTold);
    EXPECT_EQ(1, cListener.miTold);
    EXPECT_EQ((Strings{"a", "d"}), Names(CGameObject::GetPlacedList()));
}

// A placed object that drops itself on purpose, at link or at init, goes as
// a failure does but without the loader's error line.
TEST_F(GameObjectTest, ADiscardAtLinkOrInitDestroysWithoutAnErrorLine)
{
    TestObject* a = MakePlaced("a");
    TestObject* b = MakePlaced("b");
    ASSERT_TRUE(a && b);
    a->muLinkResult = TestObject::kInitDiscard;
    b->muInitResult = TestObject::kInitDiscard;
    // Capture starts before the two passes, so it would catch a line from the link as well as from
    // the init.
    QorvTest::LogCapture log;
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    EXPECT_TRUE(Names(CGameObject::GetPlacedList()).empty());
    EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
}

TEST_F(GameObjectTest, FailedPostStuffDeletesTheObjectAndLeavesThePlacedListAlone)
{
    auto* object = new TestObject("p");
    object->muPostStuffResult = 7;
    // On failure the call deletes the object itself, so the pointer must not be used afterwards.
    // The log shows no DeInit, because the object was never initialised.
    EXPECT_FALSE(CGameObject::StaticPostStuffOf<TestObject>(object));
    EXPECT_EQ((Strings{"p:destroyed"}), HookLog());
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
}

TEST_F(GameObjectTest, ObjectMarkedForDeathTwiceIsToldOncePurgedOnceAndMarkingIsIgnoredUnderTheDestructLock)
{
    auto* object = new TestObject("x");
    CountingListener listener;
    object->AddListener(&listener);
    // Under this lock both ways of marking are ignored, not postponed: after the unlock the object
    // has to be marked again.
    CGameObject::LockDestructList(true);
    CGameObject::MarkObjectForDeath(object);
    object->Despawn();
    EXPECT_FALSE(object->IsDead());
    CGameObject::LockDestructList(false);

    CGameObject::MarkObjectForDeath(object);
    object->Despawn();
    EXPECT_TRUE(object->IsDead());
    // The listener hears of the end when the object is marked, before the purge deletes it. The
    // second mark adds neither a notice nor a list entry.
    EXPECT_EQ(1, listener.miTold);
    EXPECT_EQ(1u, CGameObject::GetDeadList()->GetCount());
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ((Strings{"x:DeInit", "x:destroyed"}), HookLog());
    EXPECT_TRUE(CGameObject::GetDeadList()->IsEmpty());
}

TEST_F(GameObjectTest, DestroyObjectIsDeferredWhileLockedAndImmediateOtherwise)
{
    auto* managed = new TestObject("m");
    auto* runTime = new TestObject("r");
    CGameObject::ManageObject(managed);
    CGameObject::LockEnableDisable(true);
    // Under the enable lock the object is only put down for destruction. Asking twice must still
    // give one DeInit and one deletion when maintenance runs.
    CGameObject::DestroyObject(managed);
    CGameObject::DestroyObject(managed);
    EXPECT_TRUE(HookLog().empty());
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ((Strings{"m:DeInit", "m:destroyed"}), HookLog());
    EXPECT_TRUE(CGameObject::GetManagedList()->IsEmpty());

    HookLog().clear();
    // Neither placed nor managed, and no lock is held, so the object is gone when the call
    // returns.
    CGameObject::DestroyObject(runTime);
    EXPECT_EQ((Strings{"r:DeInit", "r:destroyed"}), HookLog());
}

// A member object (a camera's locator, reachable by name) lives inside its
// owner: neither kind of destruction may delete it on its own.
TEST_F(GameObjectTest, AMemberOfAnotherObjectIsNeverDestroyedOnItsOwn)
{
    TestObject member("member");
    // The object lives on the stack here, so deleting it would be an error. Each of the two
    // attempts is refused with a warning, and the maintenance shows that nothing was queued
    // either.
    member.SetMember();
    QorvTest::LogCapture log;
    CGameObject::MarkObjectForDeath(&member);
    CGameObject::DestroyObject(&member);
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(HookLog().empty());
    EXPECT_FALSE(member.IsDead());
    EXPECT_EQ(log.Texts(Qorv::Log::kWarning).size(), 2u);
}

TEST_F(GameObjectTest, DeadObjectsLeaveThePlacedAndManagedListsBeforeTheyAreDeleted)
{
    TestObject* placed = MakePlaced("p");
    TestObject* keep = MakePlaced("k");
    auto* managed = new TestObject("m");
    CGameObject::ManageObject(managed);
    // A DeInit hook that marks another object queues it for the same purge.
    auto* late = new TestObject("late");
    CGameObject::ManageObject(late);
    // Marks an object while the purge is already running.
    placed->mOnDeInit = [&] { CGameObject::MarkObjectForDeath(late); };
    CGameObject::MarkObjectForDeath(placed);
    CGameObject::MarkObjectForDeath(managed);
    CGameObject::PurgeDeadObjects();

    // The purge works in rounds: DeInit for the whole batch, then the deletions, then the same for
    // what was marked meanwhile. While one object of a batch runs its DeInit, the others still
    // exist.
    EXPECT_EQ((Strings{"p:DeInit", "m:DeInit", "p:destroyed", "m:destroyed", "late:DeInit", "late:destroyed"}),
              HookLog());
    EXPECT_EQ((Strings{"k"}), Names(CGameObject::GetPlacedList()));
    EXPECT_TRUE(CGameObject::GetManagedList()->IsEmpty());
    EXPECT_FALSE(keep->IsDead());
}

TEST_F(GameObjectTest, AnObjectIsNeverDestroyedTwice)
{
    // Placed and then managed: still destroyed once by the flush.
    TestObject* placed = MakePlaced("p");
    // Reports success but adds no entry, because the object is already on the placed list. A
    // second entry would have it destroyed twice.
    EXPECT_TRUE(CGameObject::ManageObject(placed));
    EXPECT_TRUE(CGameObject::GetManagedList()->IsEmpty());
    // Managed twice: listed once.
    auto* twice = new TestObject("twice");
    CGameObject::ManageObject(twice);
    CGameObject::ManageObject(twice);
    EXPECT_EQ(1u, CGameObject::GetManagedList()->GetCount());
    // Marked for death and then destroyed directly: left to the purge.
    auto* marked = new TestObject("marked");
    CGameObject::MarkObjectForDeath(marked);
    CGameObject::DestroyObject(marked);
    // Destroyed from another object's DeInit while everything is purged.
    auto* victim = new TestObject("victim");
    CGameObject::ManageObject(victim);
    // The victim is on the managed list being flushed, so it is reached both by this call and by
    // the flush.
    twice->mOnDeInit = [&] { CGameObject::DestroyObject(victim); };

    CGameObject::LockDestructList(true);
    // Clears the placed and the dead objects along with the managed ones, which is why "p" and
    // "marked" are also expected in the log.
    CGameObject::PurgeAllManagedObjects();
    CGameObject::LockDestructList(false);
    for (const char* name : {"p", "twice", "marked", "victim"})
        EXPECT_EQ(1, std::count(HookLog().begin(), HookLog().end(), std::string(name) + ":destroyed")) << name;
}

TEST_F(GameObjectTest, DestroyingAPlacedObjectAtOnceTakesItOffThePlacedList)
{
    TestObject* a = MakePlaced("a");
    MakePlaced("b");
    // With no lock held this deletes the object inside the call, so its list entry has to be gone
    // by then as well.
    CGameObject::DestroyObject(a);
    EXPECT_EQ((Strings{"b"}), Names(CGameObject::GetPlacedList()));
}

TEST_F(GameObjectTest, UnManageObjectFromADeInitHookDuringTheFlushChangesNothing)
{
    auto* a = new TestObject("a");
    auto* b = new TestObject("b");
    CGameObject::ManageObject(a);
    CGameObject::ManageObject(b);
    // When this hook runs, b already belongs to the batch being flushed. Taking it off the managed
    // list no longer saves it: it still gets its DeInit and is deleted.
    a->mOnDeInit = [&] { CGameObject::UnManageObject(b); };
    CGameObject::LockDestructList(true);
    CGameObject::PurgeAllManagedObjects();
    CGameObject::LockDestructList(false);
    EXPECT_EQ((Strings{"a:DeInit", "b:DeInit", "a:destroyed", "b:destroyed"}), HookLog());
}

TEST_F(GameObjectTest, FlushDropsQueuedRequestsOfSurvivorsWithoutLeavingStaleMarks)
{
    TestObject survivor("s");
    CGameObject::LockEnableDisable(true);
    survivor.Enable();
    CGameObject::LockEnableDisable(false);
    CGameObject::LockDestructList(true);
    // The survivor is on the stack and on no list that owns objects, so the flush leaves it alive
    // and only drops its queue entry.
    CGameObject::PurgeAllManagedObjects();
    CGameObject::LockDestructList(false);
    EXPECT_EQ(0u, survivor.GetFlags() & CGameObject::kFlagQueuedEnable);

    // A queued mark left behind without an entry would make the object look as if it were waiting
    // already. The second request shows that it is queued and carried out again.
    CGameObject::LockEnableDisable(true);
    survivor.Enable();
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
    EXPECT_TRUE(survivor.IsEnabled());
}

TEST_F(GameObjectTest, ExhaustedNodePoolFailsPostStuffAndQueuesNothing)
{
    std::vector<std::unique_ptr<TestObject>> fillers;
    CGameObject::ObjectList filler(const_cast<CGameObject::NodePool*>(CGameObject::GetNodePool()));
    TestObject dummy("dummy");
    // Takes every free node of the pool that the object lists share, until PushBack fails. The
    // same object may be listed many times here.
    while (filler.PushBack(&dummy))
    {}
    testing::internal::CaptureStderr();
    auto* placed = new TestObject("late");
    // The failure deletes the object, as a failed post-stuff does. Its name is then looked for in
    // the captured error text.
    EXPECT_FALSE(CGameObject::StaticPostStuffOf<TestObject>(placed));
    TestObject runTime("r");
    CGameObject::LockEnableDisable(true);
    runTime.Enable();
    CGameObject::MarkObjectForDeath(&runTime);
    CGameObject::LockEnableDisable(false);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NE(std::string::npos, log.find("late is not added to the placed list"));
    // With no node left the object cannot be listed, so the marks must stay off too. A mark
    // without an entry would claim a request that no walk ever reaches.
    EXPECT_EQ(0u, runTime.GetFlags() & (CGameObject::kFlagQueuedEnable | CGameObject::kFlagDead));
    // Gives the nodes back to the pool, which other lists still need.
    filler.Clear();
}

TEST_F(GameObjectTest, HandleOfADestroyedObjectResolvesToNull)
{
    auto* object = new TestObject("h");
    const uint32_t handle = object->GetHandle();
    ASSERT_NE(0u, handle);
    // A handle is a way to keep a reference that can outlive its object: it resolves while the
    // object lives and gives null afterwards. Zero refers to no object.
    EXPECT_EQ(object, CGameObject::FromHandle(handle));
    CGameObject::DestroyObject(object);
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
    auto* next = new TestObject("n"); // may reuse the address, never the handle
    EXPECT_NE(handle, next->GetHandle());
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
    EXPECT_EQ(nullptr, CGameObject::FromHandle(0));
    CGameObject::DestroyObject(next);
}

TEST_F(GameObjectTest, ListenerRemovingAnotherDuringTheNoticeIsSafeAndEachIsToldOnce)
{
    auto* object = new TestObject("o");
    CountingListener first, second;
    // The second listener is taken off before its turn, so it must not be told at all. The
    // repeated DeInit shows that the first is not told again.
    first.mpRemoveOther = &second;
    object->AddListener(&first);
    object->AddListener(&second);
    object->DeInit();
    object->DeInit();
    EXPECT_EQ(1, first.miTold);
    EXPECT_EQ(0, second.miTold);
    delete object;
}

TEST_F(GameObjectTest, GameObjectTriggersActOnGameObjectsOnly)
{
    TestObject object;
    // Enables without Init, since the automatic condition is already held by a new object.
    object.UserEnable();
    ASSERT_TRUE(object.IsEnabled());
    CTriggerDesc* disable = CTriggerDesc::GetTrigger("UserDisable");
    ASSERT_NE(nullptr, disable);
    EXPECT_TRUE(disable->FireOn(&object));
    EXPECT_FALSE(object.IsEnabled());
    EXPECT_TRUE(CTriggerDesc::GetTrigger("UserEnable")->FireOn(&object));
    EXPECT_TRUE(object.IsEnabled());
    // Trigger names are matched with their exact case, and an unknown name gives null.
    EXPECT_EQ(nullptr, CTriggerDesc::GetTrigger("userenable"));
    EXPECT_EQ(nullptr, CTriggerDesc::GetTrigger("NoSuchTrigger"));

    auto* doomed = new TestObject("d");
    // The trigger only marks the object, so it can still be read on the next line. The purge then
    // deletes it.
    EXPECT_TRUE(CTriggerDesc::GetTrigger("Despawn")->FireOn(doomed));
    EXPECT_TRUE(doomed->IsDead());
    CGameObject::PurgeDeadObjects();
}

} // namespace
