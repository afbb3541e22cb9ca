#include <gtest/gtest.h>

#include <string>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "tests/engine/core/property/PropertyFixture.h"

using namespace Qorv;

namespace {

Property* Named(const char* name)
{
    Property* property = PropertyFactory::CreateProperty(FloatProperty::kTypeId, false);
    property->SetName(name);
    return property;
}

class PropertyListTest : public testing::Test
{
protected:
    void SetUp() override { QorvTest::InitPropertyTypes(); }
};

TEST_F(PropertyListTest, ASecondPropertyOfTheSameNameIsRejectedAndTheFirstStays)
{
    PropertyList list;
    Property* first = Named("Speed");
    Property* second = Named("Speed");
    EXPECT_TRUE(list.AddProperty(first));
    EXPECT_FALSE(list.AddProperty(second));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.FindProperty("Speed"), first);
    PropertyFactory::DestroyProperty(second);
}

TEST_F(PropertyListTest, NamesCompareInTheirFirst31Characters)
{
    const std::string stem(31, 'n');
    const std::string nameA = stem + "A"; // names are not copied: they outlive the list
    const std::string nameC = stem + "C";
    PropertyList list;
    Property* property = Named(nameA.c_str());
    list.AddProperty(property);
    EXPECT_EQ(list.FindProperty((stem + "B").c_str()), property);
    EXPECT_EQ(list.FindProperty(stem.substr(0, 30).c_str()), nullptr);
    Property* other = Named(nameC.c_str());
    EXPECT_FALSE(list.AddProperty(other));
    PropertyFactory::DestroyProperty(other);
}

TEST_F(PropertyListTest, LookupsInAnyOrderFindTheirPropertyAndMissesFindNothing)
{
    const std::string longName = std::string(31, 'L') + "-one";
    PropertyList list;
    Property* a = Named("a");
    Property* b = Named("b");
    Property* c = Named("c");
    Property* l = Named(longName.c_str());
    for (Property* p : {a, b, c, l})
        ASSERT_TRUE(list.AddProperty(p));
    const std::string longOther = std::string(31, 'L') + "-two";
    const struct
    {
        const char* name;
        Property* expected;
    } lookups[] = {{"a", a}, {"b", b},       {"c", c}, {longOther.c_str(), l}, {"a", a}, {"c", c},
                   {"c", c}, {"x", nullptr}, {"b", b}, {"", nullptr},          {"a", a}, {"bb", nullptr},
                   {"b", b}};
    for (const auto& lookup : lookups)
        EXPECT_EQ(lookup.expected, list.FindProperty(lookup.name)) << lookup.name;
    list.Clear();
    EXPECT_EQ(nullptr, list.FindProperty("b"));
    Property* again = Named("b");
    ASSERT_TRUE(list.AddProperty(again));
    EXPECT_EQ(again, list.FindProperty("b"));
}

// Unknown names asked again and again are answered from the hashes no listed
// property has; a name sharing a listed property's hash is still told apart by
// its text, and a property added later is found.
TEST_F(PropertyListTest, RepeatedMissesStayMissesUntilTheirNameIsAdded)
{
    // "Prop162789" and "Prop379192" share their name hash.
    PropertyList list;
    Property* held = Named("Prop162789");
    ASSERT_TRUE(list.AddProperty(held));
    for (int round = 0; round < 3; ++round)
    {
        for (const char* unknown : {"Editor Note", "Old Position", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8"})
            EXPECT_EQ(nullptr, list.FindProperty(unknown)) << unknown;
        EXPECT_EQ(nullptr, list.FindProperty("Prop379192"));
        EXPECT_EQ(held, list.FindProperty("Prop162789"));
    }
    Property* added = Named("Old Position");
    ASSERT_TRUE(list.AddProperty(added));
    EXPECT_EQ(added, list.FindProperty("Old Position"));
    Property* colliding = Named("Prop379192");
    ASSERT_TRUE(list.AddProperty(colliding));
    EXPECT_EQ(colliding, list.FindProperty("Prop379192"));
    EXPECT_EQ(held, list.FindProperty("Prop162789"));
    list.Clear();
    Property* note = Named("Editor Note");
    ASSERT_TRUE(list.AddProperty(note));
    EXPECT_EQ(note, list.FindProperty("Editor Note")) << "a cleared list forgets its misses";
}

TEST_F(PropertyListTest, TheCursorWalksInOrderAndStaysNullAfterTheLast)
{
    PropertyList list;
    EXPECT_EQ(list.GetFirstProperty(), nullptr);
    EXPECT_EQ(list.GetNextProperty(), nullptr);
    Property* a = Named("a");
    Property* b = Named("b");
    list.AddProperty(a);
    list.AddProperty(b);
    EXPECT_EQ(list.GetFirstProperty(), a);
    EXPECT_EQ(list.GetNextProperty(), b);
    EXPECT_EQ(list.GetNextProperty(), nullptr);
    EXPECT_EQ(list.GetNextProperty(), nullptr);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetFirstProperty(), nullptr);
}

} // namespace

TEST_F(PropertyListTest, NewPropertiesAreNamedAndBoundByOffsetOrAddress)
{
    PropertyList list;
    float field = 0.0f;
    char text[12];
    bool created = false;
    Property* byOffset = list.AddNewProperty(FloatProperty::kTypeId, "Speed", 8, &created);
    ASSERT_NE(byOffset, nullptr);
    EXPECT_TRUE(created);
    EXPECT_FALSE(byOffset->IsAddressMode());
    EXPECT_EQ(byOffset->GetOffset(), 8u);
    Property* byAddress = list.AddNewPropertyAt(FloatProperty::kTypeId, "Scale", &field);
    ASSERT_NE(byAddress, nullptr);
    EXPECT_TRUE(byAddress->IsAddressMode());
    EXPECT_EQ(byAddress->GetAddress(), &field);
    StringProperty* string = list.AddNewStringPropertyAt("Label", text, sizeof text);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->GetCapacity(), sizeof text);
    EXPECT_EQ(list.FindProperty("Label"), string);
    EXPECT_EQ(list.GetCount(), 3u);
}

TEST_F(PropertyListTest, NewPropertiesOfAnUnknownTypeOrATakenNameAreNotAdded)
{
    PropertyList list;
    float field = 0.0f;
    char text[12];
    bool created = true;
    EXPECT_EQ(list.AddNewProperty(0x7777, "Speed", 0, &created), nullptr);
    EXPECT_FALSE(created);
    ASSERT_NE(list.AddNewPropertyAt(FloatProperty::kTypeId, "Speed", &field), nullptr);
    // A refused name still reports that the factory made (and dropped) one.
    EXPECT_EQ(list.AddNewPropertyAt(FloatProperty::kTypeId, "Speed", &field, &created), nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(list.AddNewStringPropertyAt("Speed", text, sizeof text), nullptr);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.FindProperty("Speed")->GetAddress(), &field);
}

TEST_F(PropertyListTest, ATableOfRowsIsAddedInOrderPastARefusedRow)
{
    PropertyList list;
    const PropertyList::SField fields[] = {
        {FloatProperty::kTypeId, "Speed", 4},
        {0x7777, "Unknown", 8},
        {FloatProperty::kTypeId, "Speed", 12},
        {FloatProperty::kTypeId, "Height", 16},
    };
    EXPECT_FALSE(list.AddNewProperties(fields));
    EXPECT_FALSE(list.AllAdded());
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetFirstProperty()->GetOffset(), 4u);
    Property* height = list.GetNextProperty();
    EXPECT_STREQ(height->GetName(), "Height");
    EXPECT_EQ(height->GetOffset(), 16u);
    PropertyList clean;
    EXPECT_TRUE(clean.AddNewProperties(fields, 1));
    EXPECT_TRUE(clean.AllAdded());
}

TEST_F(PropertyListTest, AllAddedStaysFalseAfterAnyRefusedAddUntilTheListIsCleared)
{
    PropertyList list;
    float field = 0.0f;
    ASSERT_NE(list.AddNewPropertyAt(FloatProperty::kTypeId, "Speed", &field), nullptr);
    EXPECT_TRUE(list.AllAdded());
    EXPECT_EQ(list.AddNewPropertyAt(FloatProperty::kTypeId, "Speed", &field), nullptr);
    ASSERT_NE(list.AddNewPropertyAt(FloatProperty::kTypeId, "Height", &field), nullptr);
    EXPECT_FALSE(list.AllAdded());
    list.Clear();
    EXPECT_TRUE(list.AllAdded());
    EXPECT_EQ(list.AddNewProperty(0x7777, "Speed", 0), nullptr);
    EXPECT_FALSE(list.AllAdded());
}
