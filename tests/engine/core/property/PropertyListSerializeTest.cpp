#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "tests/engine/core/property/PropertyFixture.h"

using namespace Qorv;
using Qorv::Tools::PropertyListBuilder;
using QorvTest::ByteStream;
using QorvTest::Encode;

namespace {

const char kLongName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"; // 31 characters
const float kRows[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};

struct SThing
{
    float mfSpeed = -1.0f;
    int32_t miCount = -1;
    bool mbOn = false;
    char macLabel[32] = "unset";
    int32_t miLong = -1;
};

class PropertyListSerializeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::InitPropertyTypes();
        _add(FloatProperty::kTypeId, "Speed", offsetof(SThing, mfSpeed));
        _add(IntProperty::kTypeId, "Count", offsetof(SThing, miCount));
        _add(BoolProperty::kTypeId, "On", offsetof(SThing, mbOn));
        _add(StringProperty::kTypeId, "Label", offsetof(SThing, macLabel));
        _add(IntProperty::kTypeId, kLongName, offsetof(SThing, miLong));
    }

    void _add(uint32_t type, const char* name, size_t offset)
    {
        Property* property = PropertyFactory::CreateProperty(type, false);
        ASSERT_NE(property, nullptr);
        property->SetName(name);
        property->SetOffset(static_cast<unsigned int>(offset));
        ASSERT_TRUE(mList.AddProperty(property));
    }

    PropertyList mList;
    SThing mThing;
};

struct SMatchCase
{
    const char* mpWhat;
    std::function<void(PropertyListBuilder&)> mAddItem;
    std::function<void(const SThing&)> mCheck;
};

TEST_F(PropertyListSerializeTest, MatchesByNameAndTypeAndConsumesEveryOtherItemExactly)
{
    const SThing untouched;
    const SMatchCase cases[] = {
        {"matching float", [](PropertyListBuilder& b) { b.Float("Speed", 2.5f); },
         [](const SThing& t) { EXPECT_EQ(t.mfSpeed, 2.5f); }},
        {"name matches, type is int", [](PropertyListBuilder& b) { b.Int("Speed", 9); },
         [&](const SThing& t) { EXPECT_EQ(t.mfSpeed, untouched.mfSpeed); }},
        {"name matches, type is vector", [](PropertyListBuilder& b) { b.Vector("Speed", 1, 2, 3); },
         [&](const SThing& t) { EXPECT_EQ(t.mfSpeed, untouched.mfSpeed); }},
        {"name matches, type is string", [](PropertyListBuilder& b) { b.String("Speed", std::string(300, 'x')); },
         [&](const SThing& t) { EXPECT_EQ(t.mfSpeed, untouched.mfSpeed); }},
        {"unknown name", [](PropertyListBuilder& b) { b.Matrix("Nothing", kRows); },
         [&](const SThing& t) { EXPECT_EQ(t.mfSpeed, untouched.mfSpeed); }},
        {"bool stored as 2", [](PropertyListBuilder& b) { b.Bool("On", 2); },
         [](const SThing& t) { EXPECT_TRUE(t.mbOn); }},
        {"names equal in 31 characters", [](PropertyListBuilder& b) { b.Int(std::string(kLongName) + "-tail", 5); },
         [](const SThing& t) { EXPECT_EQ(t.miLong, 5); }},
        {"string longer than its field",
         [](PropertyListBuilder& b) { b.String("Label", std::string(31, 'a') + std::string(9, 'b')); },
         [](const SThing& t) { EXPECT_EQ(std::string(t.macLabel), std::string(31, 'a')); }},
        {"empty string", [](PropertyListBuilder& b) { b.String("Label", ""); },
         [](const SThing& t) { EXPECT_STREQ(t.macLabel, ""); }},
    };
    for (const SMatchCase& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        SThing thing;
        PropertyListBuilder builder;
        c.mAddItem(builder);
        builder.Int("Count", 7); // read only when the item before stayed in step
        ByteStream data(Encode(builder));
        ASSERT_TRUE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
        c.mCheck(thing);
        EXPECT_EQ(thing.miCount, 7);
        EXPECT_EQ(data.Position(), data.Size());
    }
}

TEST_F(PropertyListSerializeTest, AnEmptyListReadsOnlyItsCount)
{
    std::vector<uint8_t> bytes = Encode(PropertyListBuilder());
    bytes.insert(bytes.end(), {1, 2, 3, 4});
    ByteStream data(bytes);
    ASSERT_TRUE(PropertyListSerialize::Read(&mThing, &mList, &data.Get()));
    EXPECT_EQ(data.Position(), 4u);
}

TEST_F(PropertyListSerializeTest, AnAddressBoundPropertyWritesItsAddressWhateverObjectIsPassed)
{
    static int32_t sScratch = 0;
    PropertyList list;
    Property* property = PropertyFactory::CreateProperty(IntProperty::kTypeId, false);
    property->SetName("Scratch");
    property->SetAddress(&sScratch);
    list.AddProperty(property);

    ByteStream data(Encode(PropertyListBuilder().Int("Scratch", 42)));
    ASSERT_TRUE(PropertyListSerialize::Read(nullptr, &list, &data.Get()));
    EXPECT_EQ(sScratch, 42);
}

TEST_F(PropertyListSerializeTest, ANullObjectLeavesOffsetBoundFieldsAloneAndStaysInStep)
{
    ByteStream data(Encode(PropertyListBuilder().Float("Speed", 1.0f).String("Label", "abc").Int("Count", 3)));
    EXPECT_TRUE(PropertyListSerialize::Read(nullptr, &mList, &data.Get()));
    EXPECT_EQ(data.Position(), data.Size());
}

TEST_F(PropertyListSerializeTest, DataCutAnywhereFailsTheList)
{
    std::vector<uint8_t> whole =
        Encode(PropertyListBuilder().Float("Speed", 1.0f).String("Label", "hello").Bool("On", 1).Int("Count", 3));
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        SThing thing;
        ByteStream data(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        EXPECT_FALSE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
        EXPECT_LT(std::strlen(thing.macLabel), sizeof(thing.macLabel));
    }
}

TEST_F(PropertyListSerializeTest, AnUnknownTypeIdFailsTheListAndReadsNothingAfterIt)
{
    ByteStream data(Encode(PropertyListBuilder().Float("Speed", 4.0f).Raw("Odd", 77, {0, 0, 0, 1}).Int("Count", 3)));
    EXPECT_FALSE(PropertyListSerialize::Read(&mThing, &mList, &data.Get()));
    EXPECT_EQ(mThing.mfSpeed, 4.0f); // items before it stay applied
    EXPECT_EQ(mThing.miCount, -1);
}

TEST_F(PropertyListSerializeTest, ATypeWithoutASkipIsConsumedThroughATemporaryProperty)
{
    // A type of four-byte values registered without a skip function.
    constexpr uint32_t kPlainType = 901; // not the factory test's id: registrations last the whole run
    if (!PropertyFactory::IsRegistered(kPlainType))
        PropertyFactory::RegisterPropertyType(kPlainType, "PLAIN", CreateFloatProperty, DestroyFloatProperty, nullptr,
                                              nullptr);
    ByteStream data(Encode(PropertyListBuilder().Raw("Odd", kPlainType, {0, 0, 0, 1}).Int("Count", 3)));
    EXPECT_TRUE(PropertyListSerialize::Read(&mThing, &mList, &data.Get()));
    EXPECT_EQ(mThing.miCount, 3);
    EXPECT_EQ(data.Position(), data.Size());
    ByteStream cut(Encode(PropertyListBuilder().Raw("Odd", kPlainType, {0, 0})));
    EXPECT_FALSE(PropertyListSerialize::Read(&mThing, &mList, &cut.Get()));
}

TEST_F(PropertyListSerializeTest, AStringLengthBeyondTheDataFailsWithoutOverrunningTheField)
{
    Qorv::Tools::DiscBytes out;
    out.PutU32(2);
    out.PutName("Label");
    out.PutU32(StringProperty::kTypeId);
    out.PutU32(0xFFFFFFF0u);
    out.PutBytes(std::string(100, 'z').data(), 100);
    for (const char* name : {"Label", "Elsewhere"})
    {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = out.Bytes();
        std::memcpy(bytes.data() + 4, name, std::strlen(name) + 1);
        SThing thing;
        ByteStream data(bytes);
        EXPECT_FALSE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
        EXPECT_LT(std::strlen(thing.macLabel), sizeof(thing.macLabel));
    }
}

} // namespace
