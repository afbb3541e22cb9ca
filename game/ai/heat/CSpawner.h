#pragma once
// Spawners: placed locators that make heat-managed objects near the players.
// CSpawner decides in which avatar modes a spawner works and holds the tests a
// spawn position must pass (clear, on the ground, in a ring, heading toward a
// player) and the cap test with its despawn-behind fallback. CSpawnPoint
// keeps a number of one archetype alive at its own position; the box-shaped
// spawners and their unions spawn over rectangles. Everything goes through
// the heat manager's SpawnProp, which gives freed slots back through
// RegeneratePoints.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/gfx/render/Sphere.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CLocator.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CGameClockTimer.h"

class CBasePropArchetype;
class CGameOidProp;
class CInteractable;
class CNavigationMesh;

// While set, spawn points draw their debug spheres.
extern bool gbNewDebug_Render_SpawnAreas;

class CSpawner : public CLocator
{
public:
    enum : uint32_t
    {
        kActiveOnFoot = 0x1,
        kActiveSaucer = 0x2,
        kActiveMech = 0x4,
        kUnionMember = 0x8,
    };

    QORV_RUNTIME_CLASS(CSpawner)
    QORV_CLASS_PROPERTY_LIST(CSpawner)
    ~CSpawner() override;

    // Spawns when it may; true when it spawned or has nothing to do.
    virtual bool DoSpawnWork() { return _spawn(); }
    // A slot of the spawner freed up again (its object was removed).
    virtual void RegeneratePoints(int index, unsigned int count) = 0;

    // False while the cap of the type leaves room; else whether it is still
    // full after one object behind the players was despawned to make room.
    static bool CapFull(CHeatManager::EHeatType type);
    // The forward direction of the player's spawn donut, flat (y 0) and not
    // normalised: the view's forward for a local player unless the donut
    // follows movement, else the character's velocity.
    static void CalcDonutFwd(Qorv::Vector3& out, int player);

    // Hands a spawn held until its death to the running mission, which
    // removes it when it ends (the mission manager installs it); false when
    // the mission keeps no more. Null hook: nothing is handed.
    using MissionSpawnHook = bool (*)(CGameOidProp* spawn);
    static void SetMissionSpawnHook(MissionSpawnHook hook) { spMissionSpawnHook = hook; }
    static MissionSpawnHook spMissionSpawnHook;

    uint32_t GetModeFlags() const { return muModeFlags; }
    CNavigationMesh* GetNavigationMesh() const { return mpNavigationMesh; }

    // While set, spawners fill the whole outer radius of the players.
    static bool sbSpawnAllInOuterRadius;
    // Enables the special-alert rows of spawn boxes.
    static bool sbSpecialAlert;
    // Both flags are cleared with the level: one left during a cutscene would
    // otherwise fill the next level's outer radius.
    static void FlushLevel() { sbSpawnAllInOuterRadius = sbSpecialAlert = false; }
    // The mode labels are read into these, which the post step copies: a
    // record without one takes the value read for the spawner before it.
    static bool sbStagedActiveOnFoot;
    static bool sbStagedActiveSaucer;
    static bool sbStagedActiveMech;
    static void ResetStaging() { sbStagedActiveOnFoot = sbStagedActiveSaucer = sbStagedActiveMech = true; }
    // Ground probes and grid queries made for spawning, counted for the benchmarks.
    static inline uint32_t suGroundProbeCount = 0;
    static inline uint32_t suGridQueryCount = 0;

protected:
    virtual void _generateSpawnPoints() = 0;
    // False when some player uses an avatar mode the spawner is active in:
    // true means there is nothing to do.
    virtual bool _spawn();
    // Moving along dir from pos does not lead away from the player.
    virtual bool _headingTowardZeth(const Qorv::Vector3& pos, const Qorv::Vector3& dir, int player);
    virtual bool _headingTowardAnyNearbyPlayer(const Qorv::Vector3& pos, const Qorv::Vector3& dir,
                                               const CHeatManager::EHeatType& type);
    // Puts pos on the ground found from 1 above to 10 below, or on the water
    // when that is higher; false (pos unchanged) with no ground and more than
    // 10 above the water.
    virtual bool _setGroundHeightAt(Qorv::Vector3& pos);
    virtual bool _isAreaClearForSpawn(const Qorv::Vector3& pos, CBasePropArchetype* archetype);
    // A free interactable within 5 that suits an AI archetype; else null.
    CInteractable* _getInteractable(const Qorv::Vector3& pos, CBasePropArchetype* archetype);
    // What every spawner does with an object it made: an AI gets the mesh to
    // wander, an AI human with an interactable goes straight into it.
    void _setUpSpawned(CGameOidProp* prop, CInteractable* interactable);

    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;

    uint32_t muModeFlags = kActiveOnFoot | kActiveSaucer | kActiveMech;
    CNavigationMesh* mpNavigationMesh = nullptr; // "Navigation Mesh"
};

// The single-position spawner: keeps "Number To Spawn" objects of one
// archetype alive, one per interval at most. The heat manager gives it a
// turn each tick while it is enabled, and calls PostInit once after the
// level is loaded.
class CSpawnPoint : public CSpawner
{
public:
    enum : uint8_t
    {
        kRespectDonut = 0x1,
        kNoDespawnUntilDeath = 0x2,
        kAlwaysRegenerate = 0x4,
        kDontFindGround = 0x8,
        kRespectCaps = 0x10,
    };

    CSpawnPoint();
    QORV_PLACEABLE_CLASS(CSpawnPoint)
    QORV_CLASS_PROPERTY_LIST(CSpawnPoint)
    ~CSpawnPoint() override;

    void RegeneratePoints(int index, unsigned int count) override;
    virtual void PostInit();
    // Reports the debug sphere while spawn areas are drawn; cull otherwise.
    virtual void GetDebugCullSphere(Qorv::Sphere& sphere, bool& cull);
    virtual void DebugRender();
    // Spawns one object without any test; null when none was made.
    virtual CGameOidProp* ForceSpawn(bool lockUntilDeath, CInteractable* interactable);

    uint32_t GetLiveCount() const { return muLiveCount; }
    uint32_t GetNumberToSpawn() const { return muNumberToSpawn; }
    uint8_t GetOptions() const { return muOptions; }
    // Whether a spawn removed dead also gives its slot back (scripts switch it).
    void SetAlwaysRegenerate(bool on)
    {
        muOptions = static_cast<uint8_t>(on ? (muOptions | kAlwaysRegenerate) : (muOptions & ~kAlwaysRegenerate));
    }
    uint32_t GetIntervalMs() const { return mSpawnTimer.GetDuration(); }
    CHeatManager::EHeatType GetHeatType() const { return meHeatType; }
    const Qorv::Vector3& GetSpawnPosition() const { return mSpawnPos; }
    uint8_t GetTextureCounter() const { return muTextureCounter; }

    static bool sbStagedRespectDonut;
    static bool sbStagedNoDespawnUntilDeath;
    static bool sbStagedAlwaysRegenerate;
    static bool sbStagedDontFindGround;
    static bool sbStagedRespectCaps;
    static void ResetStaging()
    {
        sbStagedRespectDonut = true;
        sbStagedNoDespawnUntilDeath = sbStagedAlwaysRegenerate = sbStagedDontFindGround = sbStagedRespectCaps = false;
    }

protected:
    void _generateSpawnPoints() override {}
    bool _spawn() override;
    uint32_t _onPostStuff() override;
    // Fails without an archetype when there is something to spawn.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

    Qorv::Vector3 mSpawnPos{0.0f, 0.0f, 0.0f};
    CGameClockTimer mSpawnTimer;
    CBasePropArchetype* mpArchetype = nullptr; // "Spawn Archetype"
    uint32_t muLiveCount = 0;
    uint32_t muNumberToSpawn = 0; // "Number To Spawn"
    CHeatManager::EHeatType meHeatType = CHeatManager::kHeatNone;
    float mfInterval = 0.0f; // "Time Interval of Spawning", seconds
    uint8_t muTextureCounter = 0;
    uint8_t muOptions = 0;
};

class CSpawnAreaUnion;
class CWaypoint;

// A rectangle of the level with up to ten rows, each an archetype, a range of
// heat levels and a number to keep alive. Candidate spots are cells of a
// 16 x 16 grid over the rectangle (low nibble across the width, high nibble
// across the depth). Boxes with identical rows share a union; a box no
// placed union took makes its own at initialisation.
class CSpawnBox : public CSpawner
{
public:
    static constexpr uint32_t kMaxRows = 10;
    static constexpr uint32_t kSpecialAlert = 6; // a row's heat level that marks a special-alert row
    static constexpr int kGrid = 16;
    static constexpr uint32_t kMaxNumberPerRow = kGrid * kGrid; // a row places at most one object per cell

    QORV_RUNTIME_CLASS(CSpawnBox)
    QORV_CLASS_PROPERTY_LIST(CSpawnBox)

    // Same rows (archetype, heat range, number) and the same on-foot and saucer flags.
    bool CompareArchetypes(const CSpawnBox& other) const;
    // The placed position -/+ half the size, ignoring the rotation.
    void GetMin(Qorv::Vector3& out) const;
    void GetMax(Qorv::Vector3& out) const;
    float GetWidth() const { return mfWidth; }
    float GetDepth() const { return mfDepth; }
    uint32_t GetRowCount() const { return muRowCount; }
    CBasePropArchetype* GetRowArchetype(uint32_t row) const { return row < kMaxRows ? mapArchetype[row] : nullptr; }
    uint32_t GetRowMin(uint32_t row) const { return row < kMaxRows ? mauMinHeat[row] : 0; }
    uint32_t GetRowMax(uint32_t row) const { return row < kMaxRows ? mauMaxHeat[row] : 0; }
    uint32_t GetRowNumber(uint32_t row) const { return row < kMaxRows ? mauNumber[row] : 0; }
    CHeatManager::EHeatType GetRowHeatType(uint32_t row) const
    {
        return row < kMaxRows ? maeHeatType[row] : CHeatManager::kHeatNone;
    }
    bool IsUnionMember() const { return (muModeFlags & kUnionMember) != 0; }
    void SetUnionMember() { muModeFlags |= kUnionMember; }

protected:
    // The centre of the cell's grid square in the box's frame.
    virtual void _retrieveTriggerPosition(unsigned char cell, Qorv::Vector3& out);
    virtual bool _heatLevelInRange(unsigned int level, int row);
    // False when the cars of the row would bring more people than their caps allow.
    virtual bool _carDropoffCapCheck(unsigned int row);

    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    // Makes the union of a box that no placed union took.
    bool _makeOwnUnion();

    float mfWidth = 0.0f; // "Width"
    float mfDepth = 0.0f; // "Depth"
    CBasePropArchetype* mapArchetype[kMaxRows] = {};
    uint32_t mauMinHeat[kMaxRows] = {};
    uint32_t mauMaxHeat[kMaxRows] = {};
    uint32_t mauNumber[kMaxRows] = {};
    CHeatManager::EHeatType maeHeatType[kMaxRows] = {};
    uint8_t mauTexture[kMaxRows] = {};
    uint32_t muRowCount = 0;
    Qorv::Vector3 mCorner{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mAxisX{1.0f, 0.0f, 0.0f};
    Qorv::Vector3 mAxisZ{0.0f, 0.0f, 1.0f};
};

// A spawn box that spawns anywhere in its rectangle, at cells kept in one
// pool per row; each object that leaves gives a fresh random cell back.
class CSpawnArea : public CSpawnBox
{
public:
    CSpawnArea() = default;
    QORV_PLACEABLE_CLASS(CSpawnArea)
    QORV_CLASS_PROPERTY_LIST(CSpawnArea)
    ~CSpawnArea() override;

    void RegeneratePoints(int index, unsigned int count) override;
    uint32_t GetPoolCount(uint32_t row) const { return row < kMaxRows ? mauPoolCount[row] : 0; }
    uint8_t GetPoolCell(uint32_t row, uint32_t k) const
    {
        return row < kMaxRows && k < mauPoolCount[row] ? mapPool[row][k] : 0;
    }

protected:
    void _generateSpawnPoints() override;
    bool _spawn() override;
    uint32_t _onInit() override;
    void _removeCell(uint32_t row, uint32_t k);
    void _appendCell(uint32_t row, uint8_t cell);

    float mfInitialYaw = 0.0f; // "Initial Spawn Direction"
    bool mbRandomYaw = false;  // "Spawn at Random Yaw"
    uint8_t* mapPool[kMaxRows] = {};
    uint32_t mauPoolCount[kMaxRows] = {};
};

// A spawn box whose candidates lie on the segments of its navigation mesh,
// so that what it spawns starts on a road, facing along it toward a player.
class CSpawnNavSnap : public CSpawnBox
{
public:
    struct SNavSpawnInfo
    {
        const CWaypoint* mpStart = nullptr;
        const CWaypoint* mpEnd = nullptr; // a neighbour of the start
        float mfT = 0.0f;                 // where along the segment
    };

    CSpawnNavSnap() = default;
    QORV_PLACEABLE_CLASS(CSpawnNavSnap)
    ~CSpawnNavSnap() override;

    void RegeneratePoints(int index, unsigned int count) override;
    uint32_t GetPoolCount(uint32_t row) const { return row < kMaxRows ? mauPoolCount[row] : 0; }
    const SNavSpawnInfo* GetCandidate(uint32_t row, uint32_t k) const
    {
        return row < kMaxRows && k < mauPoolCount[row] ? &mapPool[row][k] : nullptr;
    }

protected:
    void _generateSpawnPoints() override;
    bool _spawn() override;
    // Fails without a navigation mesh.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    bool _capFull(int row) const;
    void _makeCandidate(uint32_t row);
    void _removeCandidate(uint32_t row, uint32_t k);

    SNavSpawnInfo* mapPool[kMaxRows] = {};
    uint32_t mauPoolCount[kMaxRows] = {};
};

// Spawn boxes with identical rows, entered in the spatial grid (client type
// 1) over their bounding box; the heat manager's area step gives the enabled
// ones near a player a turn, which goes to one box chosen in proportion to
// its area.
class CSpawnAreaUnion : public CNamedObject, public CGameObjectListener
{
public:
    static constexpr uint32_t kMaxAreas = 8;

    CSpawnAreaUnion() = default;
    QORV_PLACEABLE_CLASS(CSpawnAreaUnion)
    ~CSpawnAreaUnion() override;

    // False when the box was refused: a different rows from the first box, or full.
    bool AddArea(CSpawnBox* box);
    void ComputeAreaFractions();
    virtual void Update(float dt) {}
    // True when something was spawned or the chosen area reported its work done.
    virtual bool DoSpawnWork();

    uint32_t GetAreaCount() const { return muAreaCount; }
    CSpawnBox* GetArea(uint32_t i) const { return i < muAreaCount ? maAreas[i].mpBox : nullptr; }
    float GetFraction(uint32_t i) const { return i < muAreaCount ? maAreas[i].mfFraction : 0.0f; }
    const Qorv::Vector3& GetCentre() const { return mCentre; }
    const Qorv::Vector3& GetBoundsMin() const { return mMin; }
    const Qorv::Vector3& GetBoundsMax() const { return mMax; }
    void* GetSpatialRecord() const { return mpSpatialRecord; }
    // A destroyed box leaves the union.
    void OnGameObjectDestroyed(CGameObject* object) override;

protected:
    // Collects the attached spawn boxes, eight at most.
    uint32_t _onLink() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    struct SArea
    {
        CSpawnBox* mpBox = nullptr;
        float mfFraction = 0.0f;
    };
    Qorv::Vector3 mMin{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mMax{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mCentre{0.0f, 0.0f, 0.0f};
    SArea maAreas[kMaxAreas];
    uint32_t muAreaCount = 0;
    void* mpSpatialRecord = nullptr;
};
