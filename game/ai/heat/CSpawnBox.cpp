// The box-shaped spawners and the unions that share turns among them.
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/CountCap.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/state/GameRandom.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CInteractable.h"
#include "game/props/CPropArchetype.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

// Places props for the heat system at random spots inside yawed rectangles, using rows that pair
// an archetype with a heat range and a count. Linking resolves the archetypes, then init packs the
// rows, works out the rectangle's axes and fills a pool of candidate spots for each row. A box
// that belongs to no union wraps itself in one, which replaces it in its groups and in the object
// registry. A union's turn goes to one of its boxes, drawn in proportion to floor area, and that
// box's _spawn walks its pools, using up a candidate for each prop placed. RegeneratePoints tops
// the pools up again.
QORV_DEFINE_RUNTIME_CLASS(CSpawnBox)
QORV_DEFINE_GETAS(CSpawnBox, CSpawner)
QORV_REGISTER_PROPERTY_LIST(CSpawnBox)
QORV_REGISTER_PLACEABLE(CSpawnArea, CSpawnBox)
QORV_REGISTER_PROPERTY_LIST(CSpawnArea)
QORV_REGISTER_PLACEABLE(CSpawnNavSnap, CSpawnBox)
QORV_REGISTER_PLACEABLE(CSpawnAreaUnion, CNamedObject)

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr int kNavSnapTries = 3;

Qorv::Memory::Token& spawnPoolToken()
{
    return Qorv::Memory::DefaultToken;
}

// Drops the vertical part and normalises what is left, so (3, 4) becomes (0.6, 0, 0.8). A
// zero-length input yields +z instead of a division by zero.
Qorv::Vector3 flatUnit(float x, float z)
{
    const float length = std::sqrt(x * x + z * z);
    return length > 0.0f ? Qorv::Vector3(x / length, 0.0f, z / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
}

// Is the spot in front of some local player's donut?
bool inFrontOfALocalPlayer(const Qorv::Vector3& pos, const Qorv::Vector3* forward)
{
    // The forward array is indexed by position in the full player list, not the local one, so each
    // local player is first looked up there. A player who is not found, or who has no spawn
    // centre, is skipped.
    for (int i = 0; i < CPlayerManager::smiNumLocalPlayers && i < CPlayerManager::kMaxPlayers; ++i)
    {
        const CLocalPlayer* local = CPlayerManager::smapLocalPlayerList[i];
        int player = -1;
        for (int p = 0; p < CPlayerManager::smiNumPlayers && p < CPlayerManager::kMaxPlayers; ++p)
            if (local && static_cast<const CPlayer*>(local) == CPlayerManager::smapPlayerList[p])
                player = p;
        Qorv::Vector3 centre;
        if (player < 0 || !CHeatManager::GetPlayerSpawnCentre(player, centre))
            continue;
        const Qorv::Vector3 d = pos - centre;
        // The dot product is positive in the half-space ahead of the centre. A spot exactly on the
        // dividing plane does not count, and neither does any spot when the forward is zero.
        if (d.x * forward[player].x + d.y * forward[player].y + d.z * forward[player].z > 0.0f)
            return true;
    }
    return false;
}

} // namespace

// ---- CSpawnBox ----

bool CSpawnBox::CompareArchetypes(const CSpawnBox& other) const
{
    // Rows are compared in order and must match in archetype, heat range and count, along with the
    // two mode flags. Size and position play no part, so differently shaped boxes can share a
    // union.
    if (muRowCount != other.muRowCount ||
        (muModeFlags & (kActiveOnFoot | kActiveSaucer)) != (other.muModeFlags & (kActiveOnFoot | kActiveSaucer)))
        return false;
    for (uint32_t r = 0; r < muRowCount; ++r)
        if (mapArchetype[r] != other.mapArchetype[r] || mauMinHeat[r] != other.mauMinHeat[r] ||
            mauMaxHeat[r] != other.mauMaxHeat[r] || mauNumber[r] != other.mauNumber[r])
            return false;
    return true;
}

// Only x and z are widened. The height stays that of the placed position, so the extent of a
// single box is flat.
void CSpawnBox::GetMin(Qorv::Vector3& out) const
{
    GetProvidedPos(out);
    out.x -= 0.5f * mfWidth;
    out.z -= 0.5f * mfDepth;
}

void CSpawnBox::GetMax(Qorv::Vector3& out) const
{
    GetProvidedPos(out);
    out.x += 0.5f * mfWidth;
    out.z += 0.5f * mfDepth;
}

void CSpawnBox::_retrieveTriggerPosition(unsigned char cell, Qorv::Vector3& out)
{
    const float i = static_cast<float>(cell & 15) + 0.5f;
    const float j = static_cast<float>(cell >> 4) + 0.5f;
    out = mCorner + mAxisX * (i * mfWidth / kGrid) + mAxisZ * (j * mfDepth / kGrid);
}

bool CSpawnBox::_heatLevelInRange(unsigned int level, int row)
{
    if (row < 0 || static_cast<uint32_t>(row) >= muRowCount)
        return false;
    // A special-alert row ignores the numeric level and follows the shared flag alone. Testing
    // just the maximum is enough because _onPostStuff makes both bounds agree.
    if (mauMaxHeat[row] == kSpecialAlert)
        return sbSpecialAlert;
    // Both ends are inclusive: a row from 1 to 3 is active at levels 1, 2 and 3. A minimum above
    // the maximum never matches.
    return mauMinHeat[row] <= level && level <= mauMaxHeat[row];
}

// True means the caps do not stand in the way. Rows that are not enemy vehicles, and archetypes
// that do not resolve to a car, pass without further checks.
bool CSpawnBox::_carDropoffCapCheck(unsigned int row)
{
    if (row >= muRowCount || maeHeatType[row] != CHeatManager::kHeatEnemyVehicle || !mapArchetype[row])
        return true;
    CPropArchetype* concrete = mapArchetype[row]->GetNextArchetype();
    CHeatManager* heat = CHeatManager::Instance();
    if (!concrete || !concrete->IsCarArchetype() || !heat)
        return true;
    // A car whose people could not get out for their caps is not spawned.
    CBasePropArchetype* people[CBasePropArchetype::kMaxDropoffArchetypes] = {};
    const int count = concrete->GetDropoffArchetypes(people);
    // One capped passenger type is enough to hold back the whole car, even if the others still
    // have room.
    for (int k = 0; k < count; ++k)
        if (heat->IsCapHit(CHeatManager::GetHeatTypeFromArchetype(people[k])))
            return false;
    return true;
}

uint32_t CSpawnBox::_onPostStuff()
{
    const uint32_t result = CSpawner::_onPostStuff();
    if (result != 0)
        return result;
    // If just one bound is marked special alert, the other is made to match, so a row entered as 2
    // to 6 becomes 6 to 6. Without this, a row with the mark only in its minimum would be compared
    // as an ordinary heat range.
    for (uint32_t r = 0; r < kMaxRows; ++r)
        if ((mauMinHeat[r] == kSpecialAlert) != (mauMaxHeat[r] == kSpecialAlert))
            mauMinHeat[r] = mauMaxHeat[r] = kSpecialAlert;
    return 0;
}

uint32_t CSpawnBox::_onLink()
{
    const uint32_t result = CSpawner::_onLink();
    if (result != 0)
        return result;
    for (uint32_t r = 0; r < kMaxRows; ++r)
    {
        // The slot holds whatever object the property named. Keeping the raw pointer lets a wrong
        // type, which is warned about, be told apart from a slot left empty on purpose.
        void* named = mapArchetype[r];
        mapArchetype[r] = ObjectReferenceAs<CBasePropArchetype>(named);
        if (named && !mapArchetype[r])
            Qorv::Log::Warning("Heat",
                               "spawn box \"%s\": \"Archetype Spawned %u\" names no prop archetype; the row is dropped",
                               GetName(), r + 1);
    }
    return 0;
}

uint32_t CSpawnBox::_onInit()
{
    const uint32_t result = CSpawner::_onInit();
    if (result != 0)
        return result;
    // Packs the usable rows to the front so that later loops can stop at muRowCount. With rows 0
    // and 2 filled and row 1 empty, row 2 moves to index 1 and muRowCount becomes 2. As kept never
    // exceeds r, no row is overwritten before it has been read. Code that takes a row index, such
    // as RegeneratePoints, means the packed index and not the number in the property label.
    uint32_t kept = 0;
    for (uint32_t r = 0; r < kMaxRows; ++r)
    {
        char label[32];
        std::snprintf(label, sizeof(label), "Number To Spawn %u", r + 1);
        // The count is capped before anything is allocated, since the subclasses size their pools
        // from it.
        CapCount(*this, label, mauNumber[r], kMaxNumberPerRow);
        if (!mapArchetype[r])
        {
            if (mauNumber[r] != 0)
                Qorv::Log::Warning("Heat", "spawn box \"%s\": row %u has no archetype and is dropped", GetName(),
                                   r + 1);
            continue;
        }
        mapArchetype[kept] = mapArchetype[r];
        mauMinHeat[kept] = mauMinHeat[r];
        mauMaxHeat[kept] = mauMaxHeat[r];
        mauNumber[kept] = mauNumber[r];
        maeHeatType[kept] = CHeatManager::GetHeatTypeFromArchetype(mapArchetype[kept]);
        // Drawn once per row at init, so props from the same row share this value.
        mauTexture[kept] = static_cast<uint8_t>(Qorv::urand(3));
        ++kept;
    }
    // Clears the tail, which may still hold stale copies of rows that were moved forward.
    for (uint32_t r = kept; r < kMaxRows; ++r)
    {
        mapArchetype[r] = nullptr;
        mauMinHeat[r] = mauMaxHeat[r] = mauNumber[r] = 0;
        maeHeatType[r] = CHeatManager::kHeatNone;
    }
    muRowCount = kept;

    Qorv::Quat rot;
    GetProvidedRot(rot);
    Qorv::Vector3 heading;
    muGetHeadingVecFromYaw(heading, muGetYawFromQuat(rot));
    mAxisZ = flatUnit(heading.x, heading.z);
    // This is the heading turned a quarter circle in the ground plane: a heading of +z gives an X
    // axis of +x. The two axes stay perpendicular, so the cell grid turns with the box.
    mAxisX = flatUnit(heading.z, -heading.x);
    Qorv::Vector3 pos;
    GetProvidedPos(pos);
    // Stepping back half the width and half the depth puts the corner where cell offsets start, so
    // cells count upward from here along both axes.
    mCorner = pos - mAxisX * (0.5f * mfWidth) - mAxisZ * (0.5f * mfDepth);

    // AddArea marks a box as a union member, so boxes already collected by a placed union skip
    // this, as does a box that is initialised a second time.
    if (!IsUnionMember() && !_makeOwnUnion())
        return static_cast<uint32_t>(-1);
    return 0;
}

// Builds a one-box union, puts it in the box's place, then brings it to the same enable state. The
// box stays alive as the union's area and does the actual spawning.
bool CSpawnBox::_makeOwnUnion()
{
    auto* area = new CSpawnAreaUnion();
    if (!area)
    {
        Qorv::Log::Error("Heat", "no memory for the union of spawn box \"%s\"", GetName());
        return false;
    }
    area->AddArea(this);
    // The union stands in for the box in its groups and under its name.
    CGroup* groups[32];
    // The groups are found among the box's listeners and gathered first, so the walk is finished
    // before any membership changes. The array holds 32; groups beyond that keep the box itself.
    uint32_t groupCount = 0;
    const auto& listeners = GetListeners();
    for (auto* node = listeners.GetHead(); node && groupCount < 32; node = listeners.GetNext(node))
        if (auto* group = static_cast<CGroup*>(node->data ? node->data->GetAs(&CGroup::s_ClassInfo) : nullptr))
            groups[groupCount++] = group;
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        groups[g]->RemoveObject(this);
        groups[g]->AddObject(area);
    }
    area->SetName(GetName());
    if (CObjectRegistry* registry = CObjectRegistry::spCurrentManager)
    {
        registry->RemoveObject(this);
        registry->AddObject(area);
    }
    CGameObject::ManageObject(area);
    area->Init();
    // The automatic and user switches are copied separately before the union is enabled. An enable
    // still queued on the box counts as enabled, so the request is not lost in the swap.
    const uint32_t flags = GetFlags();
    if (flags & kFlagAutoEnable)
        area->AutoEnable();
    else
        area->AutoDisable();
    if (flags & kFlagUserEnable)
        area->UserEnable();
    else
        area->UserDisable();
    if (flags & (kFlagEnabled | kFlagQueuedEnable))
        area->Enable();
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers each field by its byte offset, so the property system can write straight into the
// object. The field types here must match the registered property types.
void CSpawnBox::InitPropertyList()
{
    using B = CSpawnBox;
    Qorv::PropertyList& l = sPropertyList;
    const auto at = [](uint32_t type, const char* name, size_t offset) {
        l.AddNewProperty(type, name, static_cast<unsigned int>(offset));
    };
    at(Qorv::FloatProperty::kTypeId, "Width", offsetof(B, mfWidth));
    at(Qorv::FloatProperty::kTypeId, "Depth", offsetof(B, mfDepth));
    // Static, so the built names outlive this call. Labels count from 1 while rows count from 0,
    // so row 0 is edited as "Archetype Spawned 1".
    static char labels[kMaxRows][4][32];
    for (uint32_t r = 0; r < kMaxRows; ++r)
    {
        std::snprintf(labels[r][0], sizeof(labels[r][0]), "Archetype Spawned %u", r + 1);
        std::snprintf(labels[r][1], sizeof(labels[r][1]), "Min Heat Level %u", r + 1);
        std::snprintf(labels[r][2], sizeof(labels[r][2]), "Max Heat Level %u", r + 1);
        std::snprintf(labels[r][3], sizeof(labels[r][3]), "Number To Spawn %u", r + 1);
        // Row r lies r elements past the start of the array, so the stride is the size of a
        // pointer here and of a uint32_t for the numeric columns.
        at(Qorv::Game::InstanceProperty::kTypeId, labels[r][0], offsetof(B, mapArchetype) + r * sizeof(void*));
        // The linker drops an object that is no prop archetype.
        Qorv::Game::InstanceProperty::SetObjectClass(l, labels[r][0], "CBasePropArchetype");
        // Heat levels 0 to 4, or 6 for a special-alert row.
        static const int32_t kRowHeat[] = {0, 1, 2, 3, 4, kSpecialAlert};
        const auto heat = Qorv::PropertyValues::List(kRowHeat);
        l.AddNewEnumProperty(labels[r][1], static_cast<unsigned int>(offsetof(B, mauMinHeat) + r * sizeof(uint32_t)),
                             heat);
        l.AddNewEnumProperty(labels[r][2], static_cast<unsigned int>(offsetof(B, mauMaxHeat) + r * sizeof(uint32_t)),
                             heat);
        at(Qorv::IntProperty::kTypeId, labels[r][3], offsetof(B, mauNumber) + r * sizeof(uint32_t));
    }
}
#pragma GCC diagnostic pop

// ---- CSpawnArea ----

CSpawnArea::~CSpawnArea()
{
    for (uint8_t*& pool : mapPool)
    {
        Qorv::Memory::Free(pool);
        pool = nullptr;
    }
}

// The pool has room for exactly mauNumber[row] cells, so this bound is what prevents an overrun.
// Extra cells are dropped silently, which lets callers ask for more than fit.
void CSpawnArea::_appendCell(uint32_t row, uint8_t cell)
{
    if (mapPool[row] && mauPoolCount[row] < mauNumber[row])
        mapPool[row][mauPoolCount[row]++] = cell;
}

// Fills the gap with the last cell instead of shifting, so order is not kept. Removing index 0
// from {5, 9, 7} leaves {7, 9}. The caller must pass k below the count and look at index k again
// afterwards.
void CSpawnArea::_removeCell(uint32_t row, uint32_t k)
{
    mapPool[row][k] = mapPool[row][--mauPoolCount[row]];
}

// Spreads a row's candidates across the columns at a fixed stride from a random start, while the
// grid row of each is drawn freely. Only the low four bits of x are used, so the columns wrap
// around.
void CSpawnArea::_generateSpawnPoints()
{
    for (uint32_t r = 0; r < muRowCount; ++r)
    {
        const uint32_t n = mauNumber[r];
        if (n == 0)
            continue;
        // For n = 4 the step is 16 / 4 + 1 = 5. Starting at x = 10, the columns are 10, 15, 4 and
        // 9.
        uint32_t step = 16 / n + 1;
        step = step < 1 ? 1 : step > 16 ? 16 : step;
        uint32_t x = (step * Qorv::urand(n)) & 255;
        for (uint32_t k = 0; k < n; ++k)
        {
            const uint32_t z = gLclRandom.urand(16);
            _appendCell(r, static_cast<uint8_t>((x & 15) | (z << 4)));
            x = (x + step) & 255;
        }
    }
}

// Draws from all 256 cells without the even column spread of the first fill. _appendCell ignores
// whatever exceeds the free room, so count is an upper limit.
void CSpawnArea::RegeneratePoints(int index, unsigned int count)
{
    if (index < 0 || static_cast<uint32_t>(index) >= muRowCount)
        return;
    for (unsigned int k = 0; k < count; ++k)
        _appendCell(static_cast<uint32_t>(index), static_cast<uint8_t>(gLclRandom.urand(256)));
}

// Tries every stored cell of each row active at the current heat level. Cells that fail a passing
// condition stay for a later turn; cells that were used, or that have no ground, leave the pool.
bool CSpawnArea::_spawn()
{
    if (CSpawner::_spawn())
        return true;
    CHeatManager* heat = CHeatManager::Instance();
    if (!heat)
        return false;
    Qorv::Vector3 forward[CPlayerManager::kMaxPlayers];
    for (int p = 0; p < CPlayerManager::smiNumPlayers && p < CPlayerManager::kMaxPlayers; ++p)
        CalcDonutFwd(forward[p], p);
    // When the donut follows movement, at least one local player needs a forward with a nonzero x
    // or z. Otherwise no direction exists to spawn ahead of, and the turn ends here. Spawning in
    // the whole outer radius bypasses this gate.
    if (!sbSpawnAllInOuterRadius && heat->IsDonutOrientedTowardMovement())
    {
        bool moving = false;
        for (int i = 0; i < CPlayerManager::smiNumLocalPlayers; ++i)
            for (int p = 0; p < CPlayerManager::smiNumPlayers && p < CPlayerManager::kMaxPlayers; ++p)
                if (CPlayerManager::smapLocalPlayerList[i] &&
                    static_cast<const CPlayer*>(CPlayerManager::smapLocalPlayerList[i]) ==
                        CPlayerManager::smapPlayerList[p] &&
                    (forward[p].x != 0.0f || forward[p].z != 0.0f))
                    moving = true;
        if (!moving)
            return true;
    }
    Qorv::Vector3 placed;
    GetProvidedPos(placed);
    const unsigned int level = static_cast<unsigned int>(heat->GetHeatLevel());
    bool spawned = false;
    for (uint32_t r = 0; r < muRowCount; ++r)
    {
        if (!_heatLevelInRange(level, static_cast<int>(r)))
            continue;
        const CHeatManager::EHeatType type = maeHeatType[r];
        uint32_t k = 0;
        // k advances only past cells that are kept. After a removal another cell sits at index k,
        // so advancing then would skip it.
        while (k < mauPoolCount[r])
        {
            Qorv::Vector3 pos;
            _retrieveTriggerPosition(mapPool[r][k], pos);
            pos.y = placed.y;
            if (heat->IsSpawnBreakActive(type))
            {
                ++k;
                continue;
            }
            // A matching interactable replaces the cell's own position before the region tests, so
            // those judge the place where the prop will really stand. It also exempts the spot
            // from the clear-area test below.
            CInteractable* interactable = _getInteractable(pos, mapArchetype[r]);
            if (interactable)
                pos = interactable->GetPosition();
            if ((!sbSpawnAllInOuterRadius && !inFrontOfALocalPlayer(pos, forward)) ||
                !heat->IsInPlayerSpawnRegion(pos, type, sbSpawnAllInOuterRadius) ||
                (!interactable && !_isAreaClearForSpawn(pos, mapArchetype[r])) || !_carDropoffCapCheck(r))
            {
                ++k;
                continue;
            }
            // The cap belongs to the row's heat type, so once it is full the remaining cells of
            // this row cannot succeed either. Later rows may have another type and are still
            // tried.
            if (CapFull(type))
                break;
            if (!_setGroundHeightAt(pos))
            {
                _removeCell(r, k); // the last cell moved here is examined next
                continue;
            }
            // The fixed yaw and the random one feed the same argument, so the fixed value is in
            // radians too.
            const float yaw = mbRandomYaw ? gLclRandom.frand(kTwoPi) : mfInitialYaw;
            CGameOidProp* prop =
                heat->SpawnProp(mapArchetype[r], pos, yaw, mauTexture[r], this, false, true, true, static_cast<int>(r));
            if (!prop)
            {
                ++k;
                continue;
            }
            _setUpSpawned(prop, interactable);
            _removeCell(r, k);
            spawned = true;
        }
    }
    return spawned;
}

// The base call must come first: it packs the rows and caps the counts that size the pools here. A
// row with a count of zero gets no pool, which _appendCell tolerates.
uint32_t CSpawnArea::_onInit()
{
    const uint32_t result = CSpawnBox::_onInit();
    if (result != 0)
        return result;
    for (uint32_t r = 0; r < muRowCount; ++r)
    {
        mauPoolCount[r] = 0;
        // Releases the pool of an earlier init, so running this again does not leak.
        Qorv::Memory::Free(mapPool[r]);
        mapPool[r] = nullptr;
        if (mauNumber[r] == 0)
            continue;
        mapPool[r] = static_cast<uint8_t*>(Qorv::Memory::Malloc(mauNumber[r], &spawnPoolToken()));
        if (!mapPool[r])
        {
            Qorv::Log::Error("Heat", "no memory for the cells of spawn area \"%s\"", GetName());
            return static_cast<uint32_t>(-1);
        }
    }
    // Runs once every pool exists, because cells for a row without a pool would be discarded.
    _generateSpawnPoints();
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSpawnArea::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Initial Spawn Direction",
                                 static_cast<unsigned int>(offsetof(CSpawnArea, mfInitialYaw)));
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Spawn at Random Yaw",
                                 static_cast<unsigned int>(offsetof(CSpawnArea, mbRandomYaw)));
}
#pragma GCC diagnostic pop

// ---- CSpawnNavSnap ----

CSpawnNavSnap::~CSpawnNavSnap()
{
    for (SNavSpawnInfo*& pool : mapPool)
    {
        Qorv::Memory::Free(pool);
        pool = nullptr;
    }
}

// Adds one spot on an edge of the navigation mesh: a random cell leads to its closest waypoint, a
// random connection gives the other end, and mfT says how far along the edge the spot lies.
// Nothing is added if there is no mesh, no connection or no room.
void CSpawnNavSnap::_makeCandidate(uint32_t row)
{
    if (!mpNavigationMesh)
        return;
    const CWaypoint* start = nullptr;
    const CWaypoint* end = nullptr;
    // Looks for an end waypoint with a turn radius of zero. If all tries fail to find one, the
    // last draw is used anyway, provided it has an end at all.
    for (int attempt = 0; attempt < kNavSnapTries; ++attempt)
    {
        Qorv::Vector3 pos;
        _retrieveTriggerPosition(static_cast<unsigned char>(gLclRandom.urand(256)), pos);
        start = mpNavigationMesh->GetWaypointClosestTo(pos);
        end = start ? start->GetRandomConnection() : nullptr;
        if (end && end->GetTurnRadius() == 0.0f)
            break;
    }
    if (!end || !mapPool[row] || mauPoolCount[row] >= mauNumber[row])
        return;
    SNavSpawnInfo& info = mapPool[row][mauPoolCount[row]++];
    info.mpStart = start;
    info.mpEnd = end;
    info.mfT = gLclRandom.frand1();
    if (info.mfT >= 1.0f)
        info.mfT = 0.0f; // frand1 may give exactly 1; the draw is meant in [0, 1)
}

void CSpawnNavSnap::_removeCandidate(uint32_t row, uint32_t k)
{
    mapPool[row][k] = mapPool[row][--mauPoolCount[row]];
}

// Makes one attempt per wanted prop. Attempts can fail, so a pool may start with fewer than
// mauNumber candidates.
void CSpawnNavSnap::_generateSpawnPoints()
{
    for (uint32_t r = 0; r < muRowCount; ++r)
        for (uint32_t k = 0; k < mauNumber[r]; ++k)
            _makeCandidate(r);
}

void CSpawnNavSnap::RegeneratePoints(int index, unsigned int count)
{
    if (index < 0 || static_cast<uint32_t>(index) >= muRowCount)
        return;
    for (unsigned int k = 0; k < count; ++k)
        _makeCandidate(static_cast<uint32_t>(index));
}

// A missing heat manager or a row out of range reports "not full".
bool CSpawnNavSnap::_capFull(int row) const
{
    const CHeatManager* heat = CHeatManager::Instance();
    return heat && row >= 0 && static_cast<uint32_t>(row) < muRowCount && heat->IsCapHit(maeHeatType[row]);
}

// Follows the same keep-or-remove scheme as CSpawnArea::_spawn, but works on mesh edges. Instead
// of testing for spots in front of a player, it asks whether the edge's direction heads toward a
// nearby one.
bool CSpawnNavSnap::_spawn()
{
    if (CSpawner::_spawn())
        return true;
    CHeatManager* heat = CHeatManager::Instance();
    if (!heat)
        return false;
    Qorv::Vector3 placed;
    GetProvidedPos(placed);
    const unsigned int level = static_cast<unsigned int>(heat->GetHeatLevel());
    bool spawned = false;
    for (uint32_t r = 0; r < muRowCount; ++r)
    {
        if (!_heatLevelInRange(level, static_cast<int>(r)))
            continue;
        const CHeatManager::EHeatType type = maeHeatType[r];
        uint32_t k = 0;
        while (k < mauPoolCount[r])
        {
            const SNavSpawnInfo info = mapPool[r][k];
            const Qorv::Vector3 d = info.mpEnd->GetPosition() - info.mpStart->GetPosition();
            // Interpolates along the edge: from x = 0 to x = 8 with mfT = 0.25 the spot is at x =
            // 2. The height is then taken from the placed box until the ground test sets it.
            Qorv::Vector3 pos = info.mpStart->GetPosition() + d * info.mfT;
            pos.y = placed.y;
            if (heat->IsSpawnBreakActive(type) || !heat->IsInPlayerSpawnRegion(pos, type, sbSpawnAllInOuterRadius) ||
                !_isAreaClearForSpawn(pos, mapArchetype[r]))
            {
                ++k;
                continue;
            }
            if (_capFull(static_cast<int>(r)))
                break;
            if (!_headingTowardAnyNearbyPlayer(pos, d, type) || !_carDropoffCapCheck(r))
            {
                ++k;
                continue;
            }
            if (!_setGroundHeightAt(pos))
            {
                _removeCandidate(r, k);
                continue;
            }
            // The yaw comes from the edge direction, so the prop starts out facing the end
            // waypoint.
            CGameOidProp* prop = heat->SpawnProp(mapArchetype[r], pos, muGetYawFromHeadingVec(d), mauTexture[r], this,
                                                 false, true, true, static_cast<int>(r));
            if (!prop)
            {
                ++k;
                continue;
            }
            // An AI prop continues to the same waypoint it is facing and then wanders on this
            // mesh. Props of other classes are left as spawned.
            if (auto* ai = static_cast<CGameOidAI*>(prop->GetAs(&CGameOidAI::s_ClassInfo)))
            {
                ai->SetStartWaypoint(info.mpEnd);
                ai->SetWanderNavigationMesh(mpNavigationMesh);
            }
            _removeCandidate(r, k);
            spawned = true;
        }
    }
    return spawned;
}

uint32_t CSpawnNavSnap::_onLink()
{
    const uint32_t result = CSpawnBox::_onLink();
    if (result != 0)
        return result;
    // The mesh is mandatory: without it no candidate could ever be made, so linking fails with an
    // error instead of leaving a spawner that does nothing.
    if (mpNavigationMesh)
        return 0;
    Qorv::Log::Error("Heat", "navigation-snapped spawner \"%s\" has no \"Navigation Mesh\"", GetName());
    return static_cast<uint32_t>(-1);
}

// Allocation follows the base init for the same reason as in CSpawnArea. If a later row fails, the
// pools already made stay in mapPool and the destructor frees them.
uint32_t CSpawnNavSnap::_onInit()
{
    const uint32_t result = CSpawnBox::_onInit();
    if (result != 0)
        return result;
    for (uint32_t r = 0; r < muRowCount; ++r)
    {
        mauPoolCount[r] = 0;
        Qorv::Memory::Free(mapPool[r]);
        mapPool[r] = nullptr;
        if (mauNumber[r] == 0)
            continue;
        mapPool[r] =
            static_cast<SNavSpawnInfo*>(Qorv::Memory::Malloc(sizeof(SNavSpawnInfo) * mauNumber[r], &spawnPoolToken()));
        if (!mapPool[r])
        {
            Qorv::Log::Error("Heat", "no memory for the candidates of \"%s\"", GetName());
            return static_cast<uint32_t>(-1);
        }
    }
    _generateSpawnPoints();
    return 0;
}

// ---- CSpawnAreaUnion ----

CSpawnAreaUnion::~CSpawnAreaUnion()
{
    // The boxes hold this union as a listener and would otherwise go on notifying an object that
    // is gone.
    for (uint32_t i = 0; i < muAreaCount; ++i)
        maAreas[i].mpBox->RemoveListener(this);
    if (mpSpatialRecord)
        if (CSpacialManager* grid = CSpacialManager::Instance())
            grid->RemoveObject(mpSpatialRecord);
    mpSpatialRecord = nullptr;
}

// Takes a box in if there is room and its rows match. The union does not own the box; it listens
// for its destruction instead. False means the box was not added.
bool CSpawnAreaUnion::AddArea(CSpawnBox* box)
{
    if (!box)
        return false;
    Qorv::Vector3 pos;
    Qorv::Vector3 low;
    Qorv::Vector3 high;
    box->GetProvidedPos(pos);
    box->GetMin(low);
    box->GetMax(high);
    if (muAreaCount >= kMaxAreas)
    {
        Qorv::Log::Warning("Heat", "spawn area union \"%s\" holds %u areas: \"%s\" is ignored", GetName(), kMaxAreas,
                           box->GetName());
        return false;
    }
    if (muAreaCount == 0)
    {
        mCentre = pos;
        mMin = low;
        mMax = high;
    }
    else
    {
        // Comparing with the first area is enough, since each later member had to match that one
        // too.
        if (!box->CompareArchetypes(*maAreas[0].mpBox))
            return false;
        mCentre = (mCentre + pos) * 0.5f;
        mMin = Qorv::Vector3(std::fmin(mMin.x, low.x), std::fmin(mMin.y, low.y), std::fmin(mMin.z, low.z));
        mMax = Qorv::Vector3(std::fmax(mMax.x, high.x), std::fmax(mMax.y, high.y), std::fmax(mMax.z, high.z));
    }
    if (!box->AddListener(this))
        return false;
    // The mark that stops CSpawnBox::_onInit from building a separate union for this box.
    box->SetUnionMember();
    maAreas[muAreaCount].mpBox = box;
    // This is the plain floor area for the moment; ComputeAreaFractions turns it into a share of
    // the total.
    maAreas[muAreaCount].mfFraction = box->GetWidth() * box->GetDepth();
    ++muAreaCount;
    ComputeAreaFractions();
    return true;
}

// Forgets a dying box by closing the gap in the array. The entry is gone before the shares are
// recomputed, so the destroyed box is not read again. With no boxes left, DoSpawnWork returns
// false.
void CSpawnAreaUnion::OnGameObjectDestroyed(CGameObject* object)
{
    for (uint32_t i = 0; i < muAreaCount; ++i)
        if (static_cast<CGameObject*>(maAreas[i].mpBox) == object)
        {
            for (uint32_t k = i + 1; k < muAreaCount; ++k)
                maAreas[k - 1] = maAreas[k];
            --muAreaCount;
            ComputeAreaFractions();
            return;
        }
}

// The shares add up to 1 apart from rounding. Boxes of 10 by 10 and 10 by 30 get 0.25 and 0.75. If
// all areas are zero, each box gets an equal share, which avoids dividing by zero.
void CSpawnAreaUnion::ComputeAreaFractions()
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < muAreaCount; ++i)
        sum += maAreas[i].mpBox->GetWidth() * maAreas[i].mpBox->GetDepth();
    for (uint32_t i = 0; i < muAreaCount; ++i)
        maAreas[i].mfFraction =
            sum > 0.0f ? maAreas[i].mpBox->GetWidth() * maAreas[i].mpBox->GetDepth() / sum : 1.0f / muAreaCount;
}

bool CSpawnAreaUnion::DoSpawnWork()
{
    // With a single area, which is what _makeOwnUnion sets up, the turn passes straight through
    // and no random number is drawn.
    if (muAreaCount == 1)
        return maAreas[0].mpBox->DoSpawnWork();
    if (muAreaCount == 0)
        return false;
    float r = gLclRandom.frand1();
    if (r >= 1.0f)
        r = 0.0f; // the draw is meant in [0, 1)
    float cumulative = 0.0f;
    // Walks the running total until it reaches the draw. With shares of 0.25 and 0.75, a draw of
    // 0.5 passes the first area and lands on the second, whose total is 1.
    for (uint32_t i = 0; i < muAreaCount; ++i)
    {
        cumulative += maAreas[i].mfFraction;
        if (cumulative >= r)
            return maAreas[i].mpBox->DoSpawnWork();
    }
    // Rounding left the sum a hair below r: the last area takes the turn.
    return maAreas[muAreaCount - 1].mpBox->DoSpawnWork();
}

// Collects the spawn boxes among the objects attached to this one, looking at no more than 64. A
// box that AddArea refuses is not marked as a member, so its own init can still give it a union.
uint32_t CSpawnAreaUnion::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    const uint64_t id = GetUniqueID();
    const int count = CGameObject::GetAttachedCount(id);
    void* attached[64];
    const int listed = count > 0 ? CGameObject::GetAttachedList(id, attached, count < 64 ? count : 64) : 0;
    for (int i = 0; i < listed; ++i)
    {
        auto* object = static_cast<CGameObject*>(attached[i]);
        auto* box = object ? static_cast<CSpawnBox*>(object->GetAs(&CSpawnBox::s_ClassInfo)) : nullptr;
        if (box)
            AddArea(box);
    }
    return 0;
}

void CSpawnAreaUnion::_onEnable()
{
    CNamedObject::_onEnable();
    for (uint32_t i = 0; i < muAreaCount; ++i)
        maAreas[i].mpBox->Enable();
    CSpacialManager* grid = CSpacialManager::Instance();
    // Creating the record only when none exists keeps repeated enables from registering the union
    // twice. It covers the combined extent of the boxes and is then moved to their centre.
    if (!mpSpatialRecord && grid)
    {
        mpSpatialRecord = grid->AddObject(this, CSpacialManager::kSpawnArea, mMax - mMin);
        if (mpSpatialRecord)
            grid->UpdateObject(mpSpatialRecord, mCentre);
    }
}

void CSpawnAreaUnion::_onDisable()
{
    CNamedObject::_onDisable();
    for (uint32_t i = 0; i < muAreaCount; ++i)
        maAreas[i].mpBox->Disable();
    if (mpSpatialRecord)
        if (CSpacialManager* grid = CSpacialManager::Instance())
            grid->RemoveObject(mpSpatialRecord);
    // Cleared even when there is no spatial manager, so the next enable creates a fresh record.
    mpSpatialRecord = nullptr;
}
