#pragma once
// A node of a placed navigation graph: a fixed point that leads one way to
// the waypoints attached to it in the level data. Travellers heading for a
// waypoint with a turn radius blend into the segment that leaves it
// (CPathfinder); a waypoint never moves once placed.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"

// Waypoints draw themselves (red spheres, green connections) while set.
extern bool gbNewDebug_Render_NavigationMeshes;

class CWaypoint : public CLocator
{
public:
    CWaypoint() = default;
    QORV_PLACEABLE_CLASS(CWaypoint)
    QORV_CLASS_PROPERTY_LIST(CWaypoint)
    ~CWaypoint() override;
    CWaypoint(const CWaypoint&) = delete;
    CWaypoint& operator=(const CWaypoint&) = delete;

    const Qorv::Vector3& GetPosition() const { return mPos; }
    float GetTurnRadius() const { return mfTurnRadius; }
    uint32_t GetConnectionCount() const { return muConnectionCount; }
    const CWaypoint* GetConnection(uint32_t i) const { return mppConnections[i]; }
    // One connection drawn uniformly with gLclRandom; null without any.
    const CWaypoint* GetRandomConnection() const;

    virtual void DebugRender();
    virtual bool AllowAdvancement() const { return true; }
    // Placed waypoints stay where the level put them.
    void SetControlPos(const Qorv::Vector3&) override {}
    void SetControlRot(const Qorv::Quat&) override {}
    virtual bool GetPerformSpecialAction() const { return false; }

    // For graphs built in code (tools, tests, benchmarks) rather than read:
    // the placed position and the connections, which linking sets otherwise.
    void Place(const Qorv::Vector3& pos);
    void SetTurnRadius(float radius) { mfTurnRadius = radius; }
    // Copies the list into an array of exactly that size; false when there was no memory.
    bool SetConnections(const CWaypoint* const* connections, uint32_t count);

protected:
    uint32_t _onPostStuff() override;
    // Keeps the attached waypoints, in level order, as the connections.
    uint32_t _onLink() override;

private:
    friend class CNavigationMesh;
    void _freeConnections();

    Qorv::Vector3 mPos{0.0f, 0.0f, 0.0f};
    uint32_t muConnectionCount = 0;
    const CWaypoint** mppConnections = nullptr;
    float mfTurnRadius = 0.0f;
    // The path search's table, kept in the waypoints it covers: the search
    // that reached this waypoint last and the waypoint it came from there.
    // A new search number makes every older entry stale without clearing it.
    mutable uint64_t muSearchNumber = 0;
    mutable const CWaypoint* mpSearchParent = nullptr;
};
