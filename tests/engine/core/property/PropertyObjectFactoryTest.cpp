/*
 * Tests how PropertyObjectFactory turns an encoded record into an object: find the class by name,
 * create the object, register its id, fill it from the named property lists, then run the class's
 * post-stuff step. The classes and lists under test are static objects that enter themselves in
 * global lists before main. The fixture builds the list table and the id registry for each test
 * and takes them down afterwards. Created widgets are collected in CTestWidget::sCreated, where
 * tests inspect them and TearDown frees them. Later cases cover truncated records, names shared by
 * two registrants, and lists tied to an owner class.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/StreamWriter.h"

using namespace Qorv;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

// A placeable test class following the engine's declaration pattern.
struct CTestWidget
{
    // The defaults differ from the values the tests write, so a field that a record left alone can
    // be told from one it filled.
    int32_t miBase = 11;
    float mfSpeed = 1.0f;
    char macLabel[32] = "default";
    // Set by StaticPostStuff alone, so it shows whether a read got as far as its last step.
    bool mbPostStuffed = false;

    static PropertyList sBaseList;
    static PropertyList sPropertyList;
    // Shared by all the widget classes here, the failing and owned ones included. FreeAll empties
    // it after each test, which is why tests can expect their object at index 0.
    static std::vector<CTestWidget*> sCreated;

    static void* CreateOb()
    {
        // The memory comes from the engine's allocator and the object is built in place, so it has
        // to go back through Memory::Free and not through delete.
        void* block = Memory::Malloc(sizeof(CTestWidget), &Memory::DefaultToken, 16);
        CTestWidget* widget = block ? new (block) CTestWidget() : nullptr;
        sCreated.push_back(widget);
        return widget;
    }
    static bool StaticPostStuff(void* object)
    {
        static_cast<CTestWidget*>(object)->mbPostStuffed = true;
        return true;
    }
    // The name is passed on as a pointer, so callers give string literals. The offset counts from
    // the start of whatever address the list is applied to, which for a part's list is the part
    // and not the whole object.
    static void Add(PropertyList& list, uint32_t type, const char* name, size_t offset)
    {
        Property* property = PropertyFactory::CreateProperty(type, false);
        property->SetName(name);
        property->SetOffset(static_cast<unsigned int>(offset));
        list.AddProperty(property);
    }
    // "Base" is also in the widget's own list, bound to the same field, so two lists in one record
    // can write it and their order can be seen.
    static void InitBaseList() { Add(sBaseList, IntProperty::kTypeId, "Base", offsetof(CTestWidget, miBase)); }
    static void InitPropertyList()
    {
        Add(sPropertyList, FloatProperty::kTypeId, "Speed", offsetof(CTestWidget, mfSpeed));
        Add(sPropertyList, StringProperty::kTypeId, "Label", offsetof(CTestWidget, macLabel));
        Add(sPropertyList, IntProperty::kTypeId, "Base", offsetof(CTestWidget, miBase));
    }
    // Entries whose object FailingPostStuff has already freed are null by now, so no block is
    // freed twice.
    static void FreeAll()
    {
        for (CTestWidget* widget : sCreated)
            Memory::Free(widget);
        sCreated.clear();
    }
};

// Static objects in one source file are constructed in the order they are written, so the lists
// stand above the registrants that take their addresses.
PropertyList CTestWidget::sBaseList;
PropertyList CTestWidget::sPropertyList;
std::vector<CTestWidget*> CTestWidget::sCreated;
PropertyObjectFactory::ClassInfo CTestWidget_ClassInfo("CTestWidget", CTestWidget::CreateOb,
                                                       CTestWidget::StaticPostStuff);
PropertyListRegistrant CTestBase_Registrant("CTestBase", CTestWidget::InitBaseList, &CTestWidget::sBaseList);
PropertyListRegistrant CTestWidget_Registrant("CTestWidget", CTestWidget::InitPropertyList,
                                              &CTestWidget::sPropertyList);

// A list whose name takes all 31 characters a name may have.
const char sLongestListName[] = "CTestListNamedWithAll31Letters_";
PropertyList sLongestList;
// Adds nothing, because the test for this list compares its address and never fills an object from
// it.
void InitLongestList()
{}
PropertyListRegistrant CTestLongest_Registrant(sLongestListName, InitLongestList, &sLongestList);

// A class whose post-stuff step fails and destroys the object.
bool FailingPostStuff(void* object)
{
    // The entry is cleared before the block is freed; otherwise FreeAll would free the same widget
    // again in TearDown.
    for (CTestWidget*& widget : CTestWidget::sCreated)
    {
        if (widget == object)
            widget = nullptr;
    }
    Memory::Free(object);
    return false;
}
PropertyObjectFactory::ClassInfo CTestFailing_ClassInfo("CTestFailing", CTestWidget::CreateOb, FailingPostStuff);
// A class that refuses its object while it is read.
bool RefusingPostStuff(void* object)
{
    // Called from inside the post-stuff step, while the record is still the current one, so the
    // refusal applies to this object.
    PropertyObjectFactory::RefuseCurrentObject();
    return FailingPostStuff(object);
}
PropertyObjectFactory::ClassInfo CTestRefused_ClassInfo("CTestRefused", CTestWidget::CreateOb, RefusingPostStuff);

// A data-only class: nothing is created; properties fill a class-wide record
// that the post-stuff step consumes at once.
struct STableRecord
{
    char macName[32];
};
// Shared by all records of the class. Nothing here clears it, so a name stays until the next
// record writes over it.
STableRecord sTableScratch;
std::vector<std::string> sTablesLoaded;
PropertyList sTableList;
void InitTableList()
{
    Property* property = PropertyFactory::CreateProperty(StringProperty::kTypeId, false);
    property->SetName("Table Name");
    // Bound by address and not by offset, since CreateNothing gives no object an offset could
    // count from.
    property->SetAddress(sTableScratch.macName);
    sTableList.AddProperty(property);
}
void* CreateNothing()
{
    return nullptr;
}
// The parameter goes unused because there is no object; the data is taken from sTableScratch.
bool TablePostStuff(void*)
{
    // An empty name makes this step fail and stores nothing, which lets a test put a failing
    // record between two good ones.
    if (!sTableScratch.macName[0])
        return false;
    sTablesLoaded.push_back(sTableScratch.macName);
    return true;
}
PropertyObjectFactory::ClassInfo CTestTable_ClassInfo("CTestTable", CreateNothing, TablePostStuff);
PropertyListRegistrant CTestTable_Registrant("CTestTable", InitTableList, &sTableList);

// Two registrants of one name: the one constructed last wins.
int32_t siSharedOld = 0;
// Each list writes to an integer of its own, so the one that changes tells which registrant was
// chosen.
int32_t siSharedNew = 0;
PropertyList sSharedOldList;
PropertyList sSharedNewList;
void InitShared(PropertyList& list, int32_t* field)
{
    Property* property = PropertyFactory::CreateProperty(IntProperty::kTypeId, false);
    property->SetName("Value");
    property->SetAddress(field);
    list.AddProperty(property);
}
PropertyListRegistrant CTestSharedOld_Registrant(
    "CTestShared", [] { InitShared(sSharedOldList, &siSharedOld); }, &sSharedOldList);
// Has the same name as the registrant above but is constructed after it, so lookups of
// "CTestShared" have to give this list.
PropertyListRegistrant CTestSharedNew_Registrant(
    "CTestShared", [] { InitShared(sSharedNewList, &siSharedNew); }, &sSharedNewList);

// Two infos of one name, and a name beyond 31 characters.
PropertyObjectFactory::ClassInfo CTestTwiceOld_ClassInfo("CTestTwice", CreateNothing, nullptr);
PropertyObjectFactory::ClassInfo CTestTwiceNew_ClassInfo("CTestTwice", CreateNothing, nullptr);
// The first 31 characters end at "_012", so a name that differs only in its final letter still
// finds this class.
PropertyObjectFactory::ClassInfo CTestLong_ClassInfo("CTestClassWithAVeryLongName_0123-A", CreateNothing, nullptr);

// A class whose lists carry owner tags, with a check that stands in for the
// object model's runtime type: the object is a widget, and holds a part of
// another type at an offset. The "stranger" list belongs to a larger class
// and would write past the end of a widget.
struct SPart
{
    int32_t miDepth = 0;
};
// Adds the part behind the widget's own fields, so the part's address differs from the object's.
struct CTestOwnedWidget : CTestWidget
{
    SPart mPart;
};
// Only the addresses of the tags matter. They are three separate objects, so their addresses
// differ although their values are equal.
const char kWidgetTag = 0;
const char kPartTag = 0;
const char kStrangerTag = 0;
// Answers with the address a list of the given owner should fill, or null if the object has
// nothing of that class. For kPartTag that is the address of mPart, so the part's offsets count
// from there.
void* WidgetAsOwner(void* object, const void* owner)
{
    auto* widget = static_cast<CTestOwnedWidget*>(object);
    if (owner == &kWidgetTag)
        return widget;
    return owner == &kPartTag ? &widget->mPart : nullptr;
}
void* CreateOwnedWidget()
{
    void* block = Memory::Malloc(sizeof(CTestOwnedWidget), &Memory::DefaultToken, 16);
    CTestOwnedWidget* widget = block ? new (block) CTestOwnedWidget() : nullptr;
    // Stored as a pointer to the base, which comes first in the object, so FreeAll still passes on
    // the address that Malloc returned.
    CTestWidget::sCreated.push_back(widget);
    return widget;
}
PropertyObjectFactory::ClassInfo CTestOwned_ClassInfo("CTestOwned", CreateOwnedWidget, CTestWidget::StaticPostStuff,
                                                      WidgetAsOwner);
PropertyList sOwnedWidgetList;
PropertyList sPartList;
PropertyList sStrangerList;
PropertyListRegistrant CTestOwnedWidget_Registrant(
    "CTestOwnedWidget",
    [] { CTestWidget::Add(sOwnedWidgetList, FloatProperty::kTypeId, "Speed", offsetof(CTestWidget, mfSpeed)); },
    &sOwnedWidgetList, &kWidgetTag);
// The offset of miDepth within SPart is 0. Applied to the start of the widget, the list would
// write miBase instead, so the result shows which address was used.
PropertyListRegistrant CTestPart_Registrant(
    "CTestPart", [] { CTestWidget::Add(sPartList, IntProperty::kTypeId, "Depth", offsetof(SPart, miDepth)); },
    &sPartList, &kPartTag);
// The offset lies 64 bytes past the end of a CTestOwnedWidget. The list has to be refused before
// its item is written, or the test would damage memory outside the block.
PropertyListRegistrant CTestStranger_Registrant(
    "CTestStranger",
    [] { CTestWidget::Add(sStrangerList, IntProperty::kTypeId, "Far", sizeof(CTestOwnedWidget) + 64); }, &sStrangerList,
    &kStrangerTag);

// Uses the tools' own writer, so the reader is tested against the bytes that the tools produce.
std::vector<uint8_t> Record(const SObjectRecord& record)
{
    Qorv::Tools::DiscBytes out;
    Qorv::Tools::StreamWriter::EncodeObject(record, out);
    return out.Bytes();
}

class PropertyObjectFactoryTest : public testing::Test
{
protected:
    // Property types come first because the lists' init functions create their properties through
    // the factory. The registry has to be up before a record is read, since reading registers the
    // object's id.
    void SetUp() override
    {
        QorvTest::InitPropertyTypes();
        ASSERT_TRUE(UidRegistry::Init(&Memory::DefaultToken));
        ASSERT_TRUE(PropertyObjectFactory::BuildPropertyListTable());
    }
    // Widgets are freed last, when the registry that holds pointers to them is already gone.
    void TearDown() override
    {
        PropertyObjectFactory::FreePropertyListTable();
        UidRegistry::Shutdown();
        CTestWidget::FreeAll();
    }
    // Opens a new stream over the bytes on each call, so it reads the first record only. Tests
    // with several records in a row keep one stream of their own.
    bool Read(const std::vector<uint8_t>& bytes)
    {
        QorvTest::ByteStream data(bytes);
        return PropertyObjectFactory::ReadObject(data.Get());
    }
};

TEST_F(PropertyObjectFactoryTest, StaticObjectsRegisterEveryTestClassBeforeMain)
{
    std::set<std::string> classes;
    // Nothing has been registered by hand at this point: the entries come from the constructors of
    // the static ClassInfo objects above.
    for (auto* info = PropertyObjectFactory::GetClassInfoList(); info; info = info->GetNext())
        classes.insert(info->GetName());
    for (const char* name : {"CTestWidget", "CTestFailing", "CTestTable"})
        EXPECT_EQ(classes.count(name), 1u) << name;
    std::set<std::string> lists;
    for (auto* registrant = PropertyListRegistrar::GetRegistrationList(); registrant;
         registrant = registrant->GetNextRegistrant())
        lists.insert(registrant->GetName());
    for (const char* name : {"CTestBase", "CTestWidget", "CTestTable", "CTestShared"})
        EXPECT_EQ(lists.count(name), 1u) << name;
}

TEST_F(PropertyObjectFactoryTest, ClassLookupsFindTheNewestInfoOfANameByItsFirst31Characters)
{
    EXPECT_EQ(&CTestTwiceNew_ClassInfo, PropertyObjectFactory::FindClassInfo("CTestTwice"));
    EXPECT_EQ(&CTestWidget_ClassInfo, PropertyObjectFactory::FindClassInfo("CTestWidget"));
    EXPECT_EQ(&CTestLong_ClassInfo, PropertyObjectFactory::FindClassInfo("CTestClassWithAVeryLongName_0123-B"));
    // Names must match in case and in full within the first 31 characters, so neither another
    // case, a name one letter short nor an empty one finds a class.
    EXPECT_EQ(nullptr, PropertyObjectFactory::FindClassInfo("ctestwidget"));
    EXPECT_EQ(nullptr, PropertyObjectFactory::FindClassInfo("CTestWidge"));
    EXPECT_EQ(nullptr, PropertyObjectFactory::FindClassInfo(""));
}

TEST_F(PropertyObjectFactoryTest, ARecordWithoutListsCreatesRegistersAndPostStuffsTheObject)
{
    // The id needs more than 32 bits. Cut to 32 it would become 2, and the lookup below would
    // miss.
    ASSERT_TRUE(Read(Record(SObjectRecord{0x100000002ull, "CTestWidget", "Plain", {}})));
    ASSERT_EQ(CTestWidget::sCreated.size(), 1u);
    CTestWidget* widget = CTestWidget::sCreated[0];
    EXPECT_TRUE(widget->mbPostStuffed);
    EXPECT_EQ(widget->mfSpeed, 1.0f);
    EXPECT_STREQ(widget->macLabel, "default");
    EXPECT_EQ(UidRegistry::Lookup(0x100000002ull), widget);
    // The context still describes the record after ReadObject has returned.
    EXPECT_EQ(PropertyObjectFactory::GetCurrentContext().muId, 0x100000002ull);
    EXPECT_STREQ(PropertyObjectFactory::GetCurrentContext().macName, "Plain");
}

TEST_F(PropertyObjectFactoryTest, ListsApplyInDataOrderSoALaterListWins)
{
    SObjectRecord record{7, "CTestWidget", "Filled", {}};
    record.List("CTestBase", PropertyListBuilder().Int("Base", 1));
    // Writes "Base" a second time, so the 1 from the first list is replaced by 2.
    record.List("CTestWidget", PropertyListBuilder().Float("Speed", 3.0f).String("Label", "L").Int("Base", 2));
    ASSERT_TRUE(Read(Record(record)));
    CTestWidget* widget = CTestWidget::sCreated.at(0);
    EXPECT_EQ(widget->miBase, 2);
    EXPECT_EQ(widget->mfSpeed, 3.0f);
    EXPECT_STREQ(widget->macLabel, "L");
}

TEST_F(PropertyObjectFactoryTest, UnknownNamesFailTheRecord)
{
    struct SCase
    {
        const char* mpWhat;
        SObjectRecord mRecord;
    } cases[] = {
        {"unknown list, no items", SObjectRecord{1, "CTestWidget", "A", {}}.List("CNoSuchList", PropertyListBuilder())},
        {"class differs in case", SObjectRecord{2, "CTestwidget", "B", {}}},
        {"unknown class", SObjectRecord{3, "CNothing", "C", {}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        EXPECT_FALSE(Read(Record(c.mRecord)));
    }
    // The object of the first record stays created and registered, as the chunk leaves it.
    ASSERT_EQ(CTestWidget::sCreated.size(), 1u);
    // The class was known, so the object was created and registered before the unknown list
    // stopped the record, ahead of post-stuff. The other two records fail at their class name and
    // create nothing, hence the single entry.
    EXPECT_EQ(UidRegistry::Lookup(1), CTestWidget::sCreated[0]);
    EXPECT_FALSE(CTestWidget::sCreated[0]->mbPostStuffed);
}

TEST_F(PropertyObjectFactoryTest, AnObjectThatFailsItsPostStuffNoLongerResolves)
{
    // The read succeeds although post-stuff returns false: the record was well formed and the
    // stream can go on. The id must be dropped, as the object behind it has been freed.
    ASSERT_TRUE(Read(Record(SObjectRecord{9, "CTestFailing", "Gone", {}})));
    EXPECT_EQ(UidRegistry::Lookup(9), nullptr);
}

// The refusal ends with its record: an object post-stuffed later outside a
// stream (a test's, a script's) is not refused for it.
TEST_F(PropertyObjectFactoryTest, ARefusalEndsWithItsRecord)
{
    ASSERT_TRUE(Read(Record(SObjectRecord{9, "CTestRefused", "Gone", {}})));
    EXPECT_EQ(UidRegistry::Lookup(9), nullptr);
    EXPECT_FALSE(PropertyObjectFactory::GetCurrentContext().mbRefused);
}

TEST_F(PropertyObjectFactoryTest, DataOnlyClassesFillTheirRecordAndConsumeItAtOnce)
{
    // The vector is global and other tests load tables too, so names left by them are removed
    // first.
    sTablesLoaded.clear();
    std::vector<uint8_t> bytes;
    for (const char* name : {"Menus", "", "Hud"})
    {
        SObjectRecord record{4, "CTestTable", "T", {}};
        record.List("CTestTable", PropertyListBuilder().String("Table Name", name));
        std::vector<uint8_t> one = Record(record);
        // The three records lie back to back in one stream, so each ReadObject has to stop exactly
        // where the next record begins. The second one, with its empty name, fails its post-stuff
        // without stopping the third.
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    QorvTest::ByteStream data(bytes);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(PropertyObjectFactory::ReadObject(data.Get()));
    EXPECT_EQ(sTablesLoaded, (std::vector<std::string>{"Menus", "Hud"}));
}

TEST_F(PropertyObjectFactoryTest, TheNewestRegistrantOfANameOwnsIt)
{
    // These integers live as long as the program, so a value from an earlier run must not count as
    // this one's.
    siSharedOld = siSharedNew = 0;
    SObjectRecord record{5, "CTestTable", "S", {}};
    record.List("CTestShared", PropertyListBuilder().Int("Value", 8));
    // The class's post-stuff step fails on an empty name, so the record supplies one as well.
    record.List("CTestTable", PropertyListBuilder().String("Table Name", "X"));
    ASSERT_TRUE(Read(Record(record)));
    EXPECT_EQ(siSharedNew, 8);
    EXPECT_EQ(siSharedOld, 0);
}

TEST_F(PropertyObjectFactoryTest, ARecordCutAnywhereFails)
{
    SObjectRecord record{6, "CTestWidget", "Cut", {}};
    record.List("CTestWidget", PropertyListBuilder().Float("Speed", 3.0f).String("Label", "abcdef"));
    std::vector<uint8_t> whole = Record(record);
    // Tries each length from 0 to one byte short of the whole. A cut late in the record may leave
    // a widget behind, and TearDown frees it.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(Read(std::vector<uint8_t>(whole.begin(), whole.begin() + cut)));
    }
    // The complete record still reads, which shows that the failures above came from the missing
    // bytes and that they left nothing behind to block the same id.
    EXPECT_TRUE(Read(whole));
}

// Lists found lately answer again without the table, but only to their exact
// name: not to a prefix, a longer name, another case, or a name that runs on
// past 31 characters that match.
TEST_F(PropertyObjectFactoryTest, ListsFoundLatelyAnswerOnlyToTheirExactName)
{
    const std::string longest(sLongestListName);
    // Guards the cases below, which rely on the name being exactly 31 characters long.
    ASSERT_EQ(31u, longest.size());
    // The later rounds repeat names that were already looked up, so hits and misses must stay the
    // same however they are answered.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(&CTestWidget::sPropertyList, PropertyObjectFactory::FindPropertyList("CTestWidget"));
        EXPECT_EQ(&CTestWidget::sBaseList, PropertyObjectFactory::FindPropertyList("CTestBase"));
        EXPECT_EQ(&sLongestList, PropertyObjectFactory::FindPropertyList(longest.c_str()));
        // longest + "X" agrees in its first 31 characters and must still be refused, unlike a
        // class name, where characters past the 31st are ignored.
        for (const std::string& other :
             {std::string("CTestWidge"), std::string("CTestWidgetX"), std::string("CTestwidget"),
              std::string("CTestBas"), longest + "X", longest.substr(0, 30)})
            EXPECT_EQ(nullptr, PropertyObjectFactory::FindPropertyList(other.c_str())) << other;
    }
}

TEST_F(PropertyObjectFactoryTest, WithoutATableNoListIsFound)
{
    // TearDown frees the table once more after this test, so the call has to allow being repeated.
    PropertyObjectFactory::FreePropertyListTable();
    EXPECT_EQ(PropertyObjectFactory::FindPropertyList("CTestWidget"), nullptr);
    EXPECT_FALSE(Read(Record(SObjectRecord{8, "CTestWidget", "N", {}}.List("CTestWidget", PropertyListBuilder()))));
}

} // namespace

namespace {

TEST_F(PropertyObjectFactoryTest, AListWithAnOwnerFillsOnlyAnObjectThatIsOfItsClass)
{
    // Each record: id, class, the lists it names (one item each), whether the reader takes it.
    struct SCase
    {
        const char* mpWhat;
        const char* mpClass;
        std::vector<const char*> mLists;
        bool mbAccepted;
    } cases[] = {
        {"own list, a part's list and an unowned one",
         "CTestOwned",
         {"CTestOwnedWidget", "CTestPart", "CTestBase"},
         true},
        {"a larger class's list", "CTestOwned", {"CTestOwnedWidget", "CTestStranger"}, false},
        {"a class without a check takes any list", "CTestWidget", {"CTestOwnedWidget"}, true},
    };
    // Incremented before use, so the three cases get 0x201, 0x202 and 0x203; the checks after the
    // loop look up the first by its number.
    uint64_t id = 0x200;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        SObjectRecord record{++id, c.mpClass, "Checked", {}};
        for (const char* list : c.mLists)
        {
            // The item has to be one that the named list holds, so its name and type are picked to
            // suit the list.
            PropertyListBuilder items;
            if (std::strcmp(list, "CTestOwnedWidget") == 0)
                items.Float("Speed", 5.0f);
            else if (std::strcmp(list, "CTestBase") == 0)
                items.Int("Base", 6);
            else if (std::strcmp(list, "CTestPart") == 0)
                items.Int("Depth", 7);
            else
                items.Int("Far", 8);
            record.List(list, items);
        }
        QorvTest::LogCapture log;
        ASSERT_EQ(Read(Record(record)), c.mbAccepted);
        auto* widget = static_cast<CTestWidget*>(UidRegistry::Lookup(id));
        ASSERT_NE(widget, nullptr);
        // Holds for the refused record too: its first list was applied before the second was
        // turned down, and a refusal does not undo it.
        EXPECT_EQ(widget->mfSpeed, 5.0f);
        // A refused list ends the record before post-stuff, so the flag follows the expected
        // result.
        EXPECT_EQ(widget->mbPostStuffed, c.mbAccepted);
        if (c.mbAccepted)
        {
            EXPECT_TRUE(log.Texts(Log::kError).empty());
            continue;
        }
        // Exactly one error is expected, naming the object, its class and the list that did not
        // fit.
        EXPECT_EQ(log.Texts(Log::kError),
                  std::vector<std::string>{
                      "PropertyObjectFactory: \"Checked\" (CTestOwned) names list \"CTestStranger\" of another class"});
    }
    // A part's list fills the part, where the check places it, not the object's start.
    auto* owned = static_cast<CTestOwnedWidget*>(UidRegistry::Lookup(0x201));
    // Had the list been applied to the object's start, miDepth would still be 0. miBase holds 6
    // from the unowned "CTestBase" list, which is applied to the object itself.
    EXPECT_EQ(owned->mPart.miDepth, 7);
    EXPECT_EQ(owned->miBase, 6);
}

} // namespace
