/*
 * Checks how property descriptors take their settings from init strings and what they do with
 * malformed ones. The enum and string tests go on to create a property from the descriptor and
 * read its default back without an object. The last test sends three descriptors through a chain:
 * parsed, written to memory, read into a new descriptor, cloned and written again, with the two
 * blocks compared byte for byte. The types have to be registered with the factory first, which the
 * fixture does before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/property/RangePropertyDescriptor.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/BoolPropertyDescriptor.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/EnumPropertyDescriptor.h"
#include "engine/core/property/types/MatrixPropertyDescriptor.h"
#include "engine/core/property/types/StringPropertyDescriptor.h"
#include "engine/core/property/types/StringPropertyLocalStorage.h"
#include "engine/core/property/types/VectorPropertyDescriptor.h"
#include "tests/engine/core/property/PropertyFixture.h"

using namespace Qorv;

namespace {

class PropertyDescriptorTest : public testing::Test
{
protected:
    void SetUp() override { QorvTest::InitPropertyTypes(); }
};

// A known keyword with the wrong number of arguments fails, but an unknown keyword or a text of
// nine tokens is accepted and changes nothing. DEFAULT sets the default alone, so minimum and
// maximum stay 0.
TEST_F(PropertyDescriptorTest, NumberDescriptorsTakeDefaultAndRange)
{
    struct SCase
    {
        const char* mpText;
        bool mbResult;
        float mfMin, mfDefault, mfMax;
    } cases[] = {
        {"DEFAULT(2.5)", true, 0, 2.5f, 0},    {"RANGE(-1, 0.5, 1)", true, -1, 0.5f, 1},
        {"DEFAULT(1, 2)", false, 0, 0, 0},     {"RANGE(1, 2)", false, 0, 0, 0},
        {"SOMETHING(1, 2, 3)", true, 0, 0, 0}, {"a,b,c,d,e,f,g,h,i", true, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        // A new descriptor for each row, so that the zeros expected after a failed or ignored
        // string are its initial values and not left by the row before.
        FloatPropertyDescriptor descriptor;
        EXPECT_EQ(descriptor.ProcessInitString(c.mpText), c.mbResult);
        EXPECT_EQ(descriptor.GetMinimum(), c.mfMin);
        EXPECT_EQ(descriptor.GetDefaultValue(), c.mfDefault);
        EXPECT_EQ(descriptor.GetMaximum(), c.mfMax);
    }
    IntPropertyDescriptor ints;
    EXPECT_TRUE(ints.ProcessInitString("RANGE(1, 5, 9)"));
    EXPECT_EQ(ints.GetDefaultValue(), 5);
}

// An unknown word is treated differently by form: DEFAULT(yes) succeeds with false, while a bare
// "maybe" fails.
TEST_F(PropertyDescriptorTest, BoolDescriptorAcceptsOnlyItsForms)
{
    struct SCase
    {
        const char* mpText;
        bool mbResult;
        bool mbDefault;
    } cases[] = {{"DEFAULT(true)", true, true},   {"DEFAULT(1)", true, true}, {"DEFAULT(yes)", true, false},
                 {"DEFAULT(1, 2)", false, false}, {"1", true, true},          {"true", true, true},
                 {"maybe", false, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        BoolPropertyDescriptor descriptor;
        EXPECT_EQ(descriptor.ProcessInitString(c.mpText), c.mbResult);
        EXPECT_EQ(descriptor.GetDefaultValue(), c.mbDefault);
    }
}

TEST_F(PropertyDescriptorTest, EnumDescriptorNumbersItsNamesAndMarksTheDefault)
{
    EnumPropertyDescriptor descriptor;
    // The bar is the separator here, so the comma stays inside "Low,ish". The @ marks the default
    // and is not part of the name: "@High" becomes "High" at index 2, with value 2.
    EXPECT_TRUE(descriptor.ProcessInitString("Off|Low,ish|@High"));
    ASSERT_EQ(descriptor.GetNumValues(), 3u);
    EXPECT_EQ(descriptor.GetDefaultValueIndex(), 2u);
    EXPECT_STREQ(descriptor.GetValue(1)->macName, "Low,ish");
    EXPECT_STREQ(descriptor.GetValue(2)->macName, "High");
    EXPECT_EQ(descriptor.GetValue(2)->miValue, 2);
    EXPECT_EQ(descriptor.GetValue(3), nullptr);

    descriptor.SetName("Mode");
    Property* property = descriptor.CreateProperty(true);
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(property->GetName(), "Mode");
    // Made with true, the property carries its own value, so it can be read with a null object.
    EXPECT_EQ(static_cast<EnumProperty*>(property)->GetValue(nullptr), 2);
    PropertyFactory::DestroyProperty(property);

    // 300 names are too many, yet the call still returns true. The three values parsed earlier
    // stay in place, so the return value does not tell whether the names were taken.
    std::string tooMany;
    for (int i = 0; i < 300; ++i)
        tooMany += "v|";
    EXPECT_TRUE(descriptor.ProcessInitString(tooMany.c_str()));
    EXPECT_EQ(descriptor.GetNumValues(), 3u);
}

TEST_F(PropertyDescriptorTest, VectorMatrixAndStringDescriptorsFollowTheirForms)
{
    VectorPropertyDescriptor vector;
    EXPECT_TRUE(vector.ProcessInitString("VECTOR(1, 2, 3)"));
    EXPECT_EQ(vector.GetDefaultValue()[2], 3.0f);
    EXPECT_FALSE(vector.ProcessInitString("VECTOR(1, 2)"));
    EXPECT_FALSE(vector.ProcessInitString("POINT(1, 2, 3)"));

    MatrixPropertyDescriptor matrix;
    EXPECT_TRUE(matrix.ProcessInitString("anything at all"));

    StringPropertyDescriptor text;
    // "abcde" has five characters against a maximum of 4, and a maximum of 0 is refused as well.
    // Neither failure leaves a default behind. "abcd" then fits exactly, so the maximum does not
    // count the terminator.
    EXPECT_FALSE(text.ProcessInitString("DEFINESTRING(4, abcde)"));
    EXPECT_FALSE(text.ProcessInitString("DEFINESTRING(0, )"));
    EXPECT_EQ(text.GetDefaultValue(), nullptr);
    EXPECT_TRUE(text.ProcessInitString("DEFINESTRING(4, abcd)"));
    EXPECT_STREQ(text.GetDefaultValue(), "abcd");
    EXPECT_EQ(text.GetMaxLength(), 4u);
    Property* property = text.CreateProperty(true);
    EXPECT_STREQ(static_cast<StringProperty*>(property)->GetValue(nullptr), "abcd");
    PropertyFactory::DestroyProperty(property);
}

TEST_F(PropertyDescriptorTest, DescriptorsReadBackWhatTheyWriteAndCloneDeeply)
{
    EnumPropertyDescriptor enumeration;
    enumeration.ProcessInitString("a|@b");
    StringPropertyDescriptor text;
    text.ProcessInitString("DEFINESTRING(9, hello)");
    FloatPropertyDescriptor number;
    number.ProcessInitString("RANGE(1, 2, 3)");
    PropertyDescriptor* originals[] = {&enumeration, &text, &number};
    for (PropertyDescriptor* original : originals)
    {
        SCOPED_TRACE(original->GetType());
        std::vector<uint8_t> block(1024);
        MemSerialData out;
        out.Open(block.data(), static_cast<unsigned int>(block.size()), nullptr);
        ASSERT_TRUE(original->Write(&out));
        // Cuts the scratch block to the bytes really written, so that the position check after
        // reading proves that Read takes exactly what Write produced.
        block.resize(out.GetPosition());

        PropertyDescriptor* copy = PropertyFactory::CreateDescriptor(original->GetType());
        ASSERT_NE(copy, nullptr);
        QorvTest::ByteStream in(block);
        ASSERT_TRUE(copy->Read(&in.Get()));
        EXPECT_EQ(in.Position(), in.Size());
        PropertyDescriptor* clone = copy->Clone();
        std::vector<uint8_t> again(1024);
        MemSerialData out2;
        out2.Open(again.data(), static_cast<unsigned int>(again.size()), nullptr);
        // The copy is destroyed before its clone is written: a clone that shared the copy's names
        // or text would have nothing valid left to write.
        PropertyFactory::DestroyDescriptor(copy);
        ASSERT_TRUE(clone->Write(&out2));
        again.resize(out2.GetPosition());
        EXPECT_EQ(again, block);
        PropertyFactory::DestroyDescriptor(clone);

        // With its last byte missing, the block must make Read fail for each of the three types.
        QorvTest::ByteStream cut(std::vector<uint8_t>(block.begin(), block.end() - 1));
        PropertyDescriptor* damaged = PropertyFactory::CreateDescriptor(original->GetType());
        EXPECT_FALSE(damaged->Read(&cut.Get()));
        PropertyFactory::DestroyDescriptor(damaged);
    }
}

} // namespace
