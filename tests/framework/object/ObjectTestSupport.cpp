/*
 * Shared support for the object tests: a fixture that prepares and checks the global object lists,
 * a test object that logs its lifecycle hooks, and helpers for properties and lists. Hooks append
 * "name:hook" entries to one common log, so tests can compare the order of calls across several
 * objects. The fixture clears that log and restores the random generators around each test.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/containers/LinkedList.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameRandom.h"

namespace QorvTest {

// Walks the registrants and returns the list of the first whose name matches exactly, or null if
// there is none.
Qorv::PropertyList* RegisteredPropertyList(const char* className)
{
    for (auto* r = Qorv::PropertyListRegistrar::GetRegistrationList(); r; r = r->GetNextRegistrant())
        if (std::string(r->GetName()) == className)
            return r->GetList();
    return nullptr;
}

void SetPropertyTexts(const char* className, void* object, const std::map<std::string, std::string>& values)
{
    Qorv::PropertyList* list = RegisteredPropertyList(className);
    // A failing ASSERT leaves only this function, so the calling test carries on. An unknown
    // property is reported and the remaining ones are still set.
    ASSERT_NE(nullptr, list) << className;
    for (const auto& [name, text] : values)
    {
        Qorv::Property* property = list->FindProperty(name.c_str());
        EXPECT_NE(nullptr, property) << className << " has no \"" << name << "\"";
        if (property)
        {
            EXPECT_TRUE(property->FromString(object, text.c_str())) << name << " = " << text;
        }
    }
}

// The function-local static is built on first use, so the log exists whenever an object needs it.
std::vector<std::string>& HookLog()
{
    static std::vector<std::string> sLog;
    return sLog;
}

// Logs first, then sets the flag, then runs the callback, so the callback already finds both in
// place. mName is still valid here because members are destroyed after the body.
TestObject::~TestObject()
{
    _log("destroyed");
    if (mpDestroyed)
        *mpDestroyed = true;
    if (mOnDestroy)
        mOnDestroy();
}

// The callback runs before the base DeInit, so it sees the object before the base has taken it
// down.
void TestObject::DeInit()
{
    _log("DeInit");
    if (mOnDeInit)
        mOnDeInit();
    CGameObject::DeInit();
}

void TestObject::_onEnable()
{
    _log("enable");
    if (mOnEnable)
        mOnEnable();
}

void TestObject::_onDisable()
{
    _log("disable");
    if (mOnDisable)
        mOnDisable();
}

uint32_t TestObject::_onPostStuff()
{
    return muPostStuffResult;
}

uint32_t TestObject::_onInit()
{
    // The entry shows whether the object was initialised while the stream flag was set.
    _log(sbInitObjectsFromStream ? "init(stream)" : "init");
    return muInitResult;
}

uint32_t TestObject::_onLink()
{
    _log("link");
    return muLinkResult;
}

void TestObject::_log(const char* hook) const
{
    HookLog().push_back(mName + ":" + hook);
}

TestObject* MakePlaced(const char* name)
{
    auto* object = new TestObject(name);
    return CGameObject::StaticPostStuffOf<TestObject>(object) ? object : nullptr;
}

// Keeps the list order from head to tail, so a test can check order as well as content.
std::vector<std::string> Names(const CGameObject::ObjectList* list)
{
    std::vector<std::string> names;
    for (auto* node = list->GetHead(); node; node = CGameObject::ObjectList::GetNext(node))
        names.push_back(node->data->GetDebugName());
    return names;
}

void ObjectModelTest::SetUp()
{
    // The list allocator has to be set before the global lists are initialised and used.
    Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
    CGameObject::InitGlobalLists();
    if (!CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager = new CObjectRegistry();
    HookLog().clear();
    // Saved here and restored in TearDown, so random numbers drawn in one test do not shift those
    // of the next.
    mSavedLclRandom = gLclRandom;
    mSavedNetRandom = gNetRandom;
}

void ObjectModelTest::TearDown()
{
    // Lifts a lock that a test may have left on, so it does not carry over into the purge or the
    // next test.
    CGameObject::LockEnableDisable(false);
    // The destruct list is locked only for the purge. Once it is unlocked, all three lists must be
    // empty, or the test has left an object behind.
    CGameObject::LockDestructList(true);
    CGameObject::PurgeAllManagedObjects();
    CGameObject::LockDestructList(false);
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
    EXPECT_TRUE(CGameObject::GetManagedList()->IsEmpty());
    EXPECT_TRUE(CGameObject::GetDeadList()->IsEmpty());
    // Cleared after the purge, because the objects destroyed there still write to the log.
    HookLog().clear();
    gLclRandom = mSavedLclRandom;
    gNetRandom = mSavedNetRandom;
}

} // namespace QorvTest
