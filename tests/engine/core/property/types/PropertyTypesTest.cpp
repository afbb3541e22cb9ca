/*
 * Checks how the property types for bool, int, enum, float, vector, matrix and string move values
 * between an object's fields, a binary stream and text. Most tests bind a heap-allocated property
 * to one field of a plain struct by its offset, feed it bytes through a stream, then inspect the
 * field or the bytes written back. Local storage properties hold their own value instead, so those
 * tests pass null as the object. Properties made on the heap go back through the factory's destroy
 * call at the end of each test.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/MatrixProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/property/types/StringPropertyLocalStorage.h"
#include "engine/core/property/types/VectorProperty.h"
#include "tests/engine/core/property/PropertyFixture.h"

using namespace Qorv;
using Qorv::Tools::DiscBytes;
using QorvTest::ByteStream;

namespace {

struct SFields
{
    float mfValue = 0;
    int32_t miValue = 0;
    bool mbValue = false;
    int32_t miEnum = 0;
    Vector3 mVector;
    Matrix4 mMatrix = Matrix4::IDENTITY;
    // Eight bytes hold seven characters and the terminator; the string tests count on this size
    // for their truncation cases.
    char macText[8] = "";
};

// Ties a new property to the field at the given byte offset. The caller owns the result and must
// pass it to PropertyFactory::DestroyProperty. String properties also need SetCapacity before they
// read or set text, since the offset says nothing about the field's size.
template <class T>
T* Bound(size_t offset)
{
    T* property = new T();
    property->SetName("Field");
    property->SetOffset(static_cast<unsigned int>(offset));
    return property;
}

// Writes the field through the property and returns the bytes.
std::vector<uint8_t> WriteOut(Property& property, const void* object)
{
    // The block must be larger than anything a test writes. It is cut to the stream position
    // afterwards, so comparisons cover exactly the written bytes and no trailing zeros.
    std::vector<uint8_t> block(256);
    MemSerialData stream;
    stream.Open(block.data(), static_cast<unsigned int>(block.size()), nullptr);
    EXPECT_TRUE(property.Write(object, &stream));
    block.resize(stream.GetPosition());
    return block;
}

class PropertyTypesTest : public testing::Test
{
protected:
    void SetUp() override { QorvTest::InitPropertyTypes(); }
    SFields mFields;
};

TEST_F(PropertyTypesTest, BoolReadsAnyNonzeroAsTrueAndWritesOne)
{
    BoolProperty* property = Bound<BoolProperty>(offsetof(SFields, mbValue));
    DiscBytes in;
    // The stored 2 is not kept: the field becomes true, and writing gives the four big-endian
    // bytes of 1.
    in.PutU32(2);
    ByteStream data(in);
    ASSERT_TRUE(property->Read(&mFields, &data.Get()));
    EXPECT_TRUE(mFields.mbValue);
    EXPECT_EQ(WriteOut(*property, &mFields), (std::vector<uint8_t>{0, 0, 0, 1}));
    PropertyFactory::DestroyProperty(property);
}

TEST_F(PropertyTypesTest, MatrixReadForcesTheFourthColumnToZeroZeroZeroOne)
{
    // The default matrix is the identity, whose fourth column is already 0, 0, 0, 1. Filling it
    // with 99 first proves that the read sets that column.
    for (int i = 0; i < 16; ++i)
        mFields.mMatrix.m[i] = 99.0f;
    MatrixProperty* property = Bound<MatrixProperty>(offsetof(SFields, mMatrix));
    DiscBytes in;
    // The stream carries three floats per row, so row 2, column 1 receives 2 * 3 + 1 + 1 = 8.
    // Writing must give back the same 48 bytes, without the fourth column.
    for (int i = 0; i < 12; ++i)
        in.PutF32(static_cast<float>(i + 1));
    ByteStream data(in);
    ASSERT_TRUE(property->Read(&mFields, &data.Get()));
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mFields.mMatrix(r, c), static_cast<float>(r * 3 + c + 1));
        EXPECT_EQ(mFields.mMatrix(r, 3), r == 3 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(WriteOut(*property, &mFields), in.Bytes());
    PropertyFactory::DestroyProperty(property);
}

TEST_F(PropertyTypesTest, EveryTypeWritesWhatItReads)
{
    // The values follow the order of the property array below, because all five properties read
    // from one stream. A string is a 32-bit length and then its characters, with no terminator or
    // padding; the total is 4 + 4 + 4 + 12 + 4 + 5 = 33 bytes.
    DiscBytes in;
    in.PutF32(1.5f);
    in.PutS32(-7);
    in.PutS32(3);
    in.PutF32(1);
    in.PutF32(-2);
    in.PutF32(3.25f);
    in.PutU32(5);
    in.PutBytes("hello", 5);
    Property* properties[] = {
        Bound<FloatProperty>(offsetof(SFields, mfValue)), Bound<IntProperty>(offsetof(SFields, miValue)),
        Bound<EnumProperty>(offsetof(SFields, miEnum)), Bound<VectorProperty>(offsetof(SFields, mVector)),
        Bound<StringProperty>(offsetof(SFields, macText))};
    static_cast<StringProperty*>(properties[4])->SetCapacity(sizeof(mFields.macText));
    ByteStream data(in);
    std::vector<uint8_t> out;
    for (Property* property : properties)
    {
        ASSERT_TRUE(property->Read(&mFields, &data.Get()));
        std::vector<uint8_t> bytes = WriteOut(*property, &mFields);
        out.insert(out.end(), bytes.begin(), bytes.end());
        // The array entry dangles from here on, so the checks after the loop use just the
        // collected bytes and the fields.
        PropertyFactory::DestroyProperty(property);
    }
    EXPECT_EQ(out, in.Bytes());
    EXPECT_EQ(mFields.mVector, Vector3(1, -2, 3.25f));
    EXPECT_STREQ(mFields.macText, "hello");
}

TEST_F(PropertyTypesTest, StringKeepsCapacityMinusOneCharactersAndConsumesTheRest)
{
    StringProperty* property = Bound<StringProperty>(offsetof(SFields, macText));
    property->SetCapacity(sizeof(mFields.macText));
    struct SCase
    {
        std::string mStored;
        const char* mpExpected;
    } cases[] = {{"", ""}, {"1234567", "1234567"}, {"12345678", "1234567"}, {std::string(5000, 'q'), "qqqqqqq"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mStored.size());
        // Old text in the field makes the empty case meaningful: the read has to overwrite it with
        // an empty string.
        std::strcpy(mFields.macText, "junk");
        DiscBytes in;
        in.PutU32(static_cast<uint32_t>(c.mStored.size()));
        in.PutBytes(c.mStored.data(), c.mStored.size());
        // These four bytes stand for the next value in the stream. For "12345678" the stream is 4
        // + 8 + 4 = 16 bytes and the read must stop at 12, although one character was dropped;
        // otherwise later values would be read from the wrong place.
        in.PutU32(0xABCD);
        ByteStream data(in);
        ASSERT_TRUE(property->Read(&mFields, &data.Get()));
        EXPECT_STREQ(mFields.macText, c.mpExpected);
        EXPECT_EQ(data.Position(), data.Size() - 4);
    }
    property->SetValue(&mFields, "much too long");
    EXPECT_STREQ(mFields.macText, "much to");
    PropertyFactory::DestroyProperty(property);
}

TEST_F(PropertyTypesTest, LocalStorageStartsFromTheTypeDefaultAndIgnoresTheObject)
{
    // The matrix text lists twelve numbers, the first three columns of the identity row by row,
    // and leaves out the fourth column.
    struct SCase
    {
        uint32_t muType;
        const char* mpText;
    } cases[] = {{0, "0.000000"},
                 {1, "0"},
                 {2, "0"},
                 {3, "0"},
                 {4, "0.000000 0.000000 0.000000"},
                 {5, "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 "
                     "0.000000 0.000000"},
                 {6, ""}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.muType);
        Property* property = PropertyFactory::CreateProperty(c.muType, true);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->GetType(), c.muType);
        EXPECT_STREQ(property->GetName(), "");
        char text[256];
        ASSERT_TRUE(property->ToString(nullptr, text, sizeof(text)));
        EXPECT_STREQ(text, c.mpText);
        // The clone is a separate allocation with its own value, so both are destroyed. Equals
        // gets null for both objects and must compare the values held in the properties.
        Property* clone = property->Clone();
        EXPECT_TRUE(property->Equals(nullptr, nullptr, clone));
        PropertyFactory::DestroyProperty(clone);
        PropertyFactory::DestroyProperty(property);
    }
}

TEST_F(PropertyTypesTest, LocalStorageStringGrowsOnlyWithTheBytesThatArrive)
{
    StringPropertyLocalStorage property;
    DiscBytes in;
    // The length claims 2147483647 characters but 3000 follow. The read fails, yet the characters
    // that arrived remain as a terminated string.
    in.PutU32(0x7FFFFFFF);
    in.PutBytes(std::string(3000, 'k').data(), 3000);
    ByteStream data(in);
    EXPECT_FALSE(property.Read(nullptr, &data.Get()));
    ASSERT_NE(property.GetValue(nullptr), nullptr);
    EXPECT_EQ(std::strlen(property.GetValue(nullptr)), 3000u);

    // Reading a zero length succeeds and drops the earlier text; the value is then null, not an
    // empty string.
    DiscBytes empty;
    empty.PutU32(0);
    ByteStream emptyData(empty);
    EXPECT_TRUE(property.Read(nullptr, &emptyData.Get()));
    EXPECT_EQ(property.GetValue(nullptr), nullptr);
}

TEST_F(PropertyTypesTest, TextConversionsFollowEachTypesRules)
{
    VectorProperty* vector = Bound<VectorProperty>(offsetof(SFields, mVector));
    mFields.mVector = Vector3(1, 2, 3);
    // Two numbers are too few for a vector, and the failed parse must leave all three components
    // as they were.
    EXPECT_FALSE(vector->FromString(&mFields, "4 5"));
    EXPECT_EQ(mFields.mVector, Vector3(1, 2, 3));
    EXPECT_TRUE(vector->FromString(&mFields, "4 5 6"));
    EXPECT_EQ(mFields.mVector, Vector3(4, 5, 6));
    char small[5];
    EXPECT_FALSE(vector->ToString(&mFields, small, sizeof(small)));

    BoolProperty* flag = Bound<BoolProperty>(offsetof(SFields, mbValue));
    // Text is judged by its leading number, so "1abc" is true. "true" has none and gives false,
    // while the call still reports success.
    EXPECT_TRUE(flag->FromString(&mFields, "1abc"));
    EXPECT_TRUE(mFields.mbValue);
    EXPECT_TRUE(flag->FromString(&mFields, "true"));
    EXPECT_FALSE(mFields.mbValue);

    StringProperty* text = Bound<StringProperty>(offsetof(SFields, macText));
    text->SetCapacity(sizeof(mFields.macText));
    text->SetValue(&mFields, "abcd");
    // Four characters need a fifth byte for the terminator, so a buffer of exactly the text's
    // length is refused.
    char exact[4];
    char fits[5];
    EXPECT_FALSE(text->ToString(&mFields, exact, sizeof(exact)));
    EXPECT_TRUE(text->ToString(&mFields, fits, sizeof(fits)));
    EXPECT_STREQ(fits, "abcd");

    EnumProperty* choice = Bound<EnumProperty>(offsetof(SFields, miEnum));
    // The smallest 32-bit value prints as 11 characters and needs 12 bytes. It is written as a
    // subtraction because 2147483648 itself does not fit in an int.
    mFields.miEnum = -2147483647 - 1;
    char eleven[11];
    char twelve[12];
    EXPECT_FALSE(choice->ToString(&mFields, eleven, sizeof(eleven)));
    EXPECT_TRUE(choice->ToString(&mFields, twelve, sizeof(twelve)));
    EXPECT_STREQ(twelve, "-2147483648");

    for (Property* property : {static_cast<Property*>(vector), static_cast<Property*>(flag),
                               static_cast<Property*>(text), static_cast<Property*>(choice)})
        PropertyFactory::DestroyProperty(property);
}

TEST_F(PropertyTypesTest, EqualsAndCopyNeedTheSameType)
{
    SFields other;
    other.miValue = 4;
    IntProperty* mine = Bound<IntProperty>(offsetof(SFields, miValue));
    Property* same = mine->Clone();
    // Bound to the same integer field as the int property, so a refusal can come from the type
    // alone.
    EnumProperty* enumeration = Bound<EnumProperty>(offsetof(SFields, miValue));
    EXPECT_FALSE(mine->Equals(&mFields, &other, same));
    mine->Copy(&mFields, &other, enumeration); // another type: nothing happens
    EXPECT_EQ(mFields.miValue, 0);
    // Copy goes from the second object to the first: miValue changes from 0 to 4. Both fields then
    // match, which makes the later mismatch with the enum property a matter of type, not value.
    mine->Copy(&mFields, &other, same);
    EXPECT_TRUE(mine->Equals(&mFields, &other, same));
    EXPECT_FALSE(mine->Equals(&mFields, &other, enumeration));
    EXPECT_FALSE(mine->Equals(&mFields, &other, nullptr));
    EXPECT_STREQ(same->GetName(), "Field");
    for (Property* property : {static_cast<Property*>(mine), same, static_cast<Property*>(enumeration)})
        PropertyFactory::DestroyProperty(property);
}

} // namespace
