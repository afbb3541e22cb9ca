/*
 * Exercises the event registry, which keeps native handlers and script callback names under 64-bit
 * ids, and the ids that game objects build for their events. The tests register SReceiver objects
 * as the data pointer of one shared handler. Each call appends the receiver's name to the
 * fixture's log, so the vector that Send returns is the exact call order. The registry outlives a
 * single test, so the fixture empties it and switches sending on both before and after each one.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "framework/event/CGameEvent.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Event definitions follow their class info in the same file, as classes do.
CRuntimeTypeInfo sSenderInfo("EventTestSender");
EventDefinition sPing("Ping", sSenderInfo);
EventDefinition sPong("Pong", sSenderInfo);
CRuntimeTypeInfo sOtherInfo("EventTestOther");
// Shares its event name with sPing but belongs to another class, so the two must still get
// different numbers.
EventDefinition sOtherPing("Ping", sOtherInfo);

// The ids share their low half, 7, and differ in the high half, 5 against 6, so a lookup that
// compared only the low 32 bits would mix them up.
constexpr uint64_t kId = 0x0000000500000007ull;
constexpr uint64_t kOtherId = 0x0000000600000007ull;

// A receiver that logs its calls and may act on the registry from inside them.
struct SReceiver
{
    const char* mpName;
    std::vector<std::string>* mpLog;
    // Optional; it runs after the name is logged, so a receiver that removes itself still appears
    // in the log.
    std::function<void()> mAction;

    // Static so that it converts to a plain function pointer. The data must be the address of an
    // SReceiver that is alive for as long as it is registered.
    static void Handle(Qorv::Event&, void* data)
    {
        auto* self = static_cast<SReceiver*>(data);
        self->mpLog->push_back(self->mpName);
        // Calling an empty std::function throws, and Make leaves the action empty.
        if (self->mAction)
            self->mAction();
    }
};

class EventRegistryTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        QorvTest::ObjectModelTest::SetUp();
        Qorv::FlushEvents();
        Qorv::EnableEventSending();
    }
    // The receivers are locals of the test body and are gone by now, so their entries must not
    // outlive this call. Sending is switched on again because a test may have left it off.
    void TearDown() override
    {
        Qorv::FlushEvents();
        Qorv::EnableEventSending();
        QorvTest::ObjectModelTest::TearDown();
    }

    // Clears the log first and returns a copy, so each result holds the calls of this one send.
    std::vector<std::string> Send(uint64_t id, const char** callback = nullptr)
    {
        mLog.clear();
        Qorv::Event event;
        Qorv::SendEvent(id, event, callback);
        return mLog;
    }
    SReceiver Make(const char* name) { return SReceiver{name, &mLog, nullptr}; }
    // Stores the receiver's address, so the object must stay in place while it is registered.
    static bool Register(uint64_t id, SReceiver& r) { return Qorv::RegisterForEvent(id, &SReceiver::Handle, &r); }

    std::vector<std::string> mLog;
};

using Strings = std::vector<std::string>;

TEST_F(EventRegistryTest, ReceiversRunNewestFirstAndTheSameTripleTwiceRunsTwice)
{
    SReceiver a = Make("a"), b = Make("b");
    ASSERT_TRUE(Register(kId, a));
    ASSERT_TRUE(Register(kId, b));
    ASSERT_TRUE(Register(kId, a));
    EXPECT_EQ((Strings{"a", "b", "a"}), Send(kId));
    // One call removes one registration, the newest match. From a, b, a that leaves b, a; taking
    // the oldest would have left a, b.
    Qorv::UnregisterForEvent(kId, &SReceiver::Handle, &a);
    EXPECT_EQ((Strings{"b", "a"}), Send(kId));
    Qorv::UnregisterForEvent(kId, &SReceiver::Handle, &mLog); // never registered
    EXPECT_EQ(2u, Qorv::GetReceiverCount(kId));

    // Starts non-null to show that a send without any entry still writes null.
    const char* callback = "stale";
    EXPECT_TRUE(Send(kOtherId, &callback).empty());
    EXPECT_EQ(nullptr, callback);
}

TEST_F(EventRegistryTest, UnregisteringAReceiverLeavesOtherSubscribersOfItsEvents)
{
    SReceiver a = Make("a"), b = Make("b");
    Register(kId, a);
    Register(kOtherId, a);
    Register(kId, b);
    Register(kOtherId, b);
    // Matches on the data pointer alone, so it clears a from both ids while b stays on each.
    Qorv::UnregisterAllEventsForReceiver(&a);
    EXPECT_EQ((Strings{"b"}), Send(kId));
    EXPECT_EQ((Strings{"b"}), Send(kOtherId));
    Qorv::UnregisterAllReceiversForEvent(kId);
    EXPECT_TRUE(Send(kId).empty());
    EXPECT_EQ((Strings{"b"}), Send(kOtherId));
}

TEST_F(EventRegistryTest, ScriptCallbackIsReplacedReportedAndRemovedWithTheLastReason)
{
    SReceiver a = Make("a");
    Register(kId, a);
    char name[] = "OnFirst";
    ASSERT_TRUE(Qorv::RegisterScriptCallback(kId, name));
    name[2] = 'X'; // the registry keeps its own copy
    // An id holds a single script name: the second registration takes the place of the first.
    ASSERT_TRUE(Qorv::RegisterScriptCallback(kId, "OnSecond"));
    const char* callback = nullptr;
    EXPECT_EQ((Strings{"a"}), Send(kId, &callback));
    EXPECT_STREQ("OnSecond", callback);

    Qorv::UnRegisterScriptCallback(kId);
    EXPECT_EQ((Strings{"a"}), Send(kId, &callback)); // native receivers keep the entry
    EXPECT_EQ(nullptr, callback);

    // No native receiver is registered here, so the script name alone has to make the id known.
    ASSERT_TRUE(Qorv::RegisterScriptCallback(kOtherId, "OnlyScript"));
    Send(kOtherId, &callback);
    EXPECT_STREQ("OnlyScript", callback);
    Qorv::UnRegisterScriptCallback(kOtherId);
    // The pointer still holds the name from the send before, so the null that follows was written
    // by this send.
    Send(kOtherId, &callback);
    EXPECT_EQ(nullptr, callback);
}

TEST_F(EventRegistryTest, DisabledSendingReportsNoCallbackAndCallsNothing)
{
    SReceiver a = Make("a");
    Register(kId, a);
    Qorv::RegisterScriptCallback(kId, "OnPing");
    Qorv::DisableEventSending();
    const char* callback = "stale";
    EXPECT_TRUE(Send(kId, &callback).empty());
    EXPECT_EQ(nullptr, callback);
    // The registrations stay in place while sending is off: nothing is registered again before the
    // next send succeeds.
    Qorv::EnableEventSending();
    EXPECT_EQ((Strings{"a"}), Send(kId, &callback));
    EXPECT_STREQ("OnPing", callback);
}

TEST_F(EventRegistryTest, SendSurvivesHandlersThatRemoveOtherReceiversOrThemselves)
{
    SReceiver a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d"), late = Make("late");
    Register(kId, a);
    Register(kId, b);
    Register(kId, c);
    Register(kId, d);
    // Newest first: d runs first and removes c (next in the walk) and itself, and adds a receiver.
    d.mAction = [&] {
        // c is the entry the walk would visit next, so a send that fetched its successor before
        // calling d would step onto a removed entry.
        Qorv::UnregisterAllEventsForReceiver(&c);
        Qorv::UnregisterForEvent(kId, &SReceiver::Handle, &d);
        // A new receiver goes in at the front, behind the walk, so late first runs in the
        // following send.
        Register(kId, late);
    };
    b.mAction = [&] { Qorv::UnregisterForEvent(kId, &SReceiver::Handle, &a); };
    // The walk starts as d, c, b, a. d takes out c and itself, then b takes out a, which leaves
    // late, b for the next send. There b removes a once more, without effect.
    EXPECT_EQ((Strings{"d", "b"}), Send(kId));
    EXPECT_EQ((Strings{"late", "b"}), Send(kId));
}

TEST_F(EventRegistryTest, HandlerThatRemovesTheWholeEventEndsTheSendAndItsCallback)
{
    SReceiver a = Make("a"), b = Make("b");
    Register(kId, a);
    Register(kId, b);
    Qorv::RegisterScriptCallback(kId, "OnPing");
    b.mAction = [] { Qorv::UnregisterAllReceiversForEvent(kId); };
    const char* callback = "stale";
    EXPECT_EQ((Strings{"b"}), Send(kId, &callback));
    // The name was registered when the send began, but the handler has removed the entry, so none
    // is reported.
    EXPECT_EQ(nullptr, callback);
    EXPECT_EQ(0u, Qorv::GetReceiverCount(kId));
    // The id works again after its removal during a send.
    Register(kId, a);
    EXPECT_EQ((Strings{"a"}), Send(kId));
}

TEST_F(EventRegistryTest, FlushDuringASendDefersTheFreeing)
{
    SReceiver a = Make("a"), b = Make("b");
    Register(kId, a);
    Register(kId, b);
    // The flush comes from inside the walk: a must not run afterwards, and the next send must find
    // nothing.
    b.mAction = [] { Qorv::FlushEvents(); };
    EXPECT_EQ((Strings{"b"}), Send(kId));
    EXPECT_TRUE(Send(kId).empty());
}

TEST_F(EventRegistryTest, EventIdsCarryTheSenderHandleAndAProgramWideEventNumber)
{
    QorvTest::TestObject one("one"), two("two");
    const uint64_t ping = one.GetEventID("EventTestSender", "Ping");
    // The handle is widened before the shift, since shifting a 32-bit value by 32 is undefined. It
    // fills the high half and the event number the low half.
    EXPECT_EQ(static_cast<uint64_t>(one.GetHandle()) << 32 | sPing.GetNumber(), ping);
    EXPECT_EQ(ping, one.MakeEventID(sPing));
    EXPECT_NE(ping, two.GetEventID("EventTestSender", "Ping"));
    EXPECT_NE(ping, one.GetEventID("EventTestSender", "Pong"));
    EXPECT_NE(sPing.GetNumber(), sOtherPing.GetNumber());
    EXPECT_NE(ping, one.GetEventID("EventTestOther", "Ping"));
    // Zero means that the class or the event was not found. Names are case-sensitive, as the
    // lower-case class name shows.
    EXPECT_EQ(0u, one.GetEventID("NoSuchClass", "Ping"));
    EXPECT_EQ(0u, one.GetEventID("EventTestSender", "NoSuchEvent"));
    EXPECT_EQ(0u, one.GetEventID("eventtestsender", "Ping"));
}

TEST_F(EventRegistryTest, GameEventCarriesItsTagSenderAndId)
{
    QorvTest::TestObject sender("s");
    const uint64_t id = sender.MakeEventID(sPing);
    CGameEvent event(&sender, id);
    EXPECT_EQ(CGameEvent::GenericGameEventType(), event.muType);
    EXPECT_NE(0u, event.muType);
    EXPECT_EQ(&sender, event.mpSender);
    EXPECT_EQ(id, event.muEventId);
}

// Treats its data as an int, so it may only ever run with a counter's address.
void countCall(Qorv::Event&, void* data)
{
    ++*static_cast<int*>(data);
}

TEST_F(EventRegistryTest, DeInitDropsTheObjectsRegistrations)
{
    auto* listener = new QorvTest::TestObject("listener");
    int calls = 0;
    Qorv::RegisterForEvent(kId, &countCall, &calls);
    // The listener serves only as a key here. If its entry outlived the object, the send below
    // would increment memory through a dead pointer; a count of exactly 1 comes from the int's
    // entry.
    Qorv::RegisterForEvent(kId, &countCall, listener);
    Qorv::RegisterForEvent(kOtherId, &countCall, listener);
    CGameObject::DestroyObject(listener);
    EXPECT_EQ(1u, Qorv::GetReceiverCount(kId));
    EXPECT_EQ(0u, Qorv::GetReceiverCount(kOtherId));
    Qorv::Event event;
    Qorv::SendEvent(kId, event, nullptr);
    EXPECT_EQ(1, calls);
}

} // namespace
