#pragma once
// The ground probe of smart movement: what lies under a point (nothing, solid
// ground or water), reusing its last answer within 2 units of the last probe
// so a walking actor casts at most one ray per 2 units. The probe point runs
// 4 units ahead of the actor along the way it wants, which swings as the actor
// turns: for that way the answer also holds until the actor itself has gone
// 2 units from where it was probed, however it turns meanwhile.
#include <cstdint>

#include "engine/core/math/Vector3.h"

class CSolidGroundChecker
{
public:
    enum EResult : int32_t
    {
        kNoGround = 0,
        kSolidGround = 1,
        kWater = 2,
    };
    static constexpr unsigned int kGroundLayer = 5;

    // A ray on the ground layer from 5 above to 3 below the point, against
    // the water height there.
    int32_t CheckGround(const Qorv::Vector3& point);
    // The same for the point ahead of an actor at actor on the way it wants:
    // the answer probed there also holds while the actor is within 2 units
    // of where it stood for that probe.
    int32_t CheckGroundAhead(const Qorv::Vector3& point, const Qorv::Vector3& actor);
    // Ground probes made by every checker since the count was last cleared.
    static uint32_t suProbeCount;
    // When set, answers the probes in place of the ray and the water: a map
    // of the ground that the ray's cost is measured against.
    static int32_t (*spGroundMap)(const Qorv::Vector3& point);

    Qorv::Vector3 mLastPoint{10000.0f, 0.0f, 0.0f}; // far from anywhere: the first probe runs
    int32_t miResult = kNoGround;
    // Where the actor stood for the last probe of its wanted way, and its answer.
    Qorv::Vector3 mAheadActor{10000.0f, 0.0f, 0.0f};
    int32_t miAheadResult = kNoGround;
};
