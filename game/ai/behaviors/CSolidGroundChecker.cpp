/*
 * Classifies what lies under a point from a downward ray and the water height, and stores answers
 * to save rays. CheckGroundAhead tries two stored answers before it turns to CheckGround, which
 * does the probing.
 */
#include "game/ai/behaviors/CSolidGroundChecker.h"

#include <cfloat>

#include "framework/physics/CWaterHeightManager.h"
#include "game/ai/CGameOidAI.h"

uint32_t CSolidGroundChecker::suProbeCount = 0;
int32_t (*CSolidGroundChecker::spGroundMap)(const Qorv::Vector3& point) = nullptr;

int32_t CSolidGroundChecker::CheckGroundAhead(const Qorv::Vector3& point, const Qorv::Vector3& actor)
{
    // The limit of 4.0 is 2 units squared, which saves a square root.
    const Qorv::Vector3 swung = point - mLastPoint;
    if (Qorv::Dot(swung, swung) <= 4.0f)
        return miResult;
    const Qorv::Vector3 walked = actor - mAheadActor;
    if (Qorv::Dot(walked, walked) <= 4.0f)
        return miAheadResult;
    // Both reuse tests have failed, so this call probes and also replaces mLastPoint and miResult.
    miAheadResult = CheckGround(point);
    mAheadActor = actor;
    return miAheadResult;
}

int32_t CSolidGroundChecker::CheckGround(const Qorv::Vector3& point)
{
    const Qorv::Vector3 moved = point - mLastPoint;
    if (Qorv::Dot(moved, moved) <= 4.0f)
        return miResult;
    mLastPoint = point;
    ++suProbeCount;
    if (spGroundMap)
    {
        miResult = spGroundMap(point);
        return miResult;
    }
    Qorv::Vector3 hitPoint;
    const bool hit = CGameOidAI::RayCast(point + Qorv::Vector3(0.0f, 5.0f, 0.0f),
                                         point - Qorv::Vector3(0.0f, 3.0f, 0.0f), kGroundLayer, nullptr, hitPoint);
    // Without a water manager there is no water anywhere.
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    const float waterHeight = water ? water->GetWaterHeight(point.x, point.z) : -FLT_MAX;
    // For a point at y 10 the ray runs from 15 to 7. Ground at 9 under water at 9.5 gives kWater;
    // with no hit, water must stand above 7 to count.
    if (hit)
        miResult = waterHeight > hitPoint.y ? kWater : kSolidGround;
    else
        miResult = waterHeight > point.y - 3.0f ? kWater : kNoGround;
    return miResult;
}
