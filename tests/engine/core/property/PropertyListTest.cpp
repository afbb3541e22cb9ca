/*
 * Checks how a PropertyList adds, finds, walks and clears its properties. Most tests make float
 * properties with Named, hand them to AddProperty and compare the pointers that FindProperty or
 * the cursor gives back; the last ones let the list create and bind properties itself. A property
 * that AddProperty refuses stays with the test, which destroys it, while an accepted one is left
 * to the list. Names are held by pointer, so their text has to outlive the list. Several tests
 * repeat lookups in a chosen order, because an answer must not depend on what was asked before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "tests/engine/core/property/PropertyFixture.h"

using namespace Qorv;

namespace {

// Float is an arbitrary choice, as these tests look at names and pointers and not at values. The
// caller keeps the name's text alive for as long as the property is in use.
Property* Named(const char* name)
{
    Property* property = PropertyFactory::CreateProperty(FloatProperty::kTypeId, false);
    property->SetName(name);
    return property;
}

class PropertyListTest : public testing::Test
{
protected:
    // Has to come before any CreateProperty call: Named uses the factory's result without checking
    // it for null.
    void SetUp() override { QorvTest::InitPropertyTypes(); }
};

TEST_F(PropertyListTest, ASecondPropertyOfTheSameNameIsRejectedAndTheFirstStays)
{
    PropertyList list;
    Property* first = Named("Speed");
    Property* second = Named("Speed");
    EXPECT_TRUE(list.AddProperty(first));
    // A refused add leaves the property with its caller, so the test still has to destroy second,
    // while first now belongs to the list.
    EXPECT_FALSE(list.AddProperty(second));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.FindProperty("Speed"), first);
    PropertyFactory::DestroyProperty(second);
}

TEST_F(PropertyListTest, NamesCompareInTheirFirst31Characters)
{
    // With a stem of 31 characters, the added "A", "B" or "C" is the 32nd, the first one that no
    // longer counts in a comparison.
    const std::string stem(31, 'n');
    const std::string nameA = stem + "A"; // names are not copied: they outlive the list
    const std::string nameC = stem + "C";
    PropertyList list;
    Property* property = Named(nameA.c_str());
    list.AddProperty(property);
    EXPECT_EQ(list.FindProperty((stem + "B").c_str()), property);
    // A name of 30 characters ends where the listed one still has an 'n', so it differs within the
    // compared part and finds nothing.
    EXPECT_EQ(list.FindProperty(stem.substr(0, 30).c_str()), nullptr);
    Property* other = Named(nameC.c_str());
    // nameC differs from nameA only in its 32nd character, so the list takes it for a duplicate.
    EXPECT_FALSE(list.AddProperty(other));
    PropertyFactory::DestroyProperty(other);
}

// Names are compared and hashed whole words at a time: a name of any length
// up to 31 is found by its own text, in order or not, and told apart from one
// that differs in any single character or in length.
TEST_F(PropertyListTest, NamesOfEveryLengthAreFoundAndToldApartAtEachCharacter)
{
    // Each name is a prefix of the next ("a", "ab", "abc"), so a comparison that ignored length
    // would mix up neighbours. The alphabet has no '_', so a name changed below cannot equal
    // another listed one.
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    std::vector<std::string> names; // not copied by the list: they outlive it
    for (size_t length = 1; length <= 31; ++length)
        names.push_back(alphabet.substr(0, length));
    PropertyList list;
    std::vector<Property*> properties;
    for (const std::string& name : names)
    {
        properties.push_back(Named(name.c_str()));
        ASSERT_TRUE(list.AddProperty(properties.back())) << name;
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        // Each name both as the one after the last found and out of order.
        EXPECT_EQ(properties[i], list.FindProperty(names[i].c_str())) << names[i];
        // Counts down while the lookup above counts up: with i at 0 it asks for the 31-character
        // name, with i at 1 for the 30-character one.
        EXPECT_EQ(properties[names.size() - 1 - i], list.FindProperty(names[names.size() - 1 - i].c_str()));
        for (size_t at = 0; at < names[i].size(); ++at)
        {
            std::string other = names[i];
            other[at] = '_';
            EXPECT_EQ(nullptr, list.FindProperty(other.c_str())) << other;
        }
        const std::string longer = names[i] + "_";
        // A 31-character name with "_" added would still match in its first 31 characters and be
        // found, so that case is left out.
        if (longer.size() <= 31)
            EXPECT_EQ(nullptr, list.FindProperty(longer.c_str())) << longer;
    }
}

// A name field read from a file holds anything after its terminator: its
// length ends at the first NUL, after characters of any value.
TEST_F(PropertyListTest, ANameFieldsLengthEndsAtItsFirstNul)
{
    for (unsigned int length = 0; length < PropertyStream::kNameFieldSize; ++length)
    {
        char field[PropertyStream::kNameFieldSize];
        for (unsigned int i = 0; i < sizeof field; ++i)
            field[i] = static_cast<char>(i % 2 ? 0x80 + i : 0x01 + i); // high and low bytes, never NUL
        // The bytes after this one stay non-zero, so a length taken from the end of the field
        // would come out too long.
        field[length] = '\0';
        // Keeps the field terminated at its last byte too. For a shorter length there are then two
        // NULs, and the first has to win.
        field[sizeof field - 1] = '\0';
        EXPECT_EQ(length, PropertyStream::FieldNameLength(field)) << length;
        EXPECT_EQ(length, PropertyStream::NameLength(field)) << length;
    }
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
    // The order mixes neighbours in sequence, jumps back, a repeat ("c" twice) and misses between
    // hits. longOther shares its first 31 characters with longName and so finds l; "bb" must not
    // be taken for "b".
    const struct
    {
        const char* name;
        Property* expected;
    } lookups[] = {{"a", a}, {"b", b},       {"c", c}, {longOther.c_str(), l}, {"a", a}, {"c", c},
                   {"c", c}, {"x", nullptr}, {"b", b}, {"", nullptr},          {"a", a}, {"bb", nullptr},
                   {"b", b}};
    for (const auto& lookup : lookups)
        EXPECT_EQ(lookup.expected, list.FindProperty(lookup.name)) << lookup.name;
    // "b" was the last name found before the clear, so a remembered hit that survived Clear would
    // show up in the next lookup.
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
    // "Prop101704" and "Prop200635" share their name hash.
    ASSERT_EQ(PropertyStream::NameHash("Prop101704"), PropertyStream::NameHash("Prop200635"));
    PropertyList list;
    Property* held = Named("Prop101704");
    ASSERT_TRUE(list.AddProperty(held));
    // The first round asks for names that are new to the list; the later rounds ask for names it
    // has already failed to find.
    for (int round = 0; round < 3; ++round)
    {
        for (const char* unknown : {"Editor Note", "Old Position", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8"})
            EXPECT_EQ(nullptr, list.FindProperty(unknown)) << unknown;
        // Its hash equals that of the held property, so the hash alone cannot rule it out and the
        // texts have to be compared.
        EXPECT_EQ(nullptr, list.FindProperty("Prop200635"));
        EXPECT_EQ(held, list.FindProperty("Prop101704"));
    }
    // This name has been missed three times by now, so adding it has to undo whatever the list
    // remembers of those misses.
    Property* added = Named("Old Position");
    ASSERT_TRUE(list.AddProperty(added));
    EXPECT_EQ(added, list.FindProperty("Old Position"));
    // Both names of one hash are now listed, and each lookup has to return its own property.
    Property* colliding = Named("Prop200635");
    ASSERT_TRUE(list.AddProperty(colliding));
    EXPECT_EQ(colliding, list.FindProperty("Prop200635"));
    EXPECT_EQ(held, list.FindProperty("Prop101704"));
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
    // Asking again past the end must neither wrap round to a nor step beyond b.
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
    // An offset is only stored here, with no object behind it, so 8 needs no matching field.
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
    // The capacity is the whole size of the array, 12, with the terminator's place included.
    EXPECT_EQ(string->GetCapacity(), sizeof text);
    EXPECT_EQ(list.FindProperty("Label"), string);
    EXPECT_EQ(list.GetCount(), 3u);
}

TEST_F(PropertyListTest, NewPropertiesOfAnUnknownTypeOrATakenNameAreNotAdded)
{
    PropertyList list;
    float field = 0.0f;
    char text[12];
    // Starts as true so that the false expected below can only come from the call itself.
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
    // Rows two and three are refused, one for its unknown type and one for repeating "Speed".
    // Offsets 4 and 16 remain, which shows that the first "Speed" is kept and that the rows after
    // a refusal are still handled.
    const PropertyList::SField fields[] = {
        {FloatProperty::kTypeId, "Speed", 4},
        {0x7777, "Unknown", 8},
        {FloatProperty::kTypeId, "Speed", 12},
        {FloatProperty::kTypeId, "Height", 16},
    };
    // False means that at least one row was refused, not that nothing was added.
    EXPECT_FALSE(list.AddNewProperties(fields));
    EXPECT_FALSE(list.AllAdded());
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetFirstProperty()->GetOffset(), 4u);
    Property* height = list.GetNextProperty();
    EXPECT_STREQ(height->GetName(), "Height");
    EXPECT_EQ(height->GetOffset(), 16u);
    PropertyList clean;
    // The count limits the call to the first row, which is valid by itself.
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
    // A later success does not make up for the earlier refusal, so one AllAdded check after a run
    // of adds is enough.
    ASSERT_NE(list.AddNewPropertyAt(FloatProperty::kTypeId, "Height", &field), nullptr);
    EXPECT_FALSE(list.AllAdded());
    list.Clear();
    EXPECT_TRUE(list.AllAdded());
    // An unknown type counts as a refused add just as a taken name does.
    EXPECT_EQ(list.AddNewProperty(0x7777, "Speed", 0), nullptr);
    EXPECT_FALSE(list.AllAdded());
}
