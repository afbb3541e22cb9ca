/*
 * Registers the addresses of local ints as assets with a manager set up anew for each test, then
 * checks lookup by id, by object and by type name, and the order in which destroy callbacks run.
 * The callback writes to a file-wide vector that SetUp clears, so a test sees only its own
 * destructions. Handler descriptors sit on the test's stack and are registered by address, so the
 * tests call DestroyAll before they return, ahead of the Shutdown in TearDown.
 */
#include "engine/core/asset/AssetManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> gDestroyed;

// Records the value, not the address, so an expected order can be written as plain numbers.
// Nothing is freed, since the assets are locals of the test.
void DestroyInt(void* asset)
{
    gDestroyed.push_back(*static_cast<int*>(asset));
}

struct AssetManagerTest : testing::Test
{
    void SetUp() override
    {
        gDestroyed.clear();
        Qorv::AssetManager::Init();
    }
    void TearDown() override { Qorv::AssetManager::Shutdown(); }
};

} // namespace

TEST_F(AssetManagerTest, DestroyAllRunsInIdOrderAndSkipsHandlersWithoutDestroy)
{
    Qorv::AssetHandler::HandlerDesc withDestroy, without;
    withDestroy.mpTypeName = "INT";
    withDestroy.mpDestroy = DestroyInt;
    without.mpTypeName = "TEXTUREDICT";
    int seven = 7, three = 3, five = 5, dict = 9;
    Qorv::AssetManager* manager = Qorv::AssetManager::Instance();
    // The order of registration is 7, 3, 5, 4 and the first three ints equal their ids, so a
    // record of 3, 5, 7 shows a walk by ascending id. Id 4 lies inside that range with the value
    // 9, which must not appear.
    ASSERT_TRUE(manager->RegisterAsset(7, &seven, &withDestroy));
    ASSERT_TRUE(manager->RegisterAsset(3, &three, &withDestroy));
    ASSERT_TRUE(manager->RegisterAsset(5, &five, &withDestroy));
    ASSERT_TRUE(manager->RegisterAsset(4, &dict, &without));
    manager->DestroyAll();
    EXPECT_EQ((std::vector<int>{3, 5, 7}), gDestroyed);
    EXPECT_FALSE(manager->FindObject(3, nullptr, nullptr));
    EXPECT_EQ(0u, manager->GetCount());
}

TEST_F(AssetManagerTest, RegistersOnceAndFindsBothWays)
{
    Qorv::AssetHandler::HandlerDesc handler;
    int a = 1, b = 2;
    Qorv::AssetManager* manager = Qorv::AssetManager::Instance();
    // The id uses both 32-bit halves; cut to its low half it would come back from FindID as 1.
    ASSERT_TRUE(manager->RegisterAsset(0xFFFFFFFF00000001ull, &a, &handler));
    // The refused call must leave the first entry alone: the id still leads to a, and b gets no
    // id.
    EXPECT_FALSE(manager->RegisterAsset(0xFFFFFFFF00000001ull, &b, &handler));
    void* found = nullptr;
    Qorv::AssetHandler::HandlerDesc* foundHandler = nullptr;
    ASSERT_TRUE(manager->FindObject(0xFFFFFFFF00000001ull, &found, &foundHandler));
    EXPECT_EQ(&a, found);
    EXPECT_EQ(&handler, foundHandler);
    uint64_t id = 0;
    ASSERT_TRUE(manager->FindID(&a, &id));
    EXPECT_EQ(0xFFFFFFFF00000001ull, id);
    EXPECT_FALSE(manager->FindID(&b, nullptr));
    manager->DestroyAll(); // before the handler goes out of scope
}

TEST_F(AssetManagerTest, TheTypedLookupTakesItsTypeOnlyAndAssetsMadeInCodeAlways)
{
    Qorv::AssetHandler::HandlerDesc anim;
    anim.mpTypeName = "ANIM";
    int animation = 1, madeInCode = 2, unregistered = 3;
    Qorv::AssetManager* manager = Qorv::AssetManager::Instance();
    ASSERT_TRUE(manager->RegisterAsset(1, &animation, &anim));
    ASSERT_TRUE(manager->RegisterAsset(2, &madeInCode, nullptr));
    // Starts at an address no lookup here can return, so a write by a failed call would show.
    void* found = &unregistered;
    EXPECT_FALSE(manager->FindTyped(1, "SPLINE", &found, nullptr, "Mover", "Spline Asset"));
    EXPECT_EQ(&unregistered, found); // outputs untouched on failure
    EXPECT_FALSE(manager->FindTyped(9, "SPLINE", &found, nullptr, "Mover", "Spline Asset"));
    EXPECT_TRUE(manager->FindTyped(1, "ANIM", &found, nullptr, nullptr, nullptr));
    EXPECT_EQ(&animation, found);
    EXPECT_TRUE(manager->FindTyped(1, nullptr, nullptr, nullptr, nullptr, nullptr));
    // Registered without a handler, this asset has no type name to compare, so whatever type is
    // asked for matches.
    EXPECT_TRUE(manager->FindTyped(2, "SPLINE", &found, nullptr, nullptr, nullptr));
    EXPECT_EQ(&madeInCode, found);
    EXPECT_TRUE(manager->IsOfType(&animation, "ANIM"));
    EXPECT_FALSE(manager->IsOfType(&animation, "SPLINE"));
    EXPECT_TRUE(manager->IsOfType(&madeInCode, "SPLINE"));
    // An object the manager does not know also passes the type check; only a known, different type
    // is refused.
    EXPECT_TRUE(manager->IsOfType(&unregistered, "SPLINE"));
    manager->DestroyAll(); // the handler is the test's
}
