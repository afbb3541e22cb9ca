/*
 * Checks the factory's registrations: the engine's seven types have fixed ids and names, an
 * unregistered id creates nothing, and a second registration of an id does not replace the first.
 * Counting destroy functions show which registration a property is destroyed through.
 * Registrations last for the whole process, so the test type uses an id of its own.
 */
#include <gtest/gtest.h>

#include "engine/core/property/types/IntProperty.h"
#include "engine/core/system/Status.h"
#include "tests/engine/core/property/PropertyFixture.h"

using namespace Qorv;

namespace {

int giFirstDestroyed = 0;
int giSecondDestroyed = 0;
constexpr uint32_t kTestType = 900;

Property* CreateFirst(bool)
{
    return new IntPropertyLocalStorage();
}
// Returns null, so a factory that used the second registration would fail the test's null check.
Property* CreateSecond(bool)
{
    return nullptr;
}
void DestroyFirst(Property* property)
{
    ++giFirstDestroyed;
    delete property;
}
void DestroySecond(Property* property)
{
    ++giSecondDestroyed;
    delete property;
}

// IntPropertyLocalStorage answers type 1; this one answers the test type.
class TestTypeProperty : public IntPropertyLocalStorage
{
public:
    uint32_t GetType() const override { return kTestType; }
};

Property* CreateTestType(bool)
{
    return new TestTypeProperty();
}

TEST(PropertyFactoryTest, InitAndTheEngineTypesReportSuccess)
{
    Status status;
    PropertyFactory::Init(&status);
    EXPECT_TRUE(status.Succeeded());
    Status types;
    CoreProperties::Init(&types);
    EXPECT_TRUE(types.Succeeded());
    const char* names[] = {"QORV_PROPTYPE_FLOAT",  "QORV_PROPTYPE_INT",    "QORV_PROPTYPE_BOOL",  "QORV_PROPTYPE_ENUM",
                           "QORV_PROPTYPE_VECTOR", "QORV_PROPTYPE_MATRIX", "QORV_PROPTYPE_STRING"};
    // The position in the names array is the type id, so the array's order matters: float is 0 and
    // string is 6.
    for (uint32_t id = 0; id < 7; ++id)
    {
        EXPECT_STREQ(PropertyFactory::GetTypeName(id), names[id]);
        Property* bound = PropertyFactory::CreateProperty(id, false);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->GetType(), id);
        EXPECT_EQ(bound->GetOffset(), 0u);
        EXPECT_FALSE(bound->IsAddressMode());
        PropertyFactory::DestroyProperty(bound);
    }
    EXPECT_EQ(PropertyFactory::CreateProperty(12345, true), nullptr);
}

TEST(PropertyFactoryTest, TheEarliestRegistrationOfAnIdWins)
{
    // The counters are globals and would keep their counts if the test were repeated in one
    // process.
    giFirstDestroyed = giSecondDestroyed = 0;
    PropertyFactory::RegisterPropertyType(kTestType, "FIRST", CreateTestType, DestroyFirst, nullptr, nullptr);
    PropertyFactory::RegisterPropertyType(kTestType, "SECOND", CreateSecond, DestroySecond, nullptr, nullptr);
    Property* property = PropertyFactory::CreateProperty(kTestType, true);
    ASSERT_NE(property, nullptr);
    PropertyFactory::DestroyProperty(property);
    EXPECT_EQ(giFirstDestroyed, 1);
    EXPECT_EQ(giSecondDestroyed, 0);
    EXPECT_STREQ(PropertyFactory::GetTypeName(kTestType), "FIRST");
    (void)CreateFirst;
}

} // namespace
