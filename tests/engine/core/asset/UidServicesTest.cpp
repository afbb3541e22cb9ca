/*
 * Checks the id-to-object registry, the per-owner id lists built on top of it, and a store of
 * initial struct contents. The fixture brings the registry up before the list manager and takes
 * them down in reverse, since attached lists are resolved through ids held in the registry. Tests
 * register addresses from the fixture's array, then look them up directly, through the resolver
 * handed to the linker hooks, or through an owner's list. The struct store needs neither service,
 * so its test runs without the fixture and drives Init and Shutdown itself.
 */
#include <gtest/gtest.h>

#include "engine/core/asset/UidList.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/types/InstancePropertyLinker.h"

using namespace Qorv;

namespace {

class UidServicesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here makes gtest skip the test body but still run TearDown, so both
        // Shutdown calls can run with the list manager not initialised.
        ASSERT_TRUE(UidRegistry::Init(&Memory::DefaultToken));
        UidListManager::Init(&Memory::DefaultToken);
    }
    void TearDown() override
    {
        UidListManager::Shutdown();
        UidRegistry::Shutdown();
        InstancePropertyLinker::InstallRegistryHooks(); // a test may have replaced the real linker's hooks
    }
    // The tests compare these addresses and do not read the ints.
    int mObjects[4] = {};
};

TEST_F(UidServicesTest, AnIdRegisteredTwiceMapsToTheSecondObject)
{
    UidRegistry::Register(5, &mObjects[0]);
    UidRegistry::Register(5, &mObjects[1]);
    UidRegistry::Register(0, nullptr);
    EXPECT_EQ(UidRegistry::Lookup(5), &mObjects[1]);
    EXPECT_EQ(UidRegistry::Lookup(0), nullptr);
    EXPECT_EQ(UidRegistry::Lookup(6), nullptr);
    // TearDown shuts the registry down again, so a second Shutdown in a row has to be harmless.
    UidRegistry::Shutdown();
    EXPECT_EQ(UidRegistry::Lookup(5), nullptr);
}

// Kept at namespace scope because the hook lambdas below capture nothing and need somewhere to
// record their calls.
int giLinkerInits = 0;
int giLinkerShutdowns = 0;
UidRegistry::Resolver gpResolver = nullptr;

TEST_F(UidServicesTest, TheLinkerStartsWithTheLookupAndStopsBeforeTheMapGoes)
{
    giLinkerInits = giLinkerShutdowns = 0;
    // SetUp has already initialised the registry, so it is stopped first; the new hooks can then
    // observe a complete Init and Shutdown pair.
    UidRegistry::Shutdown();
    UidRegistry::SetLinkerHooks([](UidRegistry::Resolver resolver) { ++giLinkerInits, gpResolver = resolver; },
                                [] {
                                    ++giLinkerShutdowns;
                                    EXPECT_TRUE(UidRegistry::IsInitialised());
                                });
    ASSERT_TRUE(UidRegistry::Init(&Memory::DefaultToken));
    // The largest 64-bit id would expose any narrowing on the way through the map or the resolver.
    UidRegistry::Register(0xFFFFFFFFFFFFFFFFull, &mObjects[2]);
    ASSERT_NE(gpResolver, nullptr);
    EXPECT_EQ(gpResolver(0xFFFFFFFFFFFFFFFFull), &mObjects[2]);
    UidRegistry::Shutdown();
    EXPECT_EQ(giLinkerInits, 1);
    EXPECT_EQ(giLinkerShutdowns, 1);
}

TEST_F(UidServicesTest, AttachedListsResolveInOrderWithoutHoles)
{
    UidList* list = UidListManager::CreateNewList(1, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetEntry(2), 0u);
    list->SetEntry(0, 10);
    list->SetEntry(1, 11); // never registered
    list->SetEntry(2, 12);
    UidListManager::CreateNewList(1, 1); // a second list of the same owner is not found
    UidRegistry::Register(10, &mObjects[0]);
    UidRegistry::Register(12, &mObjects[2]);

    // The count is the list's length, including the unregistered id 11, and not the number of ids
    // that resolve.
    EXPECT_EQ(UidListManager::GetAttachedCount(1), 3);
    EXPECT_EQ(UidListManager::GetAttachedCount(2), 0);

    // The sentinel is neither null nor a registered object, so an untouched slot differs from one
    // cleared or filled.
    void* sentinel = &mObjects[3];
    void* out[5] = {sentinel, sentinel, sentinel, sentinel, sentinel};
    // Room is judged against the 3 entries, not the 2 that resolve: a buffer of 2 is refused and
    // nothing is written to it.
    EXPECT_EQ(UidListManager::GetAttachedList(1, out, 2), 0);
    for (void* entry : out)
        EXPECT_EQ(entry, sentinel);

    // With room for 4, id 10 fills slot 0, id 11 is skipped and id 12 closes up into slot 1. Slots
    // 2 and 3 are nulled, and slot 4 lies past the given size and keeps the sentinel.
    EXPECT_EQ(UidListManager::GetAttachedList(1, out, 4), 2);
    EXPECT_EQ(out[0], &mObjects[0]);
    EXPECT_EQ(out[1], &mObjects[2]);
    EXPECT_EQ(out[2], nullptr);
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(out[4], sentinel);
    EXPECT_EQ(UidListManager::GetAttachedList(2, out, 4), 0);
}

TEST_F(UidServicesTest, AnEmptyListOrAnImpossibleCountGivesNothing)
{
    // Zero is a valid length and yields a real list, whereas -1 below yields null.
    ASSERT_NE(UidListManager::CreateNewList(3, 0), nullptr);
    void* out[2] = {&mObjects[0], &mObjects[0]};
    EXPECT_EQ(UidListManager::GetAttachedList(3, out, 2), 0);
    EXPECT_EQ(out[0], &mObjects[0]);
    EXPECT_EQ(UidListManager::CreateNewList(4, -1), nullptr);
    UidListManager::Shutdown();
    EXPECT_EQ(UidListManager::GetList(3), nullptr);
}

TEST(InitStructRegistryTest, RestoresOnlyBetweenInitAndShutdown)
{
    struct SInit
    {
        int miHealth;
        float mfScale;
    } data{100, 2.0f};
    int owner = 0;
    EXPECT_FALSE(InitStructRegistry::RestoreStruct(&owner, &data, sizeof(data)));
    ASSERT_TRUE(InitStructRegistry::Init());
    ASSERT_TRUE(InitStructRegistry::Register(&owner, &data, sizeof(data)));
    data.miHealth = 5;
    ASSERT_TRUE(InitStructRegistry::Register(&owner, &data, sizeof(data))); // replaces the first copy
    // Both fields are spoiled so that the later restore has to bring back 5 from the second
    // registration and 2.0 as well.
    data.miHealth = 1;
    data.mfScale = 0.0f;
    int otherOwner = 0;
    EXPECT_FALSE(InitStructRegistry::RestoreStruct(&otherOwner, &data, sizeof(data)));
    // A request 4 bytes larger than the registered copy is refused; honouring it would write
    // beyond the end of data.
    EXPECT_FALSE(InitStructRegistry::RestoreStruct(&owner, &data, sizeof(data) + 4));
    ASSERT_TRUE(InitStructRegistry::RestoreStruct(&owner, &data, sizeof(data)));
    EXPECT_EQ(data.miHealth, 5);
    EXPECT_EQ(data.mfScale, 2.0f);
    InitStructRegistry::Shutdown();
    EXPECT_FALSE(InitStructRegistry::RestoreStruct(&owner, &data, sizeof(data)));
}

} // namespace
