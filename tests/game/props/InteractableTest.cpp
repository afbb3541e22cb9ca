// Interactable spots in the spatial grid: the search's box (half-height 20),
// grid order rather than distance, the skips (starting-only, claimed, kinds
// the archetype cannot perform), the claim's release on destruction, and a spot
// the grid had no record for.
#include "framework/physics/CSpacialManager.h"
#include "game/ai/behaviors/B_Interact.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/props/CInteractable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Qorv::Vector3;

// Places interactable spots in a small spatial grid and checks which one a nearby search returns,
// and what claiming and destroying a spot does to the grid and to the claiming behaviour. A fresh
// grid is made before a test body runs; Spot then builds spots that enter it and Find asks it for
// a free one. Claims go through B_Interact, whose SetInteractable marks the spot as taken and,
// given null, frees it again. The grid is a single shared instance, so spots have to be gone
// before it is torn down.
class InteractableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Eight by eight cells of 10 around the origin: x and z in [-40, 40], y in [-100, 100].
        CSpacialManager* grid = CSpacialManager::CreateInstance();
        ASSERT_NE(nullptr, grid);
        ASSERT_TRUE(grid->Init(Vector3(0, 0, 0), Vector3(10, 200, 10), 8, 8));
    }
    void TearDown() override
    {
        // Spots hand their grid records back as they are destroyed, so they go while the grid
        // still exists.
        mSpots.clear();
        CSpacialManager::DestroyInstance();
    }
    // The fixture keeps ownership; the returned pointer is good until mSpots is cleared. The last
    // constructor argument, false here, is the one that disables the ISect sphere.
    CInteractable* Spot(const Vector3& at, int32_t type = 1, bool startingOnly = false)
    {
        mSpots.emplace_back(new CInteractable(at, 0.5f, type, 3.0f, startingOnly, false));
        return mSpots.back().get();
    }
    // A null archetype leaves out the check on kinds, so a spot of whatever type can be returned.
    static CInteractable* Find(const Vector3& at, float radius, bool excludeStartingOnly = false,
                               const CAnimObjectAIArchetype* archetype = nullptr)
    {
        return CInteractable::FindNearbyFreeInteractable(at, radius, excludeStartingOnly, archetype);
    }

    // Held by pointer because the grid records a spot's address, which must not move when the
    // vector grows.
    std::vector<std::unique_ptr<CInteractable>> mSpots;
};

} // namespace

TEST_F(InteractableTest, TheBoxReachesTwentyUpAndDownWhateverTheRadius)
{
    // The search stands at y = 5 and the spot at 5 + dy. A dy of 21 is missed even with radius 50,
    // and 19 is found with radius 1, so the radius does not affect height. The edge counts as
    // inside: 20 is found, and so is a spot at the very centre with radius 0.
    const struct
    {
        float dy, radius;
        bool found;
    } cases[] = {{19, 1, true},   {-19, 1, true},   {21, 1, false}, {-21, 1, false}, {19, 50, true},
                 {21, 50, false}, {20, 0.5f, true}, {0, 0, true},   {0, 0.5f, true}};
    for (const auto& c : cases)
    {
        CInteractable* spot = Spot(Vector3(3, 5 + c.dy, 3));
        EXPECT_EQ(c.found ? spot : nullptr, Find(Vector3(3, 5, 3), c.radius)) << c.dy << " radius " << c.radius;
        // A spot left over would answer for the next case: the one at dy 19 lies inside the box
        // that must miss dy 21.
        mSpots.clear();
    }
    Spot(Vector3(3, 5, 14));
    // The box ends at z = 13, inside the cell from 10 to 20 that also holds the spot at 14, so
    // positions are compared and not just cells.
    EXPECT_EQ(nullptr, Find(Vector3(3, 5, 3), 10.0f)); // 11 away sideways
}

TEST_F(InteractableTest, TheFirstFreeSpotInGridOrderWinsNotTheNearest)
{
    // From (5, 0, 5) this spot is 30 away on both x and z, about 42 in a straight line. Radius 35
    // still finds it, because the search area is a square box and not a circle.
    CInteractable* far = Spot(Vector3(-25, 0, -25));
    CInteractable* near = Spot(Vector3(4, 0, 4));
    Qorv::FixedArray<void*, 4> order;
    // Asks the grid directly with the same box as Find, to establish that the far spot really
    // comes first before the search is judged by it.
    CSpacialManager::Instance()->FindObjects(order, CSpacialManager::kInteractable, Vector3(5, 0, 5),
                                             Vector3(35, 20, 35), nullptr, nullptr);
    ASSERT_EQ(2, order.GetCount());
    ASSERT_EQ(far, order[0]);
    EXPECT_EQ(far, Find(Vector3(5, 0, 5), 35.0f));

    B_Interact user;
    user.SetInteractable(far);
    EXPECT_EQ(&user, far->GetActiveBehavior());
    EXPECT_EQ(near, Find(Vector3(5, 0, 5), 35.0f)); // a claimed spot is skipped
    // Passing null gives up the claim, and the far spot wins again by its place in the grid.
    user.SetInteractable(nullptr);
    EXPECT_TRUE(far->IsFree());
    EXPECT_EQ(far, Find(Vector3(5, 0, 5), 35.0f));
}

TEST_F(InteractableTest, StartingOnlySpotsAndUnknownKindsAreSkippedWhenAsked)
{
    CInteractable* starting = Spot(Vector3(1, 0, 1), 7, true);
    // Kind 7 is found here because no archetype is given to filter by.
    EXPECT_EQ(starting, Find(Vector3(0, 0, 0), 5.0f, false)); // spawners
    EXPECT_EQ(nullptr, Find(Vector3(0, 0, 0), 5.0f, true));

    CAnimObjectAIArchetype sitter;
    // The archetype lists only kind 2, so the free spot of kind 7 is passed over.
    sitter.maiInteractableTypes[0] = 2;
    EXPECT_EQ(nullptr, Find(Vector3(0, 0, 0), 5.0f, false, &sitter));
    CInteractable* bench = Spot(Vector3(2, 0, 2), 2);
    EXPECT_EQ(bench, Find(Vector3(0, 0, 0), 5.0f, false, &sitter));
    sitter.maiInteractableTypes[1] = 7;
    // Both spots qualify now, so the check does not say which one comes back.
    EXPECT_NE(nullptr, Find(Vector3(0, 0, 0), 5.0f, false, &sitter));
}

TEST_F(InteractableTest, DestroyingAClaimedSpotLeavesTheGridAndClearsItsUser)
{
    CSpacialManager* grid = CSpacialManager::Instance();
    // Taken before the spot exists, so the later counts are relative to whatever the grid starts
    // with.
    const uint32_t freeRecords = grid->GetFreeRecordCount();
    // Declared outside the block so that it outlives the spot it has claimed.
    B_Interact user;
    {
        std::unique_ptr<CInteractable> spot(new CInteractable(Vector3(1, 0, 1), 0.0f, 1, 2.0f, false, true));
        EXPECT_TRUE(spot->IsInGrid());
        EXPECT_TRUE(spot->IsISectSphereDisabled());
        EXPECT_FALSE(spot->IsStartingOnly());
        EXPECT_EQ(freeRecords - 1, grid->GetFreeRecordCount());
        user.SetInteractable(spot.get());
    }
    // The spot's destructor has to reset the user's pointer, which would otherwise point at freed
    // memory.
    EXPECT_EQ(nullptr, user.GetInteractable());
    EXPECT_EQ(freeRecords, grid->GetFreeRecordCount());
    EXPECT_EQ(nullptr, Find(Vector3(0, 0, 0), 5.0f));
}

TEST_F(InteractableTest, ASpotWithoutAGridRecordStaysOutOfEverySearch)
{
    CSpacialManager* grid = CSpacialManager::Instance();
    // Gives a distinct address for each record; the contents are not used.
    static int filler[CSpacialManager::kRecordCount];
    std::vector<CSpacialManager::SClientObject*> taken;
    // AddObject returns null once the records run out, which ends the loop. The fillers are props,
    // so a search for interactables does not pick them up.
    while (CSpacialManager::SClientObject* record =
               grid->AddObject(&filler[taken.size()], CSpacialManager::kProp, Vector3(0, 0, 0)))
        taken.push_back(record);
    CInteractable* spot = Spot(Vector3(1, 0, 1));
    EXPECT_FALSE(spot->IsInGrid());
    EXPECT_EQ(nullptr, Find(Vector3(0, 0, 0), 5.0f));
    mSpots.clear(); // leaving removes nothing
    EXPECT_EQ(0u, grid->GetFreeRecordCount());
    for (auto* record : taken)
        grid->RemoveObject(record);

    // Without a grid at all the same holds.
    CSpacialManager::DestroyInstance();
    // Construction, search and destruction all run here with no grid instance, and TearDown then
    // calls DestroyInstance a second time.
    CInteractable lone(Vector3(1, 0, 1), 0.0f, 1, 2.0f, false, false);
    EXPECT_FALSE(lone.IsInGrid());
    EXPECT_EQ(nullptr, Find(Vector3(0, 0, 0), 5.0f));
}

TEST_F(InteractableTest, OnlyTheFirst256SpotsInTheBoxAreSeen)
{
    std::vector<std::unique_ptr<B_Interact>> users;
    // The <= makes one spot more than the search can hold: 257 for a limit of 256.
    for (unsigned int i = 0; i <= CInteractable::kMaxSearchResults; ++i)
    {
        users.emplace_back(new B_Interact());
        // Everything starts out claimed, so a later search can only return the spot that was freed
        // by hand.
        users.back()->SetInteractable(Spot(Vector3(1, 0, 1)));
    }
    // Room for more than 257 entries, so this query is not cut short as the search under test is.
    Qorv::FixedArray<void*, 300> order;
    CSpacialManager::Instance()->FindObjects(order, CSpacialManager::kInteractable, Vector3(0, 0, 0),
                                             Vector3(5, 20, 5), nullptr, nullptr);
    ASSERT_EQ(257, order.GetCount());
    // Index 256 is the 257th entry, the first one past the limit. Claimed spots use up places too,
    // so freeing this one does not bring it into view.
    auto* unseen = static_cast<CInteractable*>(order[256]);
    unseen->GetActiveBehavior()->SetInteractable(nullptr);
    EXPECT_EQ(nullptr, Find(Vector3(0, 0, 0), 5.0f)) << "the 257th free spot is beyond the search";
    // Index 255 is the last entry that still fits.
    auto* seen = static_cast<CInteractable*>(order[255]);
    seen->GetActiveBehavior()->SetInteractable(nullptr);
    EXPECT_EQ(seen, Find(Vector3(0, 0, 0), 5.0f));
    users.clear();
}
