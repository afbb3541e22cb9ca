/*
 * Fires bundles made from a recipe archetype and checks which parts are made, when and where. Each
 * part is a LocatorArchetype that logs its tag in gMade and its locator in gLocators, so the tests
 * read the outcome from these two globals. Recipe and Bundle build the pair under test; Fire then
 * either makes the parts at once or leaves them to later PreCollideUpdate calls on the fixture's
 * own update manager. SetUp clears the logs and the static part yaws, since both outlive a test.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "framework/object/CLocator.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CLocatableBundle.h"
#include "framework/visual/CLocatableBundleArchetype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Qorv::Quat;
using Qorv::Vector3;

namespace {
std::vector<std::string> gMade;
// Grows in step with gMade, one entry per part made. The pointers are only for looking at; nothing
// here deletes through them.
std::vector<CLocator*> gLocators;

// Makes locators and logs its tag for each.
class LocatorArchetype : public CObjectArchetype
{
public:
    explicit LocatorArchetype(const char* tag) : mTag(tag) { SetName(tag); }

protected:
    CGameObject* _makeObject() override
    {
        gMade.push_back(mTag);
        auto* locator = new CLocator();
        gLocators.push_back(locator);
        return locator;
    }

private:
    std::string mTag;
};

// The using-declaration makes _onLink callable from a test, which can then check its return value
// directly.
class ExposedBundleArchetype : public CLocatableBundleArchetype
{
public:
    using CLocatableBundleArchetype::_onLink;
};

Quat yaw(float angle)
{
    Quat q;
    Qorv::QuatFromAxisAngle(q, Vector3(0, 1, 0), angle);
    return q;
}

class LocatableBundleTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        gMade.clear();
        gLocators.clear();
        // Read before the new manager is made, because TearDown puts this value back and spCurrent
        // may name the new one afterwards.
        mpSavedUpdates = CUpdateManager::spCurrent;
        mpUpdates = new CUpdateManager();
        // One test sets an entry of this static table, which would turn the parts of every later
        // test.
        for (float& y : CLocatableBundleArchetype::sfaPartYaw)
            y = 0.0f;
    }
    void TearDown() override
    {
        // Goes first, while the update manager and the part archetypes still exist for the objects
        // that refer to them.
        ObjectModelTest::TearDown();
        delete mpUpdates;
        CUpdateManager::spCurrent = mpSavedUpdates; // the game's manager, when it runs
        for (LocatorArchetype* a : mParts)
            delete a;
    }

    // The fixture owns the archetype and deletes it in TearDown, so a test must not delete one
    // obtained here.
    LocatorArchetype* Part(const char* tag)
    {
        mParts.push_back(new LocatorArchetype(tag));
        return mParts.back();
    }

    // Parts are added by the test afterwards. The recipe is not entered in mParts, so the loop in
    // TearDown does not delete it.
    ExposedBundleArchetype* Recipe(float delay)
    {
        auto* recipe = new ExposedBundleArchetype();
        recipe->SetName("recipe");
        recipe->SetDelay(delay);
        // EXPECT and not ASSERT: the latter returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_EQ(recipe->PostStuff(), 0u);
        return recipe;
    }

    static CLocatableBundle* Bundle(CLocatableBundleArchetype* recipe)
    {
        CGameObject* made = recipe->MakeObject();
        return made ? static_cast<CLocatableBundle*>(made->GetAs(&CLocatableBundle::s_ClassInfo)) : nullptr;
    }

    CUpdateManager* mpUpdates = nullptr;
    CUpdateManager* mpSavedUpdates = nullptr;
    std::vector<LocatorArchetype*> mParts;
};

using Strings = std::vector<std::string>;

TEST_F(LocatableBundleTest, WithoutADelayEveryPartFiresInsideFireInIndexOrder)
{
    ExposedBundleArchetype* recipe = Recipe(0.0f);
    recipe->SetPart(7, Vector3(), Part("seven"));
    recipe->SetPart(0, Vector3(), Part("zero"));
    recipe->SetPart(19, Vector3(), Part("nineteen"));
    CLocatableBundle* bundle = Bundle(recipe);
    ASSERT_NE(bundle, nullptr);
    bundle->Fire(Vector3(), Quat());
    // The slots were filled as 7, 0, 19 but fire as 0, 7, 19: the index decides, not the order of
    // the SetPart calls.
    EXPECT_EQ(gMade, Strings({"zero", "seven", "nineteen"}));
    EXPECT_TRUE(bundle->IsDead());
    for (CLocator* locator : gLocators)
        EXPECT_TRUE(locator->IsEnabled());
}

TEST_F(LocatableBundleTest, ADelayedBundleFiresOnlyOnceItsCountdownFallsBelowZero)
{
    ExposedBundleArchetype* recipe = Recipe(0.5f);
    recipe->SetPart(3, Vector3(), Part("p"));
    CLocatableBundle* bundle = Bundle(recipe);
    bundle->Fire(Vector3(), Quat());
    EXPECT_TRUE(gMade.empty());
    std::vector<size_t> madeAfterTick;
    for (int tick = 0; tick < 4; ++tick)
    {
        mpUpdates->PreCollideUpdate(0.25f);
        madeAfterTick.push_back(gMade.size());
    }
    // The countdown runs 0.5, 0.25, 0, -0.25. Exactly 0 after the second tick is not yet below
    // zero, so the part appears on the third, and the fourth adds nothing.
    EXPECT_EQ(madeAfterTick, std::vector<size_t>({0, 0, 1, 1}));
    EXPECT_FALSE(bundle->IsActive());
}

TEST_F(LocatableBundleTest, FireAndForgetIgnoresTheDelay)
{
    ExposedBundleArchetype* recipe = Recipe(5.0f);
    recipe->SetPart(0, Vector3(), Part("p"));
    CLocatableBundle* bundle = Bundle(recipe);
    bundle->DoFireAndForget();
    EXPECT_EQ(gMade, Strings({"p"}));
    // The bundle is spent after the first call, so a second one makes no further part.
    bundle->DoFireAndForget();
    EXPECT_EQ(gMade.size(), 1u);
}

TEST_F(LocatableBundleTest, APartIsPlacedAtItsOffsetAndYawInTheBundlesFrame)
{
    CLocatableBundleArchetype::sfaPartYaw[0] = Qorv::kPi / 2;
    ExposedBundleArchetype* recipe = Recipe(0.0f);
    recipe->SetPart(0, Vector3(1, 0, 0), Part("p"));
    CLocatableBundle* bundle = Bundle(recipe);
    // The bundle's quarter turn about y takes the offset (1, 0, 0) to (0, 0, -1), so the part
    // lands at (5, 1, 4). Its own quarter turn adds to the bundle's, giving the half turn checked
    // at the end.
    bundle->Fire(Vector3(5, 1, 5), yaw(Qorv::kPi / 2));
    ASSERT_EQ(gLocators.size(), 1u);
    Vector3 pos;
    Quat rot;
    gLocators[0]->GetProvidedPos(pos);
    gLocators[0]->GetProvidedRot(rot);
    EXPECT_NEAR(pos.x, 5.0f, 1e-5f);
    EXPECT_NEAR(pos.y, 1.0f, 1e-5f);
    EXPECT_NEAR(pos.z, 4.0f, 1e-5f);
    Vector3 forward;
    Qorv::QuatTransformVector(forward, Vector3(1, 0, 0), rot);
    EXPECT_NEAR(forward.x, -1.0f, 1e-5f); // a half turn from the bundle's zero direction
}

TEST_F(LocatableBundleTest, ARecipeWithoutArchetypePartsFailsItsLink)
{
    ExposedBundleArchetype* empty = Recipe(0.0f);
    EXPECT_EQ(empty->_onLink(), static_cast<uint32_t>(-1));

    // A reference to an object that is no archetype is dropped, not made from.
    CLocator notAnArchetype;
    // The inner cast selects the CGameObject base first, so the slot holds the address of a real
    // game object under the wrong type.
    empty->SetPart(4, Vector3(), reinterpret_cast<CObjectArchetype*>(static_cast<CGameObject*>(&notAnArchetype)));
    EXPECT_EQ(empty->_onLink(), static_cast<uint32_t>(-1));
    EXPECT_EQ(empty->GetPart(4)->mpArchetype, nullptr);

    empty->SetPart(12, Vector3(), Part("p"));
    // One valid part is enough: slot 4, now empty, does not make the link fail.
    EXPECT_EQ(empty->_onLink(), 0u);
}

TEST_F(LocatableBundleTest, APartWhoseArchetypeIsGoneIsSkipped)
{
    ExposedBundleArchetype* recipe = Recipe(0.0f);
    // Made without Part, since the fixture would otherwise delete it a second time.
    auto* doomed = new LocatorArchetype("doomed");
    recipe->SetPart(0, Vector3(), doomed);
    recipe->SetPart(1, Vector3(), Part("kept"));
    delete doomed;
    Bundle(recipe)->Fire(Vector3(), Quat());
    EXPECT_EQ(gMade, Strings({"kept"}));
}

TEST_F(LocatableBundleTest, ARecipeThatNamesItselfStopsNesting)
{
    ExposedBundleArchetype* recipe = Recipe(0.0f);
    // Each bundle that fires makes another from slot 0 and a leaf from slot 1. Without a limit on
    // nesting this would never end; eight leaves mean eight levels fired.
    recipe->SetPart(0, Vector3(), recipe);
    recipe->SetPart(1, Vector3(), Part("leaf"));
    Bundle(recipe)->Fire(Vector3(), Quat());
    EXPECT_EQ(gMade.size(), 8u); // one leaf per nesting level that fired
}

} // namespace
