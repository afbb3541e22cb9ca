#include "framework/physics/CSpacialManager.h"

#include <cmath>

#include "engine/collision/Intersection.h"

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
        for (SListNode*& head : cells[i].heads)
            head = nullptr;
    mpCells = cells;
    muNx = cellsX;
    muNz = cellsZ;
    mGridCentre = centre;
    mGridHalfExtent = Qorv::Vector3(0.5f * cellSize.x * cellsX, 0.5f * cellSize.y, 0.5f * cellSize.z * cellsZ);
    mGridLow = centre - mGridHalfExtent;
    mfInvCellX = 1.0f / cellSize.x;
    mfInvCellZ = 1.0f / cellSize.z;
    return true;
}

CSpacialManager::SClientObject* CSpacialManager::AddObject(void* object, EClientType type,
                                                           const Qorv::Vector3& halfExtent)
{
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

uint16_t CellOf(float offset, float inverseSize, uint16_t count)
{
    const float cell = std::floor(offset * inverseSize);
    if (!(cell > 0.0f))
        return 0;
    if (cell >= static_cast<float>(count - 1))
        return static_cast<uint16_t>(count - 1);
    return static_cast<uint16_t>(cell);
}

bool InRange(const CSpacialManager::SRange& range, uint16_t x, uint16_t z)
{
    return x >= range.minX && x <= range.maxX && z >= range.minZ && z <= range.maxZ;
}

} // namespace

CSpacialManager::SRange CSpacialManager::_extentsToGrids(const Qorv::Vector3& centre,
                                                         const Qorv::Vector3& halfExtent) const
{
    SRange range;
    range.minX = CellOf(centre.x - halfExtent.x - mGridLow.x, mfInvCellX, muNx);
    range.maxX = CellOf(centre.x + halfExtent.x - mGridLow.x, mfInvCellX, muNx);
    range.minZ = CellOf(centre.z - halfExtent.z - mGridLow.z, mfInvCellZ, muNz);
    range.maxZ = CellOf(centre.z + halfExtent.z - mGridLow.z, mfInvCellZ, muNz);
    return range;
}

bool CSpacialManager::_overlapsGrid(const Qorv::Vector3& centre, const Qorv::Vector3& halfExtent) const
{
    return Intersection::aabb_v_aabb_exclusive(centre, halfExtent, mGridCentre, mGridHalfExtent);
}

// A spent pool skips the membership: the record is then missing from that cell.
void CSpacialManager::_addToCell(SGridNode& cell, SClientObject* record)
{
    if (muFreeNodes == 0)
        return;
    SListNode* node = &maNodes[mauFreeNodes[--muFreeNodes]];
    SListNode*& head = cell.heads[record->type];
    node->record = record;
    node->prev = nullptr;
    node->next = head;
    if (head)
        head->prev = node;
    head = node;
}

void CSpacialManager::_removeFromCell(SGridNode& cell, SClientObject* record)
{
    SListNode*& head = cell.heads[record->type];
    for (SListNode* node = head; node; node = node->next)
    {
        if (node->record != record)
            continue;
        if (node->prev)
            node->prev->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        mauFreeNodes[muFreeNodes++] = static_cast<uint16_t>(node - maNodes);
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
            if (newRange == oldRange)
                return;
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
    mauFreeRecords[muFreeRecords++] = static_cast<uint16_t>(record - maRecords);
}

bool CSpacialManager::FindObjects(Qorv::FixedArrayBase<void*>& out, EClientType type, const Qorv::Vector3& centre,
                                  const Qorv::Vector3& halfExtent, FilterFn filter, void* context)
{
    mQueryCentre = centre;
    mQueryHalfExtent = halfExtent;
    mpQueryFilter = filter;
    mpQueryContext = context;
    if (++muStamp == 0)
        muStamp = 1;
    if (!mpCells || static_cast<uint32_t>(type) >= kClientTypeCount || !_overlapsGrid(centre, halfExtent))
        return false;
    const SRange range = _extentsToGrids(centre, halfExtent);
    for (uint16_t z = range.minZ; z <= range.maxZ; ++z)
    {
        for (uint16_t x = range.minX; x <= range.maxX; ++x)
        {
            for (SListNode* node = mpCells[z * muNx + x].heads[type]; node; node = node->next)
            {
                SClientObject* record = node->record;
                if (record->stamp == muStamp)
                    continue;
                record->stamp = muStamp;
                if (!Intersection::aabb_v_aabb(record->position, record->halfExtent, mQueryCentre, mQueryHalfExtent))
                    continue;
                if (mpQueryFilter &&
                    !mpQueryFilter(record->object, type, mQueryCentre, mQueryHalfExtent, mpQueryContext))
                    continue;
                if (!out.IsFull())
                    out.PushBack(record->object);
            }
        }
    }
    return true;
}

uint32_t CSpacialManager::CountMemberships(const SClientObject* record) const
{
    uint32_t count = 0;
    if (!mpCells || !record)
        return 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(muNx) * muNz; ++i)
        for (const SListNode* node = mpCells[i].heads[record->type]; node; node = node->next)
            count += node->record == record ? 1 : 0;
    return count;
}

void CBaseExtentsGridIterator::_start()
{
    if (!mbDone && !_isGridOfInterest())
        Advance();
}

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
