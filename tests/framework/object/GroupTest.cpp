/*
 * Checks how an object group counts its members and how it tells the outside world about changes.
 * The fixture creates one named group and two managed members, then hooks both a native callback
 * and a Lua function to the group's last-object-removed event, so a test can compare what the two
 * paths saw. Native notices collect in mEvents, script calls in Lua globals that are read back
 * through small helpers. Lua has to be running before the script callback is registered and is
 * shut down only after the objects are gone.
 */
#include "framework/event/EventRegistry.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObGroupListener.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using QorvTest::TestObject;

void countGroupEvent(Qorv::Event& event, void* data)
{
    // The data pointer is the vector given at registration, so the callback needs no global state.
    auto* log = static_cast<std::vector<void*>*>(data);
    log->push_back(event.mpSender);
}

// Writes "+name" for an added and "-name" for a removed object into one log, so a single
// comparison checks both the kind and the order of the notices.
class RecordingGroupListener : public CObGroupListener
{
public:
    void OnGameObjectAdded(CGameObject* object) override { mLog.push_back("+" + Name(object)); }
    void OnGameObjectRemoved(CGameObject* object) override { mLog.push_back("-" + Name(object)); }
    static std::string Name(CGameObject* object) { return object->GetDebugName(); }
    std::vector<std::string> mLog;
};

class GroupTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        // The script keeps its results in the globals calls and last, because ScriptCalls and
        // ScriptLast can read globals back after the event has run.
        const char* script = "calls = 0 function OnEmpty(g) calls = calls + 1 last = g end";
        ASSERT_EQ(Lua::LoadBuffer(script, int(std::strlen(script))), 0);
        mpGroup = CObGroup::CreateObjectGroup("squad");
        ASSERT_NE(mpGroup, nullptr);
        // The id is made from this group, and the same id serves the native and the script
        // registration, so one announcement has to reach both.
        const uint64_t id = mpGroup->MakeEventID(CObGroup::sLastObjectRemovedEvent);
        // The address of mEvents is the callback's data and also the receiver key with which
        // TearDown unregisters it.
        Qorv::RegisterForEvent(id, &countGroupEvent, &mEvents);
        Qorv::RegisterScriptCallback(id, "OnEmpty");
        mpA = Managed("a");
        mpB = Managed("b");
    }
    // Unregistering comes first so that the purge in the base TearDown adds nothing to mEvents.
    // Lua goes last because destroying a group's last member calls the script function, and that
    // purge destroys members.
    void TearDown() override
    {
        Qorv::UnregisterAllEventsForReceiver(&mEvents);
        ObjectModelTest::TearDown();
        Lua::Shutdown();
    }
    // Initialises the object and hands it to the framework. From then on a test ends its life with
    // DestroyObject or leaves it to the purge in TearDown, and never deletes it directly.
    static TestObject* Managed(const char* name)
    {
        auto* object = new TestObject(name);
        object->Init();
        CGameObject::ManageObject(object);
        return object;
    }
    // The pop balances the push of lua_getglobal. Without it each call would leave one more value
    // on the Lua stack.
    static int ScriptCalls()
    {
        lua_getglobal(Lua::GetLuaState(), "calls");
        const int calls = int(lua_tonumber(Lua::GetLuaState(), -1));
        lua_pop(Lua::GetLuaState(), 1);
        return calls;
    }
    // Gives null as long as OnEmpty has not run, since last is then nil and lua_touserdata answers
    // null for anything that is not userdata.
    static void* ScriptLast()
    {
        lua_getglobal(Lua::GetLuaState(), "last");
        void* value = lua_touserdata(Lua::GetLuaState(), -1);
        lua_pop(Lua::GetLuaState(), 1);
        return value;
    }

    CObGroup* mpGroup = nullptr;
    TestObject* mpA = nullptr;
    TestObject* mpB = nullptr;
    std::vector<void*> mEvents;
};

// Each row empties a group of two in a different way and must cause exactly one announcement, made
// for the second member and not for the first.
TEST_F(GroupTest, EmptyingTheGroupAnnouncesLastObjectRemovedOnce)
{
    struct SCase
    {
        const char* how;
        void (*empty)(CObGroup* group, TestObject* a, TestObject* b);
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in SCase.
    const SCase cases[] = {
        {"RemoveObject",
         [](CObGroup* g, TestObject* a, TestObject* b) {
             g->RemoveObject(a);
             g->RemoveObject(b);
         }},
        {"RemoveAll", [](CObGroup* g, TestObject*, TestObject*) { g->RemoveAll(); }},
        {"destruction",
         [](CObGroup*, TestObject* a, TestObject* b) {
             CGameObject::DestroyObject(a);
             CGameObject::DestroyObject(b);
         }},
    };
    // Grows from row to row because the Lua counter is not reset, while mEvents is cleared for
    // each row: after the second row the script count is 2 but mEvents holds one entry.
    int expectedCalls = 0;
    for (const SCase& c : cases)
    {
        mEvents.clear();
        // The destruction row sets both pointers to null, so a row placed after it gets new
        // members here.
        if (!mpA)
        {
            mpA = Managed("a");
            mpB = Managed("b");
        }
        ASSERT_TRUE(mpGroup->AddObject(mpA));
        ASSERT_TRUE(mpGroup->AddObject(mpB));
        c.empty(mpGroup, mpA, mpB);
        ++expectedCalls;
        EXPECT_EQ(mpGroup->GetNumInGroup(), 0) << c.how;
        // The cast selects the CGameObject address before the conversion to void*, since a base
        // class can sit at another address than the whole object.
        EXPECT_EQ(mEvents, std::vector<void*>{static_cast<CGameObject*>(mpGroup)}) << c.how;
        EXPECT_EQ(ScriptCalls(), expectedCalls) << c.how;
        // The script receives the group's handle stored in a userdata pointer, not the address of
        // the group.
        EXPECT_EQ(ScriptLast(), reinterpret_cast<void*>(uintptr_t(mpGroup->GetHandle()))) << c.how;
        if (std::string(c.how) == "destruction")
            mpA = mpB = nullptr;
    }
}

// The second removal of mpA meets a non-member and the third call passes a null node. Both are
// ignored, and since mpB stays in, the group never becomes empty.
TEST_F(GroupTest, RemovingANonLastMemberOrANonMemberAnnouncesNothing)
{
    mpGroup->AddObject(mpA);
    mpGroup->AddObject(mpB);
    mpGroup->RemoveObject(mpA);
    mpGroup->RemoveObject(mpA);
    // The cast picks the overload that takes a list node. A bare nullptr could match the object
    // overload as well.
    mpGroup->RemoveObject(static_cast<CGroup::MemberList::Node*>(nullptr));
    EXPECT_TRUE(mEvents.empty());
    EXPECT_EQ(ScriptCalls(), 0);
    EXPECT_EQ(mpGroup->GetNumInGroup(), 1);
}

// Adding the same object twice makes two nodes, so the count is 2. AddGroup then skips mpA and
// adds only mpB, giving 3. RemoveGroup takes out one node for each member of the other group,
// which leaves one node of mpA.
TEST_F(GroupTest, MembersCountByNodeAndAddGroupSkipsPresentMembers)
{
    mpGroup->AddObject(mpA);
    mpGroup->AddObject(mpA);
    EXPECT_EQ(mpGroup->GetNumInGroup(), 2);

    CGroup other;
    other.AddObject(mpA);
    other.AddObject(mpB);
    mpGroup->AddGroup(&other);
    EXPECT_EQ(mpGroup->GetNumInGroup(), 3);
    mpGroup->RemoveGroup(&other);
    EXPECT_EQ(mpGroup->GetNumInGroup(), 1);
    EXPECT_TRUE(mpGroup->IsObjectInGroup(mpA));
    EXPECT_FALSE(mpGroup->IsObjectInGroup(mpB));
}

// Destroying mpA must clear both of its nodes, not just the first one found. The remaining mpB
// keeps the group from being announced as empty.
TEST_F(GroupTest, DestroyingAMemberAddedTwiceLeavesNoStaleMember)
{
    mpGroup->AddObject(mpA);
    mpGroup->AddObject(mpA);
    mpGroup->AddObject(mpB);
    CGameObject::DestroyObject(mpA);
    EXPECT_EQ(mpGroup->GetNumInGroup(), 1);
    EXPECT_TRUE(mpGroup->IsObjectInGroup(mpB));
    EXPECT_TRUE(mEvents.empty());
}

TEST_F(GroupTest, DestroyedGroupLeavesItsMembersListeners)
{
    auto* group = new CGroup();
    group->AddObject(mpA);
    group->AddObject(mpA);
    // Taken after both additions. Each addition registers the group with the member once more, so
    // deleting the group has to lower the count by 2.
    const uint32_t listeners = mpA->GetListenerCount();
    delete group;
    EXPECT_EQ(mpA->GetListenerCount(), listeners - 2);
    CGameObject::DestroyObject(mpA); // must not reach the deleted group
    mpA = nullptr;
}

TEST_F(GroupTest, TriggerReachesEveryMemberAndGroupListenersHearChanges)
{
    RecordingGroupListener listener;
    mpGroup->AddObjectGroupListener(&listener);
    // The members start enabled so that the disabling trigger has a visible effect.
    mpA->Enable();
    mpB->Enable();
    mpGroup->AddObject(mpA);
    mpGroup->AddObject(mpB);
    mpGroup->Trigger(CGameObject::sUserDisableTrigger);
    EXPECT_FALSE(mpA->IsEnabled());
    EXPECT_FALSE(mpB->IsEnabled());
    mpGroup->AutoEnableObjects();
    mpGroup->RemoveAll();
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"+a", "+b", "-a", "-b"}));
    // The listener lives on the stack while the group outlives the test body, so it has to be
    // detached before the function returns.
    mpGroup->RemoveObjectGroupListener(&listener);
}

TEST_F(GroupTest, ScriptsFindTheGroupByName)
{
    EXPECT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName("squad"), mpGroup);
    // Only tested for null, because the CGroup part may have a different address than mpGroup. The
    // CObGroup answer can be compared directly.
    EXPECT_NE(mpGroup->GetAs(&CGroup::s_ClassInfo), nullptr);
    EXPECT_EQ(mpGroup->GetAs(&CObGroup::s_ClassInfo), mpGroup);
}

} // namespace
