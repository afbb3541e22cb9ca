/*
 * Covers the naming of objects, their lookup in the registry, and runtime type queries. A name is
 * hashed to a bucket, and within the bucket an exact comparison decides, so names with equal
 * hashes can live side by side. The tests also follow a registered object through renaming and
 * destruction, both of which have to keep its registry entry in step. The type tests check that a
 * query returns the address of the requested base, not just a yes or no.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "framework/object/CLocatable.h"
#include "framework/object/CLocator.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class NamedObjectTest : public QorvTest::ObjectModelTest
{
protected:
    // SetUp creates the registry only if there is none, so it carries over from test to test.
    // Entries left behind would be visible to later tests.
    CObjectRegistry& Registry() { return *CObjectRegistry::spCurrentManager; }
};

struct SHashCase
{
    const char* mpName;
    uint32_t muHash;
    uint32_t muBucket;
};

// The first character has weight 1, the next 5, then 25 and so on. "Grunt" gives 71 + 114*5 +
// 117*25 + 110*125 + 116*625 = 89816, which is 0x15ED8, and its low ten bits are 728. The byte E9
// counts as -23, which wraps to 0xFFFFFFE9 and lands in bucket 1024 - 23 = 1001.
TEST(ObjectRegistryHash, SumsSignedCharactersTimesPowersOfFiveAndTakesTheLowTenBits)
{
    const SHashCase cases[] = {
        {"", 0, 0},
        {"A", 65, 65},
        {"Grunt", 0x15ED8, 728},
        {"\xE9", 0xFFFFFFE9, 1001}, // a high byte counts as negative
        {"CLocator0", 0x1C728E3, 227},
    };
    for (const SHashCase& c : cases)
    {
        EXPECT_EQ(c.muHash, CObjectRegistry::Hash(c.mpName)) << '"' << c.mpName << '"';
        EXPECT_EQ(c.muBucket, CObjectRegistry::BucketOf(c.mpName)) << '"' << c.mpName << '"';
    }
}

// A refused object stays unregistered but keeps its name, so its destructor must not clear the
// entry by name alone. Lookup respects case and does not accept a prefix.
TEST_F(NamedObjectTest, RegistryFindsExactNamesAndTheFirstOfTwoEqualNamesKeepsIt)
{
    auto* first = new CNamedObject();
    auto* second = new CNamedObject();
    first->SetName("Gate");
    second->SetName("Gate");
    EXPECT_TRUE(Registry().AddObject(first));
    EXPECT_FALSE(Registry().AddObject(second));
    EXPECT_FALSE(Registry().AddObject(nullptr));
    EXPECT_EQ(first, Registry().GetObjectByName("Gate"));
    EXPECT_EQ(nullptr, Registry().GetObjectByName("gate"));
    EXPECT_EQ(nullptr, Registry().GetObjectByName("Gat"));

    delete second; // its destruction leaves the first one's entry
    EXPECT_EQ(first, Registry().GetObjectByName("Gate"));
    delete first;
    EXPECT_EQ(nullptr, Registry().GetObjectByName("Gate"));
}

TEST_F(NamedObjectTest, NamesSharingABucketAreFoundAndRemovedIndependently)
{
    // Both names hash to 587: 97 + 98*5 for "ab" and 102 + 97*5 for "fa". The assertion guards the
    // premise of the test, since without a shared bucket it would prove nothing.
    ASSERT_EQ(CObjectRegistry::BucketOf("ab"), CObjectRegistry::BucketOf("fa"));
    CNamedObject ab, fa;
    ab.SetName("ab");
    fa.SetName("fa");
    Registry().AddObject(&ab);
    Registry().AddObject(&fa);
    EXPECT_EQ(&ab, Registry().GetObjectByName("ab"));
    EXPECT_EQ(&fa, Registry().GetObjectByName("fa"));
    // Removing one entry must leave the other reachable in the same bucket.
    Registry().RemoveObject(&fa);
    EXPECT_EQ(&ab, Registry().GetObjectByName("ab"));
    EXPECT_EQ(nullptr, Registry().GetObjectByName("fa"));
}

TEST_F(NamedObjectTest, RenamingARegisteredObjectMovesItsEntry)
{
    auto* object = new CNamedObject();
    object->SetName("Before");
    Registry().AddObject(object);
    // Renaming changes the bucket, so the entry has to move with it. A stale one would keep
    // answering to the old name and would survive the deletion below.
    object->SetName("After");
    EXPECT_EQ(nullptr, Registry().GetObjectByName("Before"));
    EXPECT_EQ(object, Registry().GetObjectByName("After"));
    delete object;
    EXPECT_EQ(nullptr, Registry().GetObjectByName("After"));
}

struct SNameCase
{
    const char* mpBase;
    unsigned int muN;
    std::string mExpected;
};

// A generated name is "@", the base, "_" and the number in lower-case hex, and only the base is
// shortened to fit 31 characters. With 0x1234, the "@" and "_1234" take 6, leaving 25 for the
// base. With 0xFFFFFFFF they take 10, leaving 21. A base of 29 with suffix "_0" loses one
// character.
TEST_F(NamedObjectTest, NamesAreCutTo31CharactersAndGeneratedNamesKeepTheirSuffix)
{
    const std::string base32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef";
    const std::string base29 = base32.substr(0, 29);
    // The rows keep raw pointers into base32 and base29, so both strings have to outlive the
    // table.
    const SNameCase cases[] = {
        {"Grunt", 26, "@Grunt_1a"},
        {"Grunt", 0, "@Grunt_0"},
        {base32.c_str(), 0x1234, "@" + base32.substr(0, 25) + "_1234"},
        {base32.c_str(), 0xFFFFFFFF, "@" + base32.substr(0, 21) + "_ffffffff"},
        {base29.c_str(), 0, "@" + base32.substr(0, 28) + "_0"},
        {"", 1, "@_1"},
    };
    CNamedObject object;
    EXPECT_STREQ("NONAME", object.GetName());
    for (const SNameCase& c : cases)
    {
        object.GenerateName(c.mpBase, c.muN);
        EXPECT_EQ(c.mExpected, object.GetName()) << c.mpBase << " " << c.muN;
        EXPECT_LE(std::strlen(object.GetName()), 31u);
    }
    // A plain SetName has no suffix to protect and simply keeps the first 31 characters.
    object.SetName(base32.c_str());
    EXPECT_EQ(base32.substr(0, 31), object.GetName());
    EXPECT_STREQ(object.GetName(), object.GetDebugName());
}

TEST_F(NamedObjectTest, PlacedNamedObjectIsRegisteredAndTakesStartEnabled)
{
    auto* object = static_cast<CNamedObject*>(CObjectArchetype::CreateObOf<CNamedObject>());
    // The flag is a static input read during placement. It is reset before the assertions, because
    // a failing ASSERT leaves the function and would otherwise pass the value on to later tests.
    CNamedObject::sbStartEnabled = true;
    const bool placed = CNamedObject::StaticPostStuffOf<CNamedObject>(object);
    CNamedObject::sbStartEnabled = false;
    ASSERT_TRUE(placed);
    EXPECT_EQ(CGameObject::kFlagUserEnable, object->GetFlags() & CGameObject::kFlagUserEnable);
    // Placement records the user's enable flag but does not enable the object yet.
    EXPECT_FALSE(object->IsEnabled());
    EXPECT_EQ(object, Registry().GetObjectByName(object->GetName()));
}

// The lookup respects case, and an unknown or null name gives null.
TEST(RuntimeTypeInfo, FindsClassesByExactNameOnly)
{
    EXPECT_EQ(&CGameObject::s_ClassInfo, CRuntimeTypeInfo::GetRTTI("CGameObject"));
    EXPECT_EQ(&CLocator::s_ClassInfo, CRuntimeTypeInfo::GetRTTI("CLocator"));
    EXPECT_EQ(nullptr, CRuntimeTypeInfo::GetRTTI("cgameobject"));
    EXPECT_EQ(nullptr, CRuntimeTypeInfo::GetRTTI("NoSuchClass"));
    EXPECT_EQ(nullptr, CRuntimeTypeInfo::GetRTTI(nullptr));
}

TEST_F(NamedObjectTest, GetAsAnswersEveryBaseOfTheObjectAndNothingElse)
{
    CGameObject plain;
    CNamedObject named;
    CLocator locator;
    EXPECT_EQ(&plain, plain.GetAs(&CGameObject::s_ClassInfo));
    EXPECT_EQ(nullptr, plain.GetAs(&CNamedObject::s_ClassInfo));
    EXPECT_EQ(&named, named.GetAs(&CGameObject::s_ClassInfo));
    EXPECT_EQ(&named, named.GetAs(&CNamedObject::s_ClassInfo));
    EXPECT_EQ(nullptr, named.GetAs(&CLocatable::s_ClassInfo));

    // A locator has a CGameObject part and a CLocatable part at different addresses. GetAs must
    // return the address of the part asked for, whichever view it is called through, so the
    // expected values are turned into void* to compare raw addresses.
    CGameObject* asObject = &locator;
    CLocatable* asLocatable = &locator;
    EXPECT_EQ(&CLocator::s_ClassInfo, asObject->GetClassID());
    EXPECT_EQ(&CLocator::s_ClassInfo, asLocatable->GetClassID());
    EXPECT_EQ(static_cast<void*>(asObject), locator.GetAs(&CGameObject::s_ClassInfo));
    EXPECT_EQ(static_cast<void*>(asLocatable), locator.GetAs(&CLocatable::s_ClassInfo));
    EXPECT_EQ(static_cast<void*>(asObject), asLocatable->GetAs(&CGameObject::s_ClassInfo));
    EXPECT_EQ(static_cast<void*>(static_cast<CPlacedLocatable*>(&locator)),
              locator.GetAs(&CPlacedLocatable::s_ClassInfo));
    // CObjectArchetype is a class of its own and not a base of CLocator, so the answer is null.
    EXPECT_EQ(nullptr, locator.GetAs(&CObjectArchetype::s_ClassInfo));
    EXPECT_EQ(nullptr, locator.GetAs(&locator)); // not a class info at all
}

} // namespace
