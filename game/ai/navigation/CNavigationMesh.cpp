/*
 * Collects the waypoints attached to a placed mesh and answers distance queries and
 * fewest-waypoint searches over them. The property list fills two static flags that the post step
 * copies into the object; linking gathers the attachments, and initialisation registers the mesh
 * with NavigationManager. ComputePathTo writes its marks into the waypoints and uses one queue
 * shared by every mesh, so searches must run one at a time. The mesh holds plain pointers and does
 * not delete the waypoints.
 */
#include "game/ai/navigation/CNavigationMesh.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "engine/core/math/Random.h"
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

// The searches' numbers: a waypoint whose entry carries the current number
// has been reached by the current search. 64 bits never wrap.
uint64_t nextSearchNumber()
{
    // Counts from 1, so 0 is never a search's number.
    static uint64_t suSearches = 0;
    return ++suSearches;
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
    // Emptied before the attachments are checked, so the error return below leaves no waypoints
    // from an earlier link.
    mWaypoints.clear();
    const uint64_t id = GetUniqueID();
    const int count = CGameObject::GetAttachedCount(id);
    std::vector<void*> attached(count > 0 ? static_cast<size_t>(count) : 0u);
    const int listed = count > 0 ? CGameObject::GetAttachedList(id, attached.data(), count) : 0;
    std::vector<CWaypoint*> waypoints;
    waypoints.reserve(attached.size());
    // Runs to the number the list call returned, not to the count asked for beforehand, and
    // gathers into a local list so that a bad attachment late in the loop keeps nothing.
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
    // The parent table lives in the waypoints themselves: a lookup is one
    // load, and nothing is allocated or cleared per search.
    const uint64_t search = nextSearchNumber();
    std::vector<const CWaypoint*>& queue = searchQueue();
    queue.clear();
    size_t head = 0;
    // The start is marked before the loop, or a connection leading back to it would queue it again
    // and give it a parent, and the walk back from the goal would not end there.
    start->muSearchNumber = search;
    start->mpSearchParent = nullptr;
    queue.push_back(start);
    bool found = false;
    while (head < queue.size())
    {
        const CWaypoint* w = queue[head++];
        // Tested on leaving the queue, so a start that is also the goal gives a path of one
        // waypoint. A null goal matches nothing: everything reachable is visited and the search
        // fails.
        if (w == goal)
        {
            found = true;
            break;
        }
        for (uint32_t i = 0; i < w->muConnectionCount; ++i)
        {
            const CWaypoint* c = w->mppConnections[i];
            if (!c || c->muSearchNumber == search)
                continue;
            // Marked when queued, not when visited, so the first parent found stays. With A
            // leading to B and C, and both leading to D, B queues D first and the path is A, B, D.
            c->muSearchNumber = search;
            c->mpSearchParent = w;
            queue.push_back(c);
        }
    }
    queue.clear();
    if (!found)
        return false;
    for (const CWaypoint* w = goal; w; w = w->mpSearchParent)
        path.push_back(w);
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
            // The old nearest moves down only if it beats the old second. Squared distances 9, 4,
            // 6 end with 4 nearest and 6 second; with 9, 9, 4 the later 9 stays second. On the
            // first waypoint both bests are FLT_MAX, so second stays null.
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
    // A draw that hits the excluded waypoint takes its neighbour: of 5, index 2 becomes 3, and the
    // last, 4, becomes 3. That neighbour therefore has two draws leading to it. The step stays in
    // range because n is at least 2 here.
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
    // The properties write to the statics, not to an object, so _onPostStuff must copy them before
    // another record is read over them.
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Allow Vehicles", &sbStagedAllowVehicles);
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Allow Bipeds", &sbStagedAllowBipeds);
}
