#pragma once
// A uniform grid over the world in x and z (height is not divided) that finds
// the objects of one kind whose boxes overlap a query box. Every cell keeps one
// list per client type of the records whose boxes touch it; records and list
// nodes come from fixed pools, so nothing is allocated after Init. A per-query
// stamp reports an object spanning several cells once. Main thread only.
#include <cstdint>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"

class CSpacialManager
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    enum EClientType
    {
        kProp = 0,
        kSpawnArea = 1,
        kBuilding = 2,
        kInteractable = 3,
        kHeatSpawnedProp = 4,
        kClientTypeCount = 5
    };

    static constexpr uint32_t kRecordCount = 1024;
    static constexpr uint32_t kNodeCount = 12288;
    static constexpr uint16_t kNoCell = 0xFFFF;

    using FilterFn = bool (*)(const void* object, EClientType type, const Qorv::Vector3& queryCentre,
                              const Qorv::Vector3& queryHalfExtent, void* context);

    // The client record; AddObject hands it out as the client's handle. What a
    // query reads comes first, so it shares one cache line.
    struct SClientObject
    {
        Qorv::Vector3 position; // box centre, zero until the first update
        Qorv::Vector3 halfExtent;
        uint32_t stamp = 0; // the last query that visited the record
        uint16_t minX = kNoCell, minZ = kNoCell, maxX = kNoCell, maxZ = kNoCell; // inclusive cell range
        void* object = nullptr;
        EClientType type = kProp;
        uint8_t inGrid = 0;
        SClientObject* livePrev = nullptr;
        SClientObject* liveNext = nullptr;
    };

    static constexpr uint16_t kNoNode = 0xFFFF;

    struct SGridNode
    {
        uint16_t heads[kClientTypeCount];
    };

    struct SRange
    {
        uint16_t minX, maxX, minZ, maxZ;
        bool operator==(const SRange& o) const
        {
            return minX == o.minX && maxX == o.maxX && minZ == o.minZ && maxZ == o.maxZ;
        }
    };

    static CSpacialManager* CreateInstance();
    static CSpacialManager* Instance() { return mpInstance; }
    static void DestroyInstance();

    CSpacialManager();
    ~CSpacialManager();
    CSpacialManager(const CSpacialManager&) = delete;
    CSpacialManager& operator=(const CSpacialManager&) = delete;

    // Only the low 16 bits of nx and nz count. False when the grid exists already or
    // the cells cannot be had.
    bool Init(const Qorv::Vector3& centre, const Qorv::Vector3& cellSize, uint32_t nx, uint32_t nz);
    // Null when no record is free, for a type of 5 or more, or for a null object.
    // The record is in no cell until its first UpdateObject.
    SClientObject* AddObject(void* object, EClientType type, const Qorv::Vector3& halfExtent);
    // A null handle (what AddObject gives when the pool is spent) is ignored.
    void UpdateObject(void* record, const Qorv::Vector3& position);
    void RemoveObject(void* record);
    // Appends, while out has room, every object of the type whose box overlaps the query
    // box (touching counts) and that the filter (null: all) accepts. False when the query
    // lies wholly outside the grid (or no grid was laid out). out is not cleared.
    bool FindObjects(Qorv::FixedArrayBase<void*>& out, EClientType type, const Qorv::Vector3& centre,
                     const Qorv::Vector3& halfExtent, FilterFn filter, void* context);
    // FindObjects over the placed props and the heat's spawns, which stand in
    // the grid under a type of their own: what the player's aim takes on.
    // False when neither query reached the grid.
    bool FindPropsAndSpawns(Qorv::FixedArrayBase<void*>& out, const Qorv::Vector3& centre,
                            const Qorv::Vector3& halfExtent, FilterFn filter, void* context);

    uint16_t GetCellCountX() const { return muNx; }
    uint16_t GetCellCountZ() const { return muNz; }
    const Qorv::Vector3& GetGridCentre() const { return mGridCentre; }
    const Qorv::Vector3& GetGridHalfExtent() const { return mGridHalfExtent; }
    uint32_t GetFreeRecordCount() const { return muFreeRecords; }
    uint32_t GetFreeNodeCount() const { return muFreeNodes; }
    // How many cell lists of the type hold the record (for checks).
    uint32_t CountMemberships(const SClientObject* record) const;

private:
    SRange _extentsToGrids(const Qorv::Vector3& centre, const Qorv::Vector3& halfExtent) const;
    bool _overlapsGrid(const Qorv::Vector3& centre, const Qorv::Vector3& halfExtent) const;
    void _addToCell(SGridNode& cell, SClientObject* record);
    void _removeFromCell(SGridNode& cell, SClientObject* record);
    void _addToRange(SClientObject* record, const SRange& range, const SRange* except);
    void _removeFromRange(SClientObject* record, const SRange& range, const SRange* except);

    static CSpacialManager* mpInstance;

    uint16_t muNx = 0;
    uint16_t muNz = 0;
    Qorv::Vector3 mGridCentre;
    Qorv::Vector3 mGridHalfExtent;
    Qorv::Vector3 mGridLow;
    float mfInvCellX = 0.0f;
    float mfInvCellZ = 0.0f;
    SGridNode* mpCells = nullptr;
    SClientObject* mpLiveHead = nullptr;
    uint32_t muStamp = 1;

    // The query being answered.
    Qorv::Vector3 mQueryCentre;
    Qorv::Vector3 mQueryHalfExtent;
    FilterFn mpQueryFilter = nullptr;
    void* mpQueryContext = nullptr;

    // The node pool: node i holds a record (index) and two links (node indices),
    // kept in separate arrays so that walking a list touches only the next links.
    uint16_t mauNodeNext[kNodeCount];
    uint16_t mauNodeRecord[kNodeCount];
    uint16_t mauNodePrev[kNodeCount];
    uint16_t mauFreeNodes[kNodeCount];
    uint32_t muFreeNodes = kNodeCount;
    SClientObject maRecords[kRecordCount];
    uint16_t mauFreeRecords[kRecordCount];
    uint32_t muFreeRecords = kRecordCount;
};

// Walks the cells of an inclusive range, x fastest, skipping those its kind
// does not want.
class CBaseExtentsGridIterator
{
public:
    virtual ~CBaseExtentsGridIterator() = default;
    bool IsDone() const { return mbDone; }
    uint16_t GetX() const { return muX; }
    uint16_t GetZ() const { return muZ; }
    // Steps to the next cell of interest or the end.
    void Advance();

protected:
    explicit CBaseExtentsGridIterator(const CSpacialManager::SRange& walk) : mWalk(walk), muX(walk.minX), muZ(walk.minZ)
    {}
    // Constructors of derived kinds call it to skip to the first cell of interest.
    void _start();
    virtual void _advance();
    virtual bool _isGridOfInterest() const = 0;

    CSpacialManager::SRange mWalk;
    uint16_t muX;
    uint16_t muZ;
    bool mbDone = false;
};

// Every cell of the range.
class CGridIterator : public CBaseExtentsGridIterator
{
public:
    explicit CGridIterator(const CSpacialManager::SRange& range);

protected:
    bool _isGridOfInterest() const override { return true; }
};

// Cells of the old range that are not in the new one.
class COldExtentsGridIterator : public CBaseExtentsGridIterator
{
public:
    COldExtentsGridIterator(const CSpacialManager::SRange& oldRange, const CSpacialManager::SRange& newRange);

protected:
    bool _isGridOfInterest() const override;
    CSpacialManager::SRange mOther;
};

// Cells of the new range that are not in the old one.
class CNewExtentsGridIterator : public COldExtentsGridIterator
{
public:
    CNewExtentsGridIterator(const CSpacialManager::SRange& oldRange, const CSpacialManager::SRange& newRange)
        : COldExtentsGridIterator(newRange, oldRange)
    {}
};
