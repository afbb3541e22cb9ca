/*
 * Moves records between the grid's cell lists as their objects move and answers box queries from
 * those lists. AddObject takes a record from the pool, UpdateObject turns its box into a cell
 * range and edits the lists where the old and new ranges differ, and RemoveObject gives nodes and
 * record back. The range stored in a record has to match the lists holding it, because removal
 * walks that range and not the whole grid. FindObjects maps its query box through the same
 * function, so objects and queries agree on cell borders.
 */
#include "framework/physics/CSpacialManager.h"

#include <cmath>

CSpacialManager* CSpacialManager::mpInstance = nullptr;

CSpacialManager* CSpacialManager::CreateInstance()
{
    if (!mpInstance)
        mpInstance = new CSpacialManager();
    return mpInstance;
}

void CSpacialManager::DestroyInstance()
{
    delete mpInstance;
    mpInstance = nullptr;
}

CSpacialManager::CSpacialManager()
{
    // Stacks pop from the top: index 0 is handed out first.
    for (uint32_t i = 0; i < kNodeCount; ++i)
        mauFreeNodes[i] = static_cast<uint16_t>(kNodeCount - 1 - i);
    for (uint32_t i = 0; i < kRecordCount; ++i)
        mauFreeRecords[i] = static_cast<uint16_t>(kRecordCount - 1 - i);
}

CSpacialManager::~CSpacialManager()
{
    Qorv::Memory::Free(mpCells);
}

bool CSpacialManager::Init(const Qorv::Vector3& centre, const Qorv::Vector3& cellSize, uint32_t nx, uint32_t nz)
{
    if (mpCells)
        return false;
    // Counts are cut to 16 bits before they are multiplied: 65536 becomes 0 and is refused below,
    // and the largest product, 65535 x 65535, still fits 32 bits.
    const uint16_t cellsX = static_cast<uint16_t>(nx);
    const uint16_t cellsZ = static_cast<uint16_t>(nz);
    const uint32_t count = static_cast<uint32_t>(cellsX) * cellsZ;
    if (count == 0 || !(cellSize.x > 0.0f) || !(cellSize.z > 0.0f))
        return false;
    SGridNode* cells =
        static_cast<SGridNode*>(Qorv::Memory::Malloc(count * sizeof(SGridNode), &Qorv::Memory::DefaultToken));
    if (!cells)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        for (uint16_t& head : cells[i].heads)
            head = kNoNode;
    mpCells = cells;
    muNx = cellsX;
    muNz = cellsZ;
    mGridCentre = centre;
    // Cells lie in one layer, so y is half a cell high while x and z span all cells: 10 cells of
    // 20 around 0 give a half-extent of 100, a low corner of -100 and an inverse size of 0.05.
    mGridHalfExtent = Qorv::Vector3(0.5f * cellSize.x * cellsX, 0.5f * cellSize.y, 0.5f * cellSize.z * cellsZ);
    mGridLow = centre - mGridHalfExtent;
    mfInvCellX = 1.0f / cellSize.x;
    mfInvCellZ = 1.0f / cellSize.z;
    return true;
}

CSpacialManager::SClientObject* CSpacialManager::AddObject(void* object, EClientType type,
                                                           const Qorv::Vector3& halfExtent)
{
    // A null object is refused because FindObjects reads a null object as a removed record.
    if (!object || static_cast<uint32_t>(type) >= kClientTypeCount || muFreeRecords == 0)
        return nullptr;
    SClientObject* record = &maRecords[mauFreeRecords[--muFreeRecords]];
    *record = SClientObject();
    record->halfExtent = halfExtent;
    record->object = object;
    record->type = type;
    record->liveNext = mpLiveHead;
    if (mpLiveHead)
        mpLiveHead->livePrev = record;
    mpLiveHead = record;
    return record;
}

namespace {

// floor(offset x inverse size) clamped to [0, count - 1]; for positive values
// truncation is the floor.
inline uint16_t CellOf(float offset, float inverseSize, uint16_t count)
{
    // With cells of 4 (inverse 0.25) and a count of 8, offset 10 gives 2.5 and cell 2, offset 40
    // gives 10 and is held at 7, and a negative offset or NaN takes the first return. The clamps
    // come before the cast, since converting a float outside the range of uint16_t is undefined.
    const float cell = offset * inverseSize;
    if (!(cell >= 1.0f))
        return 0;
    if (cell >= static_cast<float>(count - 1))
        return static_cast<uint16_t>(count - 1);
    return static_cast<uint16_t>(cell);
}

// The engine's inclusive box test (touching boxes overlap), inline and without
// branches on the query's hot path.
inline bool OverlapsInclusive(const Qorv::Vector3& a, const Qorv::Vector3& ha, const Qorv::Vector3& b,
                              const Qorv::Vector3& hb)
{
    const int inX = std::fabs(a.x - b.x) <= ha.x + hb.x;
    const int inZ = std::fabs(a.z - b.z) <= ha.z + hb.z;
    const int inY = std::fabs(a.y - b.y) <= ha.y + hb.y;
    return (inX & inZ & inY) != 0;
}

bool InRange(const CSpacialManager::SRange& range, uint16_t x, uint16_t z)
{
    return x >= range.minX && x <= range.maxX && z >= range.minZ && z <= range.maxZ;
}

} // namespace

// Both ends are clamped, so a box reaching past the grid is filed in the border cells. Callers
// test _overlapsGrid first, as a box wholly outside would be clamped onto a border cell as well.
inline CSpacialManager::SRange CSpacialManager::_extentsToGrids(const Qorv::Vector3& centre,
                                                                const Qorv::Vector3& halfExtent) const
{
    SRange range;
    range.minX = CellOf(centre.x - halfExtent.x - mGridLow.x, mfInvCellX, muNx);
    range.maxX = CellOf(centre.x + halfExtent.x - mGridLow.x, mfInvCellX, muNx);
    range.minZ = CellOf(centre.z - halfExtent.z - mGridLow.z, mfInvCellZ, muNz);
    range.maxZ = CellOf(centre.z + halfExtent.z - mGridLow.z, mfInvCellZ, muNz);
    return range;
}

// Exclusive: a box that only touches the grid's edge lies outside it.
inline bool CSpacialManager::_overlapsGrid(const Qorv::Vector3& centre, const Qorv::Vector3& halfExtent) const
{
    const int inX = std::fabs(centre.x - mGridCentre.x) < halfExtent.x + mGridHalfExtent.x;
    const int inZ = std::fabs(centre.z - mGridCentre.z) < halfExtent.z + mGridHalfExtent.z;
    const int inY = std::fabs(centre.y - mGridCentre.y) < halfExtent.y + mGridHalfExtent.y;
    return (inX & inZ & inY) != 0;
}

// A spent pool skips the membership: the record is then missing from that cell.
void CSpacialManager::_addToCell(SGridNode& cell, SClientObject* record)
{
    if (muFreeNodes == 0)
        return;
    const uint16_t index = mauFreeNodes[--muFreeNodes];
    uint16_t& head = cell.heads[record->type];
    mauNodeRecord[index] = static_cast<uint16_t>(record - maRecords);
    mauNodePrev[index] = kNoNode;
    mauNodeNext[index] = head;
    if (head != kNoNode)
        mauNodePrev[head] = index;
    head = index;
}

// Searches the list from its head, since a record does not know its nodes. A record missing from
// the cell, as after a spent pool, falls through without change.
void CSpacialManager::_removeFromCell(SGridNode& cell, SClientObject* record)
{
    const uint16_t wanted = static_cast<uint16_t>(record - maRecords);
    uint16_t& head = cell.heads[record->type];
    for (uint16_t index = head; index != kNoNode; index = mauNodeNext[index])
    {
        if (mauNodeRecord[index] != wanted)
            continue;
        const uint16_t prev = mauNodePrev[index];
        const uint16_t next = mauNodeNext[index];
        if (prev != kNoNode)
            mauNodeNext[prev] = next;
        else
            head = next;
        if (next != kNoNode)
            mauNodePrev[next] = prev;
        mauFreeNodes[muFreeNodes++] = index;
        return;
    }
}

// Without except, every cell of the range; with it, only the cells outside except.
void CSpacialManager::_addToRange(SClientObject* record, const SRange& range, const SRange* except)
{
    if (!except)
    {
        for (CGridIterator it(range); !it.IsDone(); it.Advance())
            _addToCell(mpCells[it.GetZ() * muNx + it.GetX()], record);
        return;
    }
    // An x range going from 2..4 to 3..5 with the same z adds column 5 here; columns 3 and 4 keep
    // their nodes.
    for (CNewExtentsGridIterator it(*except, range); !it.IsDone(); it.Advance())
        _addToCell(mpCells[it.GetZ() * muNx + it.GetX()], record);
}

void CSpacialManager::_removeFromRange(SClientObject* record, const SRange& range, const SRange* except)
{
    if (!except)
    {
        for (CGridIterator it(range); !it.IsDone(); it.Advance())
            _removeFromCell(mpCells[it.GetZ() * muNx + it.GetX()], record);
        return;
    }
    for (COldExtentsGridIterator it(range, *except); !it.IsDone(); it.Advance())
        _removeFromCell(mpCells[it.GetZ() * muNx + it.GetX()], record);
}

void CSpacialManager::UpdateObject(void* handle, const Qorv::Vector3& position)
{
    SClientObject* record = static_cast<SClientObject*>(handle);
    if (!record)
        return;
    // The shortcut needs inGrid: a new record sits at zero, and a first update to exactly zero
    // must still enter the cells.
    if (record->inGrid && position == record->position)
        return;
    record->position = position;
    if (!mpCells)
        return;
    const SRange oldRange{record->minX, record->maxX, record->minZ, record->maxZ};
    if (_overlapsGrid(position, record->halfExtent))
    {
        const SRange newRange = _extentsToGrids(position, record->halfExtent);
        if (!record->inGrid)
        {
            _addToRange(record, newRange, nullptr);
            record->inGrid = 1;
        }
        else
        {
            // The new position is already stored, and queries test the exact box, so an unchanged
            // range needs no list work.
            if (newRange == oldRange)
                return;
            // Leaving comes before entering, so the nodes just freed can serve the new cells when
            // the pool is nearly spent.
            _removeFromRange(record, oldRange, &newRange);
            _addToRange(record, newRange, &oldRange);
        }
        record->minX = newRange.minX;
        record->maxX = newRange.maxX;
        record->minZ = newRange.minZ;
        record->maxZ = newRange.maxZ;
        return;
    }
    if (record->inGrid)
        _removeFromRange(record, oldRange, nullptr);
    record->inGrid = 0;
    record->minX = record->maxX = record->minZ = record->maxZ = kNoCell;
}

void CSpacialManager::RemoveObject(void* handle)
{
    SClientObject* record = static_cast<SClientObject*>(handle);
    if (!record)
        return;
    // Marks the record for a FindObjects still going through its hits, which may be running the
    // filter that made this call.
    record->object = nullptr;
    if (record->inGrid && mpCells)
        _removeFromRange(record, SRange{record->minX, record->maxX, record->minZ, record->maxZ}, nullptr);
    record->inGrid = 0;
    record->minX = record->maxX = record->minZ = record->maxZ = kNoCell;
    if (record->livePrev)
        record->livePrev->liveNext = record->liveNext;
    else
        mpLiveHead = record->liveNext;
    if (record->liveNext)
        record->liveNext->livePrev = record->livePrev;
    record->livePrev = record->liveNext = nullptr;
    // The handle is dead from here: the free stack is last in, first out, so the next AddObject
    // hands out this very slot.
    mauFreeRecords[muFreeRecords++] = static_cast<uint16_t>(record - maRecords);
}

bool CSpacialManager::FindPropsAndSpawns(Qorv::FixedArrayBase<void*>& out, const Qorv::Vector3& centre,
                                         const Qorv::Vector3& halfExtent, FilterFn filter, void* context)
{
    // Both queries run before the results are joined, as || on the calls would skip the spawns
    // once the props reached the grid. Props come first, so they take the room in out first.
    const bool props = FindObjects(out, kProp, centre, halfExtent, filter, context);
    const bool spawns = FindObjects(out, kHeatSpawnedProp, centre, halfExtent, filter, context);
    return props || spawns;
}

bool CSpacialManager::FindObjects(Qorv::FixedArrayBase<void*>& out, EClientType type, const Qorv::Vector3& centre,
                                  const Qorv::Vector3& halfExtent, FilterFn filter, void* context)
{
    mQueryCentre = centre;
    mQueryHalfExtent = halfExtent;
    mpQueryFilter = filter;
    mpQueryContext = context;
    // Zero is passed over when the counter wraps, because a fresh record has stamp 0 and would
    // look visited already.
    if (++muStamp == 0)
        muStamp = 1;
    if (!mpCells || static_cast<uint32_t>(type) >= kClientTypeCount || !_overlapsGrid(centre, halfExtent))
        return false;
    // First every cell list is walked without branching on the boxes (what
    // decides is unpredictable), gathering the overlapping records not yet
    // visited; then the filter and the append run over those, in the same order.
    const SRange range = _extentsToGrids(centre, halfExtent);
    uint16_t hits[kRecordCount + 1]; // each record counts once; the slot after the last takes a rejected write
    uint32_t count = 0;
    const uint32_t stamp = muStamp;
    // CellOf gives at most count - 1, so at most 65534, and the 16-bit counters can pass the end
    // without wrapping.
    for (uint16_t z = range.minZ; z <= range.maxZ; ++z)
    {
        for (uint16_t x = range.minX; x <= range.maxX; ++x)
        {
            for (uint16_t index = mpCells[z * muNx + x].heads[type]; index != kNoNode; index = mauNodeNext[index])
            {
                const uint16_t recordIndex = mauNodeRecord[index];
                SClientObject& record = maRecords[recordIndex];
                const uint32_t fresh = record.stamp != stamp;
                record.stamp = stamp;
                // The index is written first and kept only if count moves on. Records 5, 9 and 7,
                // of which 9 misses the box, leave 5 in hits[0]; 9 goes to hits[1] and 7
                // overwrites it, for a count of 2.
                hits[count] = recordIndex;
                count += fresh & static_cast<uint32_t>(OverlapsInclusive(record.position, record.halfExtent,
                                                                         mQueryCentre, mQueryHalfExtent));
            }
        }
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const SClientObject& record = maRecords[hits[i]];
        if (!record.object) // removed by the filter of an earlier hit
            continue;
        if (mpQueryFilter && !mpQueryFilter(record.object, type, mQueryCentre, mQueryHalfExtent, mpQueryContext))
            continue;
        if (!out.IsFull())
            out.PushBack(record.object);
    }
    // True tells that the query reached the grid, even when nothing was appended.
    return true;
}

uint32_t CSpacialManager::CountMemberships(const SClientObject* record) const
{
    uint32_t count = 0;
    if (!mpCells || !record)
        return 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(muNx) * muNz; ++i)
        for (uint16_t index = mpCells[i].heads[record->type]; index != kNoNode; index = mauNodeNext[index])
            count += &maRecords[mauNodeRecord[index]] == record ? 1 : 0;
    return count;
}

// Cannot be called by the base constructor, because _isGridOfInterest is pure there; a derived
// constructor calls it once its own members are set.
void CBaseExtentsGridIterator::_start()
{
    if (!mbDone && !_isGridOfInterest())
        Advance();
}

// For x 3..4 and z 1..2 the order is (3,1), (4,1), (3,2), (4,2); the step after the last cell sets
// mbDone.
void CBaseExtentsGridIterator::_advance()
{
    if (muX < mWalk.maxX)
    {
        ++muX;
        return;
    }
    muX = mWalk.minX;
    if (muZ < mWalk.maxZ)
        ++muZ;
    else
        mbDone = true;
}

void CBaseExtentsGridIterator::Advance()
{
    do
        _advance();
    while (!mbDone && !_isGridOfInterest());
}

CGridIterator::CGridIterator(const CSpacialManager::SRange& range) : CBaseExtentsGridIterator(range)
{
    _start();
}

COldExtentsGridIterator::COldExtentsGridIterator(const CSpacialManager::SRange& oldRange,
                                                 const CSpacialManager::SRange& newRange)
    : CBaseExtentsGridIterator(oldRange), mOther(newRange)
{
    mbDone = oldRange == newRange;
    _start();
}

bool COldExtentsGridIterator::_isGridOfInterest() const
{
    return !InRange(mOther, muX, muZ);
}
