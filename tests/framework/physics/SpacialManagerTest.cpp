// The spatial grid: cell lists per client type, inclusive record overlaps and
// an exclusive grid box, stamps, and the fixed record and node pools.
#include <gtest/gtest.h>

#include <memory>

#include "framework/physics/CSpacialManager.h"

namespace {

using Qorv::Vector3;
using Type = CSpacialManager::EClientType;

// Four by four cells of 20 around the origin: x and z in [-40, 40], y in [-100, 100].
std::unique_ptr<CSpacialManager> MakeGrid()
{
    // The caller owns the grid, and each test gets a fresh one with full pools.
    std::unique_ptr<CSpacialManager> grid(new CSpacialManager());
    // An EXPECT, because ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(grid->Init(Vector3(0, 0, 0), Vector3(20, 200, 20), 4, 4));
    return grid;
}

// An output array with no storage and a capacity of 0, so a query has to check for room before it
// writes.
struct NoRoom : Qorv::FixedArrayBase<void*>
{
    NoRoom() : FixedArrayBase(nullptr, 0) {}
};

// Only the addresses are used, as distinct client objects; the values are never read. There are
// more than kRecordCount of them, so a test can offer one object too many.
int gObjects[2000];

} // namespace

TEST(SpacialManager, ARecordOverFourCellsIsFoundOnce)
{
    auto grid = MakeGrid();
    CSpacialManager::SClientObject* record = grid->AddObject(&gObjects[0], CSpacialManager::kProp, Vector3(5, 1, 5));
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0u, grid->CountMemberships(record)); // listed from its first update
    // The last argument of AddObject is half extents, so the record covers -5 to 5 in x and z and
    // lies in the four cells that meet at the origin.
    grid->UpdateObject(record, Vector3(0, 0, 0));
    EXPECT_EQ(4u, grid->CountMemberships(record));

    // The query box covers all four of those cells and meets the record in each, yet must return
    // it once.
    Qorv::FixedArray<void*, 8> out;
    EXPECT_TRUE(
        grid->FindObjects(out, CSpacialManager::kProp, Vector3(0, 0, 0), Vector3(30, 10, 30), nullptr, nullptr));
    ASSERT_EQ(1, out.GetCount());
    EXPECT_EQ(&gObjects[0], out[0]);

    out.Clear(); // another type's lists do not hold it
    grid->FindObjects(out, CSpacialManager::kBuilding, Vector3(0, 0, 0), Vector3(30, 10, 30), nullptr, nullptr);
    EXPECT_EQ(0, out.GetCount());
}

TEST(SpacialManager, TouchingARecordFindsItButTouchingOnlyTheGridEdgeDoesNot)
{
    auto grid = MakeGrid();
    auto* record = grid->AddObject(&gObjects[0], CSpacialManager::kProp, Vector3(1, 1, 1));
    grid->UpdateObject(record, Vector3(10, 0, 0)); // x in [9, 11]
    struct SCase
    {
        Vector3 mCentre, mHalf;
        // Tells whether the query box reaches into the grid, not whether it found something: the
        // second and last cases are true with nothing found.
        bool mbResult;
        int miFound;
    };
    // The record spans 9 to 11 in x. A query around 7 with half extent 2 ends at exactly 9 and
    // finds it, while one around 6.9 ends at 8.9. Against the grid, touching is not enough: 45 - 5
    // = 40 only meets the edge and gives false, while 39 + 1.5 starts inside and gives true.
    const SCase kCases[] = {
        {Vector3(7, 0, 0), Vector3(2, 1, 1), true, 1},     // touches at x 9
        {Vector3(6.9f, 0, 0), Vector3(2, 1, 1), true, 0},  // just short
        {Vector3(10, 2, 0), Vector3(1, 1, 1), true, 1},    // touches at y 1
        {Vector3(45, 0, 0), Vector3(5, 1, 5), false, 0},   // touches the grid at x 40 only
        {Vector3(0, 101, 0), Vector3(1, 1, 1), false, 0},  // touches the top of the grid
        {Vector3(39, 0, 0), Vector3(1.5f, 1, 1), true, 0}, // reaches into the grid
    };
    for (const SCase& c : kCases)
    {
        Qorv::FixedArray<void*, 4> out;
        EXPECT_EQ(c.mbResult, grid->FindObjects(out, CSpacialManager::kProp, c.mCentre, c.mHalf, nullptr, nullptr))
            << c.mCentre.x << " " << c.mCentre.y;
        EXPECT_EQ(c.miFound, out.GetCount()) << c.mCentre.x << " " << c.mCentre.y;
    }
}

TEST(SpacialManager, MovesRelistTheRecordAndLeavingTheGridUnlistsIt)
{
    auto grid = MakeGrid();
    auto* record = grid->AddObject(&gObjects[0], CSpacialManager::kBuilding, Vector3(2, 1, 2));
    // Taken before the first update, when the record is in no cell list, so it is the count to
    // return to whenever the record is unlisted.
    const uint32_t freeNodes = grid->GetFreeNodeCount();
    // From -17 to -13 on both axes, inside the cell that runs from -20 to 0.
    grid->UpdateObject(record, Vector3(-15, 0, -15)); // one cell
    EXPECT_EQ(1u, grid->CountMemberships(record));
    // From -3 to 1 in x. Cells start at -40 and are 20 wide, so this covers columns 1 and 2.
    grid->UpdateObject(record, Vector3(-1, 0, -15)); // straddles x 0: two cells
    EXPECT_EQ(2u, grid->CountMemberships(record));
    EXPECT_EQ(1, record->minX);
    EXPECT_EQ(2, record->maxX);

    Qorv::FixedArray<void*, 4> out;
    // The query runs from 1 to 2 in x, wholly in column 2, so the record is found only if the move
    // listed it in the new cell too. They touch at x = 1.
    grid->FindObjects(out, CSpacialManager::kBuilding, Vector3(1.5f, 0, -15), Vector3(0.5f, 1, 1), nullptr, nullptr);
    EXPECT_EQ(1, out.GetCount());

    // Out past x = 40, above y = 100 and below y = -100. The grid has no cells along y, but
    // leaving its height unlists a record as well.
    const Vector3 away[] = {Vector3(100, 0, 0), Vector3(0, 150, 0), Vector3(0, -102, 0)};
    for (const Vector3& position : away)
    {
        // Puts the record back in the grid first, so that each position is tested as a departure.
        grid->UpdateObject(record, Vector3(-1, 0, -15));
        grid->UpdateObject(record, position);
        EXPECT_EQ(0u, grid->CountMemberships(record)) << position.y;
        EXPECT_EQ(0, record->inGrid);
        EXPECT_EQ(CSpacialManager::kNoCell, record->minX);
        EXPECT_EQ(freeNodes, grid->GetFreeNodeCount());
    }
    // A record that has left keeps its handle and is listed again when it returns.
    grid->UpdateObject(record, Vector3(25, 0, 25));
    EXPECT_EQ(1u, grid->CountMemberships(record));

    // Removed while still listed in a cell, so both its node and its record have to go back.
    grid->RemoveObject(record);
    EXPECT_EQ(freeNodes, grid->GetFreeNodeCount());
    EXPECT_EQ(CSpacialManager::kRecordCount, grid->GetFreeRecordCount());
}

TEST(SpacialManager, AQueryWithoutRoomStillStampsWhatItVisits)
{
    auto grid = MakeGrid();
    auto* record = grid->AddObject(&gObjects[0], CSpacialManager::kProp, Vector3(1, 1, 1));
    grid->UpdateObject(record, Vector3(0, 0, 0));
    NoRoom out;
    EXPECT_TRUE(grid->FindObjects(out, CSpacialManager::kProp, Vector3(0, 0, 0), Vector3(5, 5, 5), nullptr, nullptr));
    EXPECT_EQ(0, out.GetCount());
    // A non-zero stamp shows that the query reached the record although it could not store it.
    EXPECT_NE(0u, record->stamp);
}

TEST(SpacialManager, TheFilterSeesTheQueryAndItsContext)
{
    auto grid = MakeGrid();
    // The records sit at x = 0, 1 and 2, all within the query's -1 to 3, so the filter has to be
    // asked about each.
    for (int i = 0; i < 3; ++i)
        grid->UpdateObject(grid->AddObject(&gObjects[i], CSpacialManager::kInteractable, Vector3()),
                           Vector3(float(i), 0, 0));
    int calls = 0;
    // Captures nothing; its only state is the counter that arrives through the context pointer.
    auto keepFirst = [](const void* object, Type type, const Vector3& centre, const Vector3&, void* context) {
        ++*static_cast<int*>(context);
        return type == CSpacialManager::kInteractable && centre.x == 1.0f && object == &gObjects[0];
    };
    Qorv::FixedArray<void*, 4> out;
    grid->FindObjects(out, CSpacialManager::kInteractable, Vector3(1, 0, 0), Vector3(2, 1, 1), keepFirst, &calls);
    EXPECT_EQ(3, calls);
    ASSERT_EQ(1, out.GetCount());
    EXPECT_EQ(&gObjects[0], out[0]);
}

TEST(SpacialManager, RecordsAndNodesComeFromFixedPools)
{
    auto grid = MakeGrid();
    // A second Init is refused and leaves the layout of the first as it was, 4 columns and not 2.
    EXPECT_FALSE(grid->Init(Vector3(), Vector3(10, 10, 10), 2, 2));
    EXPECT_EQ(4, grid->GetCellCountX());
    // Neither a null object nor a type out of range may use up a record: the loop below needs all
    // kRecordCount of them.
    EXPECT_EQ(nullptr, grid->AddObject(nullptr, CSpacialManager::kProp, Vector3()));
    EXPECT_EQ(nullptr, grid->AddObject(&gObjects[0], static_cast<Type>(5), Vector3()));

    // Records spanning all 16 cells: 768 of them take every node.
    CSpacialManager::SClientObject* records[CSpacialManager::kRecordCount];
    // A record at the origin with half extent 35 reaches all four cells on each axis and takes 16
    // nodes, so 768 records use 12288. Those after that still get a valid record but are listed
    // nowhere.
    for (uint32_t i = 0; i < CSpacialManager::kRecordCount; ++i)
    {
        records[i] = grid->AddObject(&gObjects[i], CSpacialManager::kProp, Vector3(35, 1, 35));
        ASSERT_NE(nullptr, records[i]) << i;
        grid->UpdateObject(records[i], Vector3(0, 0, 0));
    }
    EXPECT_EQ(nullptr, grid->AddObject(&gObjects[1024], CSpacialManager::kProp, Vector3()));
    EXPECT_EQ(0u, grid->GetFreeNodeCount());
    EXPECT_EQ(16u, grid->CountMemberships(records[767]));
    EXPECT_EQ(0u, grid->CountMemberships(records[768]));

    // A spent pool's null handle is passed on by clients: it is ignored.
    grid->UpdateObject(nullptr, Vector3(1, 0, 0));
    grid->RemoveObject(nullptr);

    grid->RemoveObject(records[0]);
    // The nodes stay free: records that found none earlier are not listed until they are updated
    // again.
    EXPECT_EQ(16u, grid->GetFreeNodeCount());
    EXPECT_NE(nullptr, grid->AddObject(&gObjects[1024], CSpacialManager::kProp, Vector3()));
}

TEST(SpacialManager, QueriesAndUpdatesBeforeTheGridIsLaidOutFindNothing)
{
    std::unique_ptr<CSpacialManager> grid(new CSpacialManager());
    // Records can be taken without a grid. The update then has no cells to list them in, and the
    // record must still be returnable.
    auto* record = grid->AddObject(&gObjects[0], CSpacialManager::kProp, Vector3(1, 1, 1));
    grid->UpdateObject(record, Vector3(0, 0, 0));
    Qorv::FixedArray<void*, 4> out;
    EXPECT_FALSE(grid->FindObjects(out, CSpacialManager::kProp, Vector3(), Vector3(5, 5, 5), nullptr, nullptr));
    grid->RemoveObject(record);
    EXPECT_EQ(CSpacialManager::kRecordCount, grid->GetFreeRecordCount());
}

TEST(SpacialManager, AQueryOverEveryRecordReturnsEachOnceAndCallsTheFilterEvenWhenOutIsFull)
{
    auto grid = MakeGrid();
    // All records lie from 4.5 to 5.5 in x and z, in one cell, so a single list holds all 1024.
    for (uint32_t i = 0; i < CSpacialManager::kRecordCount; ++i)
        grid->UpdateObject(grid->AddObject(&gObjects[i], CSpacialManager::kProp, Vector3(0.5f, 0.5f, 0.5f)),
                           Vector3(5, 0, 5));
    std::unique_ptr<Qorv::FixedArray<void*, 1024>> all(new Qorv::FixedArray<void*, 1024>());
    EXPECT_TRUE(grid->FindObjects(*all, CSpacialManager::kProp, Vector3(5, 0, 5), Vector3(1, 1, 1), nullptr, nullptr));
    EXPECT_EQ(1024, all->GetCount());

    int calls = 0;
    auto count = [](const void*, Type, const Vector3&, const Vector3&, void* context) {
        ++*static_cast<int*>(context);
        return true;
    };
    // Room for two only. The query goes on after the array is full, so a filter that gathers
    // results through its context still sees every record.
    Qorv::FixedArray<void*, 2> two;
    grid->FindObjects(two, CSpacialManager::kProp, Vector3(5, 0, 5), Vector3(1, 1, 1), count, &calls);
    EXPECT_EQ(2, two.GetCount());
    EXPECT_EQ(1024, calls);
}
