#pragma once
// A placed navigation graph: the waypoints attached to it, and the queries
// and the path search over their one-way connections. Distances are
// straight-line distances between waypoint positions; the flags say which
// kinds of traveller the level meant the graph for, and nothing here reads them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CWaypoint;

class CNavigationMesh : public CNamedObject
{
public:
    enum : uint32_t
    {
        kFlagAllowVehicles = 0x1,
        kFlagAllowBipeds = 0x2,
    };
    static constexpr size_t kReservedWaypoints = 40;

    CNavigationMesh();
    QORV_PLACEABLE_CLASS(CNavigationMesh)
    QORV_CLASS_PROPERTY_LIST(CNavigationMesh)
    ~CNavigationMesh() override;

    uint32_t GetFlags() const { return muFlags; }
    const std::vector<CWaypoint*>& GetWaypoints() const { return mWaypoints; }

    // The path with the fewest waypoints from start to goal inclusive, in
    // travel order; of equally short ones the first found breadth-first (queue
    // order, then connection order). False and an empty path when the goal
    // cannot be reached or there is no start.
    bool ComputePathTo(const CWaypoint* start, const CWaypoint* goal, std::vector<const CWaypoint*>& path) const;
    // Of equally near waypoints the first listed wins; null without waypoints.
    const CWaypoint* GetWaypointClosestTo(const Qorv::Vector3& point) const;
    // Nearest and second nearest (strict comparisons: the earlier keeps its
    // place); null where the mesh has fewer waypoints.
    void GetWaypointsClosestTo(const Qorv::Vector3& point, const CWaypoint*& nearest, const CWaypoint*& second) const;
    // A waypoint other than the excluded one, drawn with the default
    // generator; the excluded one itself when the mesh has fewer than two.
    const CWaypoint* GetRandomWaypoint(const CWaypoint* excluded) const;
    // The box of the waypoint positions; inverted (min > max) without waypoints.
    void CalculateBounds(Qorv::Vector3& minimum, Qorv::Vector3& maximum) const;

    // For graphs built in code rather than read: the waypoint list, which linking sets otherwise.
    void SetWaypoints(CWaypoint* const* waypoints, size_t count);


    // "Allow Vehicles" and "Allow Bipeds" are read into these, which the
    // post step copies: a record without one keeps the value read last.
    static bool sbStagedAllowVehicles;
    static bool sbStagedAllowBipeds;
    static void ResetStaging()
    {
        sbStagedAllowVehicles = true;
        sbStagedAllowBipeds = true;
    }

protected:
    uint32_t _onPostStuff() override;
    // Fails, keeping no waypoints, when anything but a waypoint is attached.
    uint32_t _onLink() override;
    // Registers with NavigationManager.
    uint32_t _onInit() override;

private:
    uint32_t muFlags = kFlagAllowVehicles | kFlagAllowBipeds;
    std::vector<CWaypoint*> mWaypoints;
};
