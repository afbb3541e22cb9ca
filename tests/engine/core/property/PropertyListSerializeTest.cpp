/*
 * Feeds encoded property lists to PropertyListSerialize::Read and checks which fields change, how
 * far the stream moves and whether the read succeeds. A PropertyListBuilder describes the items,
 * Encode turns them into bytes, ByteStream holds those, and a PropertyList says where values go:
 * to an offset in the object passed, or to a fixed address. The first half covers matching,
 * skipping and damaged data; the second covers values that break their declaration, with
 * LogCapture collecting the warnings. That half also relies on the current name, id and refused
 * mark kept by PropertyObjectFactory outside the list.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListSerialize.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/MatrixProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/support/LogCapture.h"

using namespace Qorv;
using Qorv::Tools::PropertyListBuilder;
using QorvTest::ByteStream;
using QorvTest::Encode;

namespace {

const char kLongName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"; // 31 characters
const float kRows[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};

// The initial values differ from what the tests write, so a field that was left alone can be told
// from one that was set.
struct SThing
{
    float mfSpeed = -1.0f;
    int32_t miCount = -1;
    bool mbOn = false;
    // Room for 31 characters and the terminator, the limit that the long string row and the
    // damaged data tests check against.
    char macLabel[32] = "unset";
    int32_t miLong = -1;
};

class PropertyListSerializeTest : public testing::Test
{
protected:
    // Binds by offset, so the list belongs to no particular SThing: the object passed to Read
    // supplies the base, and one list serves many objects.
    void SetUp() override
    {
        QorvTest::InitPropertyTypes();
        _add(FloatProperty::kTypeId, "Speed", offsetof(SThing, mfSpeed));
        _add(IntProperty::kTypeId, "Count", offsetof(SThing, miCount));
        _add(BoolProperty::kTypeId, "On", offsetof(SThing, mbOn));
        _add(StringProperty::kTypeId, "Label", offsetof(SThing, macLabel));
        _add(IntProperty::kTypeId, kLongName, offsetof(SThing, miLong));
    }

    // ASSERT macros need a function returning void, and a failure leaves this helper only: SetUp
    // would still go on to its next property.
    void _add(uint32_t type, const char* name, size_t offset)
    {
        Property* property = PropertyFactory::CreateProperty(type, false);
        ASSERT_NE(property, nullptr);
        property->SetName(name);
        property->SetOffset(static_cast<unsigned int>(offset));
        ASSERT_TRUE(mList.AddProperty(property));
    }

    // gtest builds a new fixture for each test, so each starts with an empty list and an untouched
    // thing.
    PropertyList mList;
    SThing mThing;
};

// One row: mAddItem puts the item under test into the list, and mCheck looks at the object after
// the read.
struct SMatchCase
{
    const char* mpWhat;
    std::function<void(PropertyListBuilder&)> mAddItem;
    std::function<void(const SThing&)> mCheck;
};

TEST_F(PropertyListSerializeTest, MatchesByNameAndTypeAndConsumesEveryOtherItemExactly)
{
    // Declared before the table because the lambdas capture it by reference; it supplies the
    // defaults for rows whose item must not be stored.
    const SThing untouched;
    // Names count in their first 31 characters: the long name with "-tail" has 36 and still
    // reaches miLong. A string of 40 characters is cut to the 31 that fit, dropping the nine b's.
    // An item that matches by name but not by type is skipped by its own size, even a string of
    // 300 characters.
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
        // The whole block must be used up, so the last item may not leave bytes behind either.
        EXPECT_EQ(data.Position(), data.Size());
    }
}

TEST_F(PropertyListSerializeTest, AnEmptyListReadsOnlyItsCount)
{
    std::vector<uint8_t> bytes = Encode(PropertyListBuilder());
    // An empty list is just its four-byte count. These extra bytes stand for whatever follows in a
    // stream, and the read must leave them for the next reader.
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
    // Binds the property to a fixed address instead of an offset, which is why the read below can
    // pass a null object and still store 42.
    property->SetAddress(&sScratch);
    list.AddProperty(property);

    ByteStream data(Encode(PropertyListBuilder().Int("Scratch", 42)));
    ASSERT_TRUE(PropertyListSerialize::Read(nullptr, &list, &data.Get()));
    EXPECT_EQ(sScratch, 42);
}

// An offset needs a base, so with a null object there is nowhere to store these values. The read
// still succeeds and steps over each item to the end of the data.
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
    // Covers each length from nothing up to one byte short of the whole, so the cut falls inside
    // the count, the names, the type ids and the values in turn.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        SThing thing;
        ByteStream data(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        EXPECT_FALSE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
        // Cuts inside the string are the reason for this check: the label must still end with a
        // terminator within its 32 bytes after a failed read.
        EXPECT_LT(std::strlen(thing.macLabel), sizeof(thing.macLabel));
    }
}

// The size of a value is known through its type. With 77 unregistered, the reader cannot find
// where the next item starts, so it has to give up the list rather than guess.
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
    // The guard keeps a repeated run in the same process from registering the id a second time.
    if (!PropertyFactory::IsRegistered(kPlainType))
        PropertyFactory::RegisterPropertyType(kPlainType, "PLAIN", CreateFloatProperty, DestroyFloatProperty, nullptr,
                                              nullptr);
    // No property is called "Odd", so the item has to be stepped over. Without a skip function, a
    // float property made for the purpose reads the four bytes, and Count is then found in the
    // right place.
    ByteStream data(Encode(PropertyListBuilder().Raw("Odd", kPlainType, {0, 0, 0, 1}).Int("Count", 3)));
    EXPECT_TRUE(PropertyListSerialize::Read(&mThing, &mList, &data.Get()));
    EXPECT_EQ(mThing.miCount, 3);
    EXPECT_EQ(data.Position(), data.Size());
    // Two bytes are too few for the temporary float, and that failure must reach the caller
    // instead of being lost in the skipping.
    ByteStream cut(Encode(PropertyListBuilder().Raw("Odd", kPlainType, {0, 0})));
    EXPECT_FALSE(PropertyListSerialize::Read(&mThing, &mList, &cut.Get()));
}

TEST_F(PropertyListSerializeTest, AStringLengthBeyondTheDataFailsWithoutOverrunningTheField)
{
    Qorv::Tools::DiscBytes out;
    out.PutU32(2);
    out.PutName("Label");
    out.PutU32(StringProperty::kTypeId);
    // The length claims 4294967280 characters while 100 follow. It must not be trusted for the
    // copy, nor for moving the position forward.
    out.PutU32(0xFFFFFFF0u);
    out.PutBytes(std::string(100, 'z').data(), 100);
    // The same bytes take both paths: "Label" is read into its field, while "Elsewhere" matches no
    // property and is skipped. Each path has to notice the false length.
    for (const char* name : {"Label", "Elsewhere"})
    {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = out.Bytes();
        // Writes the name over the old one just behind the four-byte count. "Elsewhere" with its
        // terminator takes 10 bytes, which must stay within the name field or the type id behind
        // it would be damaged.
        std::memcpy(bytes.data() + 4, name, std::strlen(name) + 1);
        SThing thing;
        ByteStream data(bytes);
        EXPECT_FALSE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
        EXPECT_LT(std::strlen(thing.macLabel), sizeof(thing.macLabel));
    }
}

} // namespace

namespace {

// Each initial value is itself allowed by the declarations in SetUp, such as 2 for the layer out
// of 0, 2 and 5, and differs from the refused values, so a kept default can be recognised.
struct SDeclared
{
    float mfMass = 1.0f;
    float mfRelease = 0.5f;
    int32_t miShape = 1;
    int32_t miPasses = 4;
    int32_t miLayer = 2;
    int32_t miMode = 0;
    Vector3 mOffset{1.0f, 2.0f, 3.0f};
    Matrix4 mPlace = Matrix4::IDENTITY;
};

// Each value against its declaration: another type, an enum outside its
// values, a float, vector or matrix that is not finite, a zero matrix and a
// number outside its registered range are each refused with one warning naming
// the object, the property and the value; the field keeps its default, the
// items after it are still read, and a property registered to refuse its
// object (a matrix always: it places the object) marks the object refused.
class DeclaredValueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::InitPropertyTypes();
        _add(FloatProperty::kTypeId, "Mass", offsetof(SDeclared, mfMass))
            ->SetRange(0.001, 1.0e7, Property::kFailObject);
        // Has no range, so the refusals left for it are a wrong type and a value that is not
        // finite.
        _add(FloatProperty::kTypeId, "Release Time", offsetof(SDeclared, mfRelease));
        _add(EnumProperty::kTypeId, "Shape", offsetof(SDeclared, miShape))->SetRange(0, 3);
        _add(IntProperty::kTypeId, "Blur Passes", offsetof(SDeclared, miPasses))->SetRange(0, 160);
        // Static, so the array is still there when the values are checked after SetUp has
        // returned.
        static const int32_t kLayers[] = {0, 2, 5};
        ASSERT_NE(nullptr,
                  mList.AddNewEnumProperty("Layer", offsetof(SDeclared, miLayer), PropertyValues::List(kLayers)));
        // Count(3) allows 0, 1 and 2; the value 3 is already outside.
        ASSERT_NE(nullptr, mList.AddNewEnumProperty("Mode", offsetof(SDeclared, miMode), PropertyValues::Count(3),
                                                    Property::kFailObject));
        _add(VectorProperty::kTypeId, "Offset", offsetof(SDeclared, mOffset));
        _add(MatrixProperty::kTypeId, "Matrix", offsetof(SDeclared, mPlace));
        // Warnings quote this name, so the expected texts below begin with "Crate".
        PropertyObjectFactory::SetCurrentName("Crate");
    }
    // Name and id are state of the factory and not of the fixture, so they are put back for the
    // tests that follow.
    void TearDown() override
    {
        PropertyObjectFactory::SetCurrentName("");
        PropertyObjectFactory::SetCurrentId(0);
    }
    // Returns the property so that SetRange can be chained to it. That rules out ASSERT macros,
    // which need a void function, so failures are recorded with EXPECT.
    Property* _add(uint32_t type, const char* name, size_t offset)
    {
        Property* property = PropertyFactory::CreateProperty(type, false);
        EXPECT_NE(property, nullptr);
        property->SetName(name);
        property->SetOffset(static_cast<unsigned int>(offset));
        EXPECT_TRUE(mList.AddProperty(property));
        return property;
    }

    PropertyList mList;
};

// An integer whose other values all read as its first one takes that value, and says so.
TEST_F(DeclaredValueTest, AValueOutsideItsValuesCanReadAsTheFirst)
{
    // Starts at an allowed value that neither read should leave behind: 3 must be stored as it is,
    // and 7 must become 0, the first of the range.
    int32_t carry = 2;
    Property* property = mList.AddNewEnumPropertyAt("Carry", &carry, PropertyValues::Range(0, 3), Property::kUseFirst);
    ASSERT_NE(nullptr, property);
    QorvTest::LogCapture log;
    for (const int32_t value : {3, 7})
    {
        SDeclared thing;
        PropertyListBuilder builder;
        builder.Enum("Carry", value);
        ByteStream data(Encode(builder));
        ASSERT_TRUE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
        EXPECT_EQ(value == 3 ? 3 : 0, carry);
    }
    // One warning for two reads: 3 is the upper end of the range and still inside it, so only 7 is
    // reported.
    EXPECT_EQ((std::vector<std::string>{"Property: \"Crate\" property \"Carry\": 7 is outside 0 to 3; 0 used"}),
              log.Texts(Log::kWarning));
    EXPECT_FALSE(PropertyObjectFactory::GetCurrentContext().mbRefused);
}

// An enum whose other values all mean something to its class stores them as read, quietly.
TEST_F(DeclaredValueTest, AnEnumThatTakesOtherValuesStoresThemAsRead)
{
    int32_t detect = 0;
    ASSERT_NE(nullptr, mList.AddNewEnumPropertyAt("Detect", &detect, PropertyValues::Range(0, 5),
                                                  Property::kTakeOthers));
    QorvTest::LogCapture log;
    // 7 and -3 lie on either side of the range 0 to 5 and 4 lies within it; the three are stored
    // alike.
    for (const int32_t value : {7, -3, 4})
    {
        SDeclared thing;
        PropertyListBuilder builder;
        builder.Enum("Detect", value);
        ByteStream data(Encode(builder));
        ASSERT_TRUE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
        EXPECT_EQ(value, detect);
    }
    EXPECT_TRUE(log.Texts(Log::kWarning).empty());
    EXPECT_FALSE(PropertyObjectFactory::GetCurrentContext().mbRefused);
}

// A class-wide record is filled object after object: a refused value puts the field back to
// what it held when it was bound, not to what the object before left there, whatever refuses
// it (its values, its finiteness, another type).
TEST_F(DeclaredValueTest, ARefusedValueInAClassWideRecordGoesBackToItsDefault)
{
    static struct SRecord
    {
        int32_t miAlign = 0;
        float mfRadius = 0.5f;
        Vector3 mSize{1.0f, 1.0f, 1.0f};
        char macTag[8] = "none";
    } record;
    // The record is static and keeps its contents in a repeated run. It has to be reset before the
    // properties are bound, since the value held at binding becomes the default.
    record = SRecord();
    ASSERT_NE(nullptr, mList.AddNewEnumPropertyAt("Align", &record.miAlign, PropertyValues::Range(0, 2)));
    ASSERT_NE(nullptr, mList.AddNewPropertyAt(FloatProperty::kTypeId, "Radius", &record.mfRadius));
    ASSERT_NE(nullptr, mList.AddNewPropertyAt(VectorProperty::kTypeId, "Size", &record.mSize));
    ASSERT_NE(nullptr, mList.AddNewStringPropertyAt("Tag", record.macTag, sizeof record.macTag));
    // A copy of the list's property binds the same field and keeps the same default.
    Property* clone = mList.FindProperty("Align")->Clone();
    ASSERT_NE(nullptr, clone);
    const float inf = std::numeric_limits<float>::infinity();

    // The object passed is new for each read, but the properties are bound to addresses, so the
    // values collect in the shared record.
    const auto read = [this](const PropertyListBuilder& builder) {
        SDeclared thing;
        ByteStream data(Encode(builder));
        ASSERT_TRUE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
    };
    // Moves each field off its default first. Otherwise a refused value that merely left the field
    // alone would look the same as one that put the default back.
    read(PropertyListBuilder().Enum("Align", 2).Float("Radius", 3.0f).Vector("Size", 4, 5, 6).String("Tag", "boxy"));
    EXPECT_EQ(2, record.miAlign);
    EXPECT_STREQ("boxy", record.macTag);
    // Capturing starts after the valid read, so the count at the end covers the refusals below.
    QorvTest::LogCapture log;
    read(PropertyListBuilder().Enum("Align", 9).Float("Radius", inf).Vector("Size", 0, inf, 0));
    EXPECT_EQ(0, record.miAlign);
    EXPECT_EQ(0.5f, record.mfRadius);
    EXPECT_TRUE(Vector3(1.0f, 1.0f, 1.0f) == record.mSize);
    read(PropertyListBuilder().String("Tag", "boxy"));
    // An int where a string is declared: the refusal is by type, and the tag goes from "boxy" back
    // to "none".
    read(PropertyListBuilder().Int("Tag", 3));
    EXPECT_STREQ("none", record.macTag);
    read(PropertyListBuilder().Enum("Align", 1));
    // The same for the enum: 1 was stored by the read before, and the float takes it back to 0 and
    // not to 1.
    read(PropertyListBuilder().Float("Align", 2.0f));
    EXPECT_EQ(0, record.miAlign);
    // Sets the field directly, away from the default the clone took over. Refusing 5 through the
    // clone must give 0, which shows that the clone uses the value from the first binding and not
    // the current one.
    record.miAlign = 2;
    PropertyList copies;
    ASSERT_TRUE(copies.AddProperty(clone));
    SDeclared thing;
    ByteStream data(Encode(PropertyListBuilder().Enum("Align", 5)));
    ASSERT_TRUE(PropertyListSerialize::Read(&thing, &copies, &data.Get()));
    EXPECT_EQ(0, record.miAlign);

    const std::vector<std::string> warnings = log.Texts(Log::kWarning);
    // Three warnings from the read with 9 and the two infinities, one from the int tag, one from
    // the float align and one from the clone.
    ASSERT_EQ(6u, warnings.size());
    for (const std::string& warning : warnings)
        EXPECT_NE(std::string::npos, warning.find("; default kept")) << warning;
}

TEST_F(DeclaredValueTest, AValueAgainstItsDeclarationIsRefusedWithOneWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last row is not zero, yet the matrix counts as a zero matrix because its three axes are.
    const float zero[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 6, 7}};
    // The axes are valid and the NaN sits in the last row, so the check for finite values has to
    // cover that row too.
    const float notFinite[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {nan, 0, 0}};
    struct SCase
    {
        const char* mpWhat;
        std::function<void(PropertyListBuilder&)> mAdd;
        const char* mpWarning; // after "Property: "; null for none
        bool mbRefusesObject;
    };
    // The layer 1 lies between listed values and is refused all the same, since a list is not a
    // range. A NaN mass is reported as not finite rather than out of range, so that check takes
    // precedence. Whether a row refuses the object depends on the property: mass and mode were
    // registered with kFailObject, while shape and layer were not.
    const SCase cases[] = {
        {"in range",
         [](PropertyListBuilder& b) {
             b.Float("Mass", 70).Enum("Shape", 3).Int("Blur Passes", 0).Enum("Layer", 5).Enum("Mode", 2);
         },
         nullptr, false},
        {"enum between its listed values", [](PropertyListBuilder& b) { b.Enum("Layer", 1); },
         "\"Crate\" property \"Layer\": 1 is not one of 0, 2, 5; default kept", false},
        {"enum past its count", [](PropertyListBuilder& b) { b.Enum("Mode", 3); },
         "\"Crate\" property \"Mode\": 3 is outside 0 to 2; object refused", true},
        {"enum of -1", [](PropertyListBuilder& b) { b.Enum("Shape", -1); },
         "\"Crate\" property \"Shape\": -1 is outside 0 to 3; default kept", false},
        {"enum of 99", [](PropertyListBuilder& b) { b.Enum("Shape", 99); },
         "\"Crate\" property \"Shape\": 99 is outside 0 to 3; default kept", false},
        {"negative count", [](PropertyListBuilder& b) { b.Int("Blur Passes", -2); },
         "\"Crate\" property \"Blur Passes\": -2 is outside 0 to 160; default kept", false},
        {"NaN release time", [nan](PropertyListBuilder& b) { b.Float("Release Time", nan); },
         "\"Crate\" property \"Release Time\": nan is not finite; default kept", false},
        {"infinite vector", [inf](PropertyListBuilder& b) { b.Vector("Offset", 0, inf, 0); },
         "\"Crate\" property \"Offset\": component inf is not finite; default kept", false},
        {"NaN in a matrix", [&](PropertyListBuilder& b) { b.Matrix("Matrix", notFinite); },
         "\"Crate\" property \"Matrix\": component nan is not finite; object refused", true},
        {"zero matrix", [&](PropertyListBuilder& b) { b.Matrix("Matrix", zero); },
         "\"Crate\" property \"Matrix\": a zero matrix has no axes; object refused", true},
        {"mass of 0", [](PropertyListBuilder& b) { b.Float("Mass", 0); },
         "\"Crate\" property \"Mass\": 0 is outside 0.001 to 10000000; object refused", true},
        {"mass of -10", [](PropertyListBuilder& b) { b.Float("Mass", -10); },
         "\"Crate\" property \"Mass\": -10 is outside 0.001 to 10000000; object refused", true},
        {"NaN mass", [nan](PropertyListBuilder& b) { b.Float("Mass", nan); },
         "\"Crate\" property \"Mass\": nan is not finite; object refused", true},
        {"vector where a matrix is declared", [](PropertyListBuilder& b) { b.Vector("Matrix", 1, 2, 3); },
         "\"Crate\" property \"Matrix\": a value of type vector where matrix is declared; object refused", true},
        {"int where a float is declared", [](PropertyListBuilder& b) { b.Int("Release Time", 3); },
         "\"Crate\" property \"Release Time\": a value of type int where float is declared; default kept", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        // A refusal must not carry over between rows: the count row marks the object refused, and
        // the row after it expects no mark. The id is therefore set anew before each read, as for
        // another object.
        PropertyObjectFactory::SetCurrentId(0x10);
        SDeclared thing;
        PropertyListBuilder builder;
        c.mAdd(builder);
        // The "negative count" row already holds an item of this name. Its -2 is refused and the 7
        // then stored, so passes ends at 7 in each row and is left out of the comparison with the
        // defaults.
        builder.Int("Blur Passes", 7); // still read after a refused item
        ByteStream data(Encode(builder));
        // Created per row, so it holds the warnings of this read alone.
        QorvTest::LogCapture log;
        ASSERT_TRUE(PropertyListSerialize::Read(&thing, &mList, &data.Get()));
        const std::vector<std::string> warnings = log.Texts(Log::kWarning);
        if (c.mpWarning)
        {
            ASSERT_EQ(1u, warnings.size());
            EXPECT_EQ(std::string("Property: ") + c.mpWarning, warnings[0]);
            const SDeclared defaults;
            if (std::string(c.mpWhat) != "in range")
            {
                EXPECT_EQ(defaults.mfMass, thing.mfMass);
                EXPECT_EQ(defaults.mfRelease, thing.mfRelease);
                EXPECT_EQ(defaults.miShape, thing.miShape);
                EXPECT_EQ(defaults.miLayer, thing.miLayer);
                EXPECT_EQ(defaults.miMode, thing.miMode);
                EXPECT_TRUE(defaults.mOffset == thing.mOffset);
                // Compares the bytes of the whole matrix, so a refused one may not have changed
                // even a single component.
                EXPECT_EQ(0, std::memcmp(&defaults.mPlace, &thing.mPlace, sizeof thing.mPlace));
            }
        }
        else
        {
            EXPECT_TRUE(warnings.empty());
        }
        EXPECT_EQ(7, thing.miPasses);
        EXPECT_EQ(c.mbRefusesObject, PropertyObjectFactory::GetCurrentContext().mbRefused);
        // A refused item must still be consumed to its full size, or the position would not end at
        // the last byte.
        EXPECT_EQ(data.Position(), data.Size());
    }
}

} // namespace
