#include "game/ai/navigation/CNavigationMesh.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "engine/core/containers/HashTable.h"
#include "engine/core/containers/HashTableEntry.h"
#include "engine/core/math/Random.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/ai/navigation/NavigationManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CNavigationMesh, CNamedObject)
QORV_SHARED_DEFINITION(CNavigationMesh)
QORV_REGISTER_PROPERTY_LIST(CNavigationMesh)

bool CNavigationMesh::sbStagedAllowVehicles = true;
bool CNavigationMesh::sbStagedAllowBipeds = true;

namespace CNavigationMeshDetail {

// Waypoints are allocated aligned, so their low address bits say nothing:
// the bucket comes from the bits above them.
struct WaypointHash
{
    static uint32_t Hash(const CWaypoint* waypoint)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(waypoint);
        return static_cast<uint32_t>((address >> 4) ^ (address >> 12));
    }
};

using ParentEntry = Qorv::HashTableEntry<const CWaypoint*, const CWaypoint*>;

// The searches' one entry allocator: entries come one by one from the
// default token and go back to a free list when a search's map is emptied,
// so that searches after the first allocate nothing.
class ParentEntries
{
public:
    void* GetEntry()
    {
        if (!mpFree)
            return Qorv::Memory::Malloc(sizeof(SFree), &Qorv::Memory::DefaultToken, alignof(SFree));
        SFree* entry = mpFree;
        mpFree = entry->mpNext;
        return entry;
    }
    void ReleaseEntry(void* entry)
    {
        auto* freed = static_cast<SFree*>(entry);
        freed->mpNext = mpFree;
        mpFree = freed;
    }

private:
    union SFree
    {
        SFree* mpNext;
        alignas(ParentEntry) unsigned char macEntry[sizeof(ParentEntry)];
    };
    SFree* mpFree = nullptr;
};

constexpr uint32_t kParentBuckets = 256;
using ParentMap = Qorv::HashTable<const CWaypoint*, const CWaypoint*, kParentBuckets,
                                  Qorv::BasicCompare<const CWaypoint*>, WaypointHash, ParentEntries>;

ParentEntries& parentEntries()
{
    static ParentEntries sEntries;
    return sEntries;
}

// The search's queue; its storage is kept from one search to the next.
std::vector<const CWaypoint*>& searchQueue()
{
    static std::vector<const CWaypoint*> sQueue;
    return sQueue;
}

float distanceSquared(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const Qorv::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace CNavigationMeshDetail

CNavigationMesh::CNavigationMesh()
{
    mWaypoints.reserve(kReservedWaypoints);
}

CNavigationMesh::~CNavigationMesh() = default;

uint32_t CNavigationMesh::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    muFlags = (sbStagedAllowVehicles ? kFlagAllowVehicles : 0u) | (sbStagedAllowBipeds ? kFlagAllowBipeds : 0u);
    return 0;
}

uint32_t CNavigationMesh::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    mWaypoints.clear();
    const uint64_t id = GetUniqueID();
    const int count = CGameObject::GetAttachedCount(id);
    std::vector<void*> attached(count > 0 ? static_cast<size_t>(count) : 0u);
    const int listed = count > 0 ? CGameObject::GetAttachedList(id, attached.data(), count) : 0;
    std::vector<CWaypoint*> waypoints;
    waypoints.reserve(attached.size());
    for (int i = 0; i < listed; ++i)
    {
        auto* object = static_cast<CGameObject*>(attached[static_cast<size_t>(i)]);
        auto* waypoint = object ? static_cast<CWaypoint*>(object->GetAs(&CWaypoint::s_ClassInfo)) : nullptr;
        if (!waypoint)
        {
            Qorv::Log::Error("AI",
                             "navigation mesh \"%s\" has an attachment that is not a waypoint: it has no waypoints",
                             GetName());
            return static_cast<uint32_t>(-1);
        }
        waypoints.push_back(waypoint);
    }
    SetWaypoints(waypoints.data(), waypoints.size());
    return 0;
}

uint32_t CNavigationMesh::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    NavigationManager::RegisterNavigationMesh(this);
    return 0;
}

void CNavigationMesh::SetWaypoints(CWaypoint* const* waypoints, size_t count)
{
    mWaypoints.assign(waypoints, waypoints + count);
}

bool CNavigationMesh::ComputePathTo(const CWaypoint* start, const CWaypoint* goal,
                                    std::vector<const CWaypoint*>& path) const
{
    using namespace CNavigationMeshDetail;
    path.clear();
    if (!start)
        return false;
    ParentMap parents(&parentEntries());
    std::vector<const CWaypoint*>& queue = searchQueue();
    queue.clear();
    size_t head = 0;
    if (!parents.Add(start, nullptr, false))
        return false;
    queue.push_back(start);
    bool found = false;
    while (head < queue.size())
    {
        const CWaypoint* w = queue[head++];
        if (w == goal)
        {
            found = true;
            break;
        }
        for (uint32_t i = 0; i < w->GetConnectionCount(); ++i)
        {
            const CWaypoint* c = w->GetConnection(i);
            const CWaypoint* parent = nullptr;
            if (parents.Find(c, parent))
                continue;
            if (!parents.Add(c, w, false))
            {
                Qorv::Log::Error("AI", "no memory for a path search on \"%s\"", GetName());
                queue.clear();
                return false;
            }
            queue.push_back(c);
        }
    }
    queue.clear();
    if (!found)
        return false;
    for (const CWaypoint* w = goal; w;)
    {
        path.push_back(w);
        const CWaypoint* parent = nullptr;
        parents.Find(w, parent);
        w = parent;
    }
    std::reverse(path.begin(), path.end());
    return true;
}

const CWaypoint* CNavigationMesh::GetWaypointClosestTo(const Qorv::Vector3& point) const
{
    const CWaypoint* best = nullptr;
    float bestDist = FLT_MAX;
    for (const CWaypoint* w : mWaypoints)
    {
        const float d = CNavigationMeshDetail::distanceSquared(w->GetPosition(), point);
        if (d < bestDist)
        {
            bestDist = d;
            best = w;
        }
    }
    return best;
}

void CNavigationMesh::GetWaypointsClosestTo(const Qorv::Vector3& point, const CWaypoint*& nearest,
                                            const CWaypoint*& second) const
{
    nearest = nullptr;
    second = nullptr;
    float best1 = FLT_MAX;
    float best2 = FLT_MAX;
    for (const CWaypoint* w : mWaypoints)
    {
        const float d = CNavigationMeshDetail::distanceSquared(w->GetPosition(), point);
        if (d < best1)
        {
            if (best1 < best2)
            {
                best2 = best1;
                second = nearest;
            }
            best1 = d;
            nearest = w;
        }
        else if (d < best2)
        {
            best2 = d;
            second = w;
        }
    }
}

const CWaypoint* CNavigationMesh::GetRandomWaypoint(const CWaypoint* excluded) const
{
    const uint32_t n = static_cast<uint32_t>(mWaypoints.size());
    if (n < 2)
        return excluded;
    uint32_t i = Qorv::urand(n);
    if (mWaypoints[i] == excluded)
        i = i + 1 < n ? i + 1 : i - 1;
    return mWaypoints[i];
}

void CNavigationMesh::CalculateBounds(Qorv::Vector3& minimum, Qorv::Vector3& maximum) const
{
    minimum = Qorv::Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
    maximum = Qorv::Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const CWaypoint* w : mWaypoints)
    {
        const Qorv::Vector3& p = w->GetPosition();
        minimum = Qorv::Vector3(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
        maximum = Qorv::Vector3(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    }
}

void CNavigationMesh::InitPropertyList()
{
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Allow Vehicles", &sbStagedAllowVehicles);
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Allow Bipeds", &sbStagedAllowBipeds);
}
