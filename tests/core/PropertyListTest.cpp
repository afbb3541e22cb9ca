/*
 * Tests how a property list treats names and how its cursor walks. Properties come from the
 * factory, which needs the property types set up first. A property the list refuses stays with the
 * test, which destroys it.
 */
#include <gtest/gtest.h>

#include <string>

#include "PropertyFixture.h"
#include "engine/core/FloatProperty.h"
#include "engine/core/PropertyList.h"

using namespace Qorv;

namespace {

// Stores the caller's pointer as the name, so the characters must outlive the property.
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
    // Exactly the compared length: whatever follows these 31 characters makes no difference.
    const std::string stem(31, 'n');
    const std::string nameA = stem + "A"; // names are not copied: they outlive the list
    const std::string nameC = stem + "C";
    PropertyList list;
    Property* property = Named(nameA.c_str());
    list.AddProperty(property);
    EXPECT_EQ(list.FindProperty((stem + "B").c_str()), property);
    // One character short of the stem, so the names differ within the compared part.
    EXPECT_EQ(list.FindProperty(stem.substr(0, 30).c_str()), nullptr);
    Property* other = Named(nameC.c_str());
    // Differs from the first name in character 32 alone and so counts as a duplicate.
    EXPECT_FALSE(list.AddProperty(other));
    PropertyFactory::DestroyProperty(other);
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
    // Asked twice, to show that the cursor does not start over after the end.
    EXPECT_EQ(list.GetNextProperty(), nullptr);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetFirstProperty(), nullptr);
}

} // namespace
