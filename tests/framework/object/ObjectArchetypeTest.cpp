/*
 * Checks how an archetype produces instances: it makes the object, names it from its own name and
 * a shared counter, initialises it and returns it to the caller. A configurable archetype covers
 * the outcomes of that path, namely nothing made, a failing initialisation, an object without a
 * name and a locatable. The naming counter is static, so the fixture sets it to a known value
 * before each test.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A named instance that records its archetype and can fail its initialisation.
class TestNamed : public CNamedObject
{
public:
    // The user enable is requested up front, so a successfully made instance comes back enabled. A
    // nonzero initResult makes its initialisation fail.
    explicit TestNamed(uint32_t initResult) : muInitResult(initResult) { UserEnable(); }
    void SetArchetype(CObjectArchetype& archetype) override { mpArchetype = &archetype; }

    CObjectArchetype* mpArchetype = nullptr;
    // Static, because the count has to be readable after the instance itself has been deleted.
    static int siDestroyed;
    ~TestNamed() override { ++siDestroyed; }

protected:
    // The base runs first and its error takes precedence. The configured result applies only when
    // the base has succeeded with 0.
    uint32_t _onInit() override
    {
        const uint32_t result = CNamedObject::_onInit();
        return result != 0 ? result : muInitResult;
    }

private:
    uint32_t muInitResult;
};

int TestNamed::siDestroyed = 0;

// Selects what TestArchetype makes, so one class can drive both the successful and the failing
// paths.
enum class EMakes
{
    kNothing,
    kNamed,
    kFailingNamed,
    kPlain,
    kLocator,
};

class TestArchetype : public CObjectArchetype
{
public:
    // The archetype's own name is the base of the generated ones, which is why instances are
    // called "@Grunt_9" and so on.
    explicit TestArchetype(EMakes makes) : meMakes(makes) { SetName("Grunt"); }

protected:
    // Passes a newly allocated object to the caller, or null for kNothing.
    CGameObject* _makeObject() override
    {
        switch (meMakes)
        {
            case EMakes::kNamed:
                return new TestNamed(0);
            case EMakes::kFailingNamed:
                return new TestNamed(9);
            case EMakes::kPlain:
                return new QorvTest::TestObject("plain");
            case EMakes::kLocator:
                return new CLocator();
            default:
                return nullptr;
        }
    }

private:
    EMakes meMakes;
};

class ObjectArchetypeTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        QorvTest::ObjectModelTest::SetUp();
        // Starting at 9 makes the second name end in "a", which shows that the suffix is
        // hexadecimal.
        CObjectArchetype::suObjectCounter = 9;
        TestNamed::siDestroyed = 0;
    }
};

// MakeObject only names, initialises and enables. The result is neither managed nor registered, so
// the test owns both objects and deletes them itself.
TEST_F(ObjectArchetypeTest, MadeObjectsAreNamedWithConsecutiveCountersInitialisedAndEnabled)
{
    TestArchetype archetype(EMakes::kNamed);
    auto* first = static_cast<TestNamed*>(archetype.MakeObject());
    auto* second = static_cast<TestNamed*>(archetype.MakeObject());
    ASSERT_TRUE(first && second);
    EXPECT_STREQ("@Grunt_9", first->GetName());
    EXPECT_STREQ("@Grunt_a", second->GetName());
    EXPECT_EQ(&archetype, first->mpArchetype);
    EXPECT_TRUE(first->IsEnabled());
    // Not placed, not managed, not registered: the caller decides.
    EXPECT_EQ(0u, first->GetFlags() & (CGameObject::kFlagPlaced | CGameObject::kFlagManaged));
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("@Grunt_9"));
    delete first;
    delete second;
}

// The counter moves only when a name is given out. Neither a null result nor an object that is not
// a CNamedObject uses up a number, so it stays at 9.
TEST_F(ObjectArchetypeTest, NothingMadeOrAnUnnamedObjectLeavesTheCounter)
{
    TestArchetype nothing(EMakes::kNothing);
    EXPECT_EQ(nullptr, nothing.MakeObject());
    EXPECT_EQ(nullptr, nothing.MakeLocatable());
    TestArchetype plain(EMakes::kPlain);
    CGameObject* object = plain.MakeObject();
    ASSERT_NE(nullptr, object);
    EXPECT_STREQ("plain", object->GetDebugName());
    EXPECT_EQ(9u, CObjectArchetype::suObjectCounter);
    delete object;
}

// The instance takes number 9, which moves the counter to 10, and then its initialisation returns
// nonzero. It is deleted once and the number is not handed back.
TEST_F(ObjectArchetypeTest, InstanceThatFailsToInitialiseIsDeletedAndNothingIsReturned)
{
    TestArchetype failing(EMakes::kFailingNamed);
    EXPECT_EQ(nullptr, failing.MakeObject());
    EXPECT_EQ(1, TestNamed::siDestroyed);
    EXPECT_EQ(10u, CObjectArchetype::suObjectCounter); // the name was given before the init
}

TEST_F(ObjectArchetypeTest, MakeLocatableReturnsTheLocatableViewWithTheIdentityPlacement)
{
    TestArchetype locators(EMakes::kLocator);
    CLocatable* locatable = locators.MakeLocatable();
    ASSERT_NE(nullptr, locatable);
    // Position and rotation start with values other than the expected ones, so a getter that wrote
    // nothing would be noticed.
    Qorv::Vector3 pos(5.0f, 5.0f, 5.0f);
    Qorv::Quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    locatable->GetProvidedPos(pos);
    locatable->GetProvidedRot(rot);
    EXPECT_EQ(Qorv::Vector3(0.0f, 0.0f, 0.0f), pos);
    EXPECT_EQ(1.0f, rot.w);
    // CNamedObject and CLocatable are separate bases of the locator, so GetAs supplies the right
    // address. A static_cast between the two would not compile.
    auto* object = static_cast<CNamedObject*>(locatable->GetAs(&CNamedObject::s_ClassInfo));
    ASSERT_NE(nullptr, object);
    EXPECT_STREQ("@Grunt_9", object->GetName());
    Qorv::Matrix4 placement;
    // Reads the static placement matrix back to show that making the locatable leaves it at
    // identity.
    CPlacedLocatable::StuffedMatrixCopy(placement);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Qorv::Matrix4::IDENTITY.m[i], placement.m[i]) << i;
    CGameObject::DestroyObject(object);
}

// A matching name is not enough: "Rock" is registered but is no archetype, so the answer is null,
// just as for an unknown name.
TEST_F(ObjectArchetypeTest, GetArchetypeFindsRegisteredArchetypesOnly)
{
    TestArchetype archetype(EMakes::kNamed);
    CNamedObject notAnArchetype;
    notAnArchetype.SetName("Rock");
    CObjectRegistry::spCurrentManager->AddObject(&archetype);
    CObjectRegistry::spCurrentManager->AddObject(&notAnArchetype);
    EXPECT_EQ(&archetype, CObjectArchetype::GetArchetype("Grunt"));
    EXPECT_EQ(nullptr, CObjectArchetype::GetArchetype("Rock"));
    EXPECT_EQ(nullptr, CObjectArchetype::GetArchetype("Nobody"));
}

} // namespace
