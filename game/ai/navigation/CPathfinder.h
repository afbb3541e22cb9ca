#pragma once
// Turns a navigation mesh's paths into a yaw to steer by. A behaviour points
// it at a mesh and at its traveller's position (kept by reference and read on
// every call), plans (to a waypoint, to a random waypoint, or towards a moving
// goal), then asks for the yaw each time it runs. Waypoints count as reached
// within 1.05 units, or on passing them within the pass radius; near a
// waypoint with a turn radius the heading blends into the segment that
// leaves it. The dynamic modes re-plan only on arrival, on passing within 5
// units, or every 4000 ms while without a path.
//
// Yaws are radians about the vertical (atan2(x, z)); times are game-timer
// milliseconds compared by unsigned difference.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math/Vector3.h"

class CNavigationMesh;
class CWaypoint;

// Path finders draw their paths (red to the target, blue along the path) while set.
extern bool gbNewDebug_Render_Paths;

class CPathfinder
{
public:
    static constexpr float kReachedSquared = 1.1025f; // 1.05 units
    static constexpr float kPassSquared = 25.0f;      // dynamic re-plans on passing within 5 units
    static constexpr float kSkipCosine = 0.707f;      // more than 135 degrees apart
    static constexpr uint32_t kReplanIntervalMs = 4000;
    static constexpr size_t kReservedPath = 8;
    static constexpr int kDynamicPaths = 4;

    CPathfinder();
    virtual ~CPathfinder();
    CPathfinder(const CPathfinder&) = delete;
    CPathfinder& operator=(const CPathfinder&) = delete;

    // Clears the path.
    void SetNavigationMesh(const CNavigationMesh* mesh);
    const CNavigationMesh* GetNavigationMesh() const { return mpMesh; }
    void SetClientPos(const Qorv::Vector3& pos) { mpClientPos = &pos; }

    // The path becomes that one waypoint; no search, no mesh needed. False for null.
    bool ForceTravelTo(const CWaypoint* waypoint);
    // A search between the two; false (no path) without a mesh, a destination
    // or a way there.
    bool TravelTo(const CWaypoint* start, const CWaypoint* destination);
    // From the waypoint nearest the traveller; a first waypoint that lies
    // behind the traveller along the first segment is skipped.
    bool TravelTo(const CWaypoint* destination);
    // From the nearest waypoint to a random other one; false, the path kept,
    // when there is none to go to.
    bool TravelToRandomWaypoint();

    // The yaw along the static path: false without a path (yaw untouched).
    // passSquared: a waypoint passed within that squared distance counts as
    // reached. The flag, when given, says whether a special-action waypoint
    // was reached by this call.
    bool UpdateAndGetAngle(float& yaw, float passSquared, bool* specialAction);
    // Towards a moving goal, re-planning with TravelTo4 on arrival.
    bool UpdateAndGetAngleDynamic(float& yaw, const Qorv::Vector3& goal);
    // Away from a threat, one waypoint at a time.
    bool UpdateAndGetAngleDynamicAvoid(float& yaw, const Qorv::Vector3& threat);
    // The moving-goal planner: the shortest of four searches between the two
    // waypoints nearest each end. A search that is one waypoint long (the
    // traveller's waypoint is the goal's) means no plan; a failed plan holds
    // the next dynamic attempt back by the re-plan interval.
    bool TravelTo4(const Qorv::Vector3& goal);

    const CWaypoint* GetCurrentWaypoint() const;
    const CWaypoint* GetNextWaypoint() const { return mpNextWaypoint; }
    const std::vector<const CWaypoint*>& GetPath() const { return mPath; }
    size_t GetCursor() const { return muCursor; }
    const Qorv::Vector3& GetTargetPos() const { return mTargetPos; }
    uint32_t GetLastPlanTime() const { return muLastPlanTime; }

    virtual void DebugRender();

    // The moving-goal planner's shared buffers; the main game mode makes and frees them.
    static void Init();
    static void Shutdown();

private:
    void _clearPath();
    void _prepareTargetData();
    void _advance();
    void _skipWaypointBehind();
    bool _needsNewPlan(const Qorv::Vector3& d, float distSquared) const;
    bool _getAngleToTravel(float& yaw) const;
    float _getAngleWithSmoothing(float radius) const;
    const CWaypoint* _getNextWaypointAvoiding(const CWaypoint* from, const Qorv::Vector3& threat) const;
    // Horizontal offset from the traveller to the target, and its squared length.
    float _horizontalToTarget(Qorv::Vector3& d) const;

    Qorv::Vector3 mTargetPos{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mSegmentDir{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mApproachDir{0.0f, 0.0f, 0.0f};
    const CNavigationMesh* mpMesh = nullptr;
    const Qorv::Vector3* mpClientPos;
    const CWaypoint* mpNextWaypoint = nullptr;
    std::vector<const CWaypoint*> mPath;
    size_t muCursor = 0;
    uint32_t muLastPlanTime;
    uint32_t muReplanInterval = kReplanIntervalMs;

    static std::vector<const CWaypoint*>* sDynamicPath[kDynamicPaths];
};
