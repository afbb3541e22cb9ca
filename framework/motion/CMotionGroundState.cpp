/*
 * Each tick ManageGroundState places the phantom, FindGround casts rays that fill the stored
 * normals, body and material, and HandleGround uses those and the returned heights to move the
 * position. FindGround measures heights down from the raised ray start, position.y + findHeight,
 * with -1 for no ground, so HandleGround needs the same findHeight to turn them into heights of
 * the position itself. Fall speed and the airborne flag carry over from tick to tick. UpdateShadow
 * and UpdateWaterState work apart from this path and leave the position alone.
 */
#include "framework/motion/CMotionGroundState.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionShapes.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/visual/CRenderWorld.h"

uint32_t CMotionGroundStateHitCollector::smu_SHADOW_HIT_LAYER_MASK = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 13);

namespace {

constexpr uint32_t kGroundRayLayer = 6;

// Filled on first use, tried in this order.
const Qorv::Vector3* AlternateFootPositions()
{
    static const Qorv::Vector3 svAlternateFootPositions[4] = {
        Qorv::Vector3(1.0f, 0.0f, 0.0f), Qorv::Vector3(0.0f, 0.0f, 1.0f), Qorv::Vector3(-1.0f, 0.0f, 0.0f),
        Qorv::Vector3(0.0f, 0.0f, -1.0f)};
    return svAlternateFootPositions;
}

Qorv::Vector3 Lerp(const Qorv::Vector3& from, const Qorv::Vector3& to, float f)
{
    return from * (1.0f - f) + to * f;
}

void Keep(CMotionGroundStateHitCollector::SResult& result, const ISectRayHit& hit)
{
    result.mpBody = hit.mpBody;
    result.mpKitBody = hit.mpKitBody;
    result.mfFraction = hit.mfFraction;
    result.mNormal = hit.mNormal;
    result.muShapeKey = hit.muShapeKey;
    result.mbHit = true;
}

float WaterHeightAt(float x, float z)
{
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    return water ? water->GetWaterHeight(x, z) : CWaterHeightManager::kDefaultSeaLevel;
}

CCollisionMaterialParams* ParamsOf(const CCollisionMaterial* material)
{
    return material ? material->GetParams() : nullptr;
}

} // namespace

// The early-out is the farther of the two nearest fractions, so the cast goes
// on until both are known.
float CMotionGroundStateHitCollector::AddRayHit(const ISectRayHit& hit)
{
    // Fractions start at 1, so a hit right at the ray's end is not kept, and of two equal hits the
    // first one stays.
    if (hit.mfFraction < mGround.mfFraction)
        Keep(mGround, hit);
    // The low five bits of the filter info select the layer; the mask of 31 also keeps the shift
    // within 32 bits.
    if (((1u << (hit.muBodyFilterInfo & 31u)) & smu_SHADOW_HIT_LAYER_MASK) && hit.mfFraction < mShadow.mfFraction)
        Keep(mShadow, hit);
    // After a hit at 0.2 on layer 5 this still returns 1, since no shadow hit is known; a later
    // hit on layer 1 at 0.4 lowers it to 0.4.
    return std::max(mGround.mfFraction, mShadow.mfFraction);
}

bool CMotionGroundState::DoGroundStateRaycast(const Qorv::Vector3& from, const Qorv::Vector3& to,
                                              Qorv::Vector3& groundPoint, Qorv::Vector3& shadowPoint,
                                              uint16_t systemGroup, CGroundFindPhantom* phantom, bool rejectSteep)
{
    CMotionGroundStateHitCollector collector;
    ISect::CastRayCollect(from, to, CollisionShapes::FilterInfo(kGroundRayLayer, systemGroup), phantom, collector);
    const CMotionGroundStateHitCollector::SResult& ground = collector.mGround;
    // Leaves before anything is written, so a refused foot probe keeps the normals, body and
    // material of the earlier ray.
    if (rejectSteep && (!ground.mbHit || std::fabs(ground.mNormal.y) < kSteepFoot))
        return false;
    if (ground.mbHit)
    {
        mpGroundBody = ground.mpBody;
        groundPoint = Lerp(from, to, ground.mfFraction);
        mGroundNormal = ground.mNormal;
        ISectRayHit hit;
        hit.mpBody = ground.mpBody;
        hit.mpKitBody = ground.mpKitBody;
        hit.muShapeKey = ground.muShapeKey;
        mpGroundMaterial = ParamsOf(ISect::GetHitMaterial(hit));
    }
    else
    {
        // Nothing below: the body last stood on may be gone with its object.
        mpGroundBody = nullptr;
        groundPoint = Qorv::Vector3(from.x, 0.0f, from.z);
        mGroundNormal = Qorv::Vector3(0.0f, 1.0f, 0.0f);
    }
    if (collector.mShadow.mbHit)
    {
        shadowPoint = Lerp(from, to, collector.mShadow.mfFraction);
        mShadowNormal = collector.mShadow.mNormal;
    }
    else
    {
        shadowPoint = to;
        mShadowNormal = Qorv::Vector3(0.0f, 1.0f, 0.0f);
    }
    return ground.mbHit;
}

void CMotionGroundState::FindGround(Qorv::Vector3& position, float findHeight, uint16_t systemGroup,
                                    CGroundFindPhantom* phantom, float& groundY, float& heightAboveGround,
                                    float& heightAboveShadow, bool tryFootPositions)
{
    // With position.y 2 and findHeight 1 the ray runs from 3 down to -37; ground at 1.95 then
    // gives a heightAboveGround of 1.05.
    const Qorv::Vector3 start(position.x, position.y + findHeight, position.z);
    const Qorv::Vector3 end(start.x, start.y - kMaxGroundFindDistance, start.z);
    heightAboveGround = heightAboveShadow = -1.0f;
    Qorv::Vector3 groundPoint, shadowPoint;
    const bool found = DoGroundStateRaycast(start, end, groundPoint, shadowPoint, systemGroup, phantom, false);
    if (found)
    {
        heightAboveGround = start.y - groundPoint.y;
        heightAboveShadow = start.y - shadowPoint.y;
    }
    groundY = groundPoint.y;
    // The centre ray settles it when its ground is higher than 0.1 below the position; the feet
    // are tried for a deeper drop or no hit.
    if (!tryFootPositions || (found && groundPoint.y > position.y - fMinFallDistance))
        return;
    const Qorv::Vector3* feet = AlternateFootPositions();
    for (int i = 0; i < 4; ++i)
    {
        // Each probe starts 0.3 to one side and 0.1 below the position, then slants in to the end
        // point of the centre ray.
        const Qorv::Vector3 foot(position.x + fFootOffset * feet[i].x, position.y - fMinFallDistance,
                                 position.z + fFootOffset * feet[i].z);
        // The first foot on ground that is not too steep wins; if all four are refused, the centre
        // ray's result stands.
        if (!DoGroundStateRaycast(foot, end, groundPoint, shadowPoint, systemGroup, phantom, true))
            continue;
        // Measured from the centre start, not from the foot, so HandleGround can subtract
        // findHeight as usual.
        heightAboveGround = start.y - groundPoint.y;
        heightAboveShadow = start.y - shadowPoint.y;
        groundY = groundPoint.y;
        return;
    }
}

void CMotionGroundState::HandleGround(Qorv::Vector3& position, float dt, float gravity, float maxFallSpeed,
                                      float findHeight, float buoyancyCenter, float buoyancy, float waterDrag,
                                      float groundY, float heightAboveGround, float heightAboveShadow)
{
    // Gravity is positive to pull down, like the speed, and std::clamp needs maxFallSpeed to be 0
    // or more.
    mfFallSpeed = std::clamp(mfFallSpeed + gravity * dt, -maxFallSpeed, maxFallSpeed);
    mfWaterHeight = WaterHeightAt(position.x, position.z);

    const bool groundFound = heightAboveGround >= 0.0f;
    if (!groundFound || groundY < mfWaterHeight)
    {
        // How far the buoyancy centre lies under the surface; the upward push below grows in
        // proportion to it.
        const float depth = mfWaterHeight - (position.y + buoyancyCenter);
        if (depth > 0.0f)
        {
            mfFallSpeed -= depth * buoyancy * dt;
            // Drag slows the object but never turns it round.
            const float drag = mfFallSpeed * waterDrag * dt;
            if (std::fabs(mfFallSpeed) > std::fabs(drag))
                mfFallSpeed -= drag;
            else
                mfFallSpeed = 0.0f;
        }
    }

    // Height of the position over the ground, negative when it has sunk below the surface.
    float h = heightAboveGround - findHeight;
    const float drop = mfFallSpeed * dt;
    // With h 0.05, fall speed 3 and dt 0.1 the drop is 0.3, which would pass the ground, so the
    // object is set on it. A rising object has a negative drop and does not land here.
    if (groundFound && drop > 0.0f && drop > h)
    {
        position.y = groundY; // lands this tick
        h = 0.0f;
    }
    else
    {
        position.y -= drop;
        if (!groundFound)
        {
            // Without ground h comes from the -1 marker and is no real height, so the height over
            // the kill height replaces it, or over 0 when there is no world.
            const CRenderWorld* world = CRenderWorld::spCurrent;
            h = position.y - (world ? world->GetKillHeight() : 0.0f);
        }
        else
            h -= drop;
    }
    mfHeightAboveShadowSurface = heightAboveShadow - findHeight - drop;

    // Above 0.5 the object is airborne. Between 0.001 and 0.5 it becomes so only if it already
    // was, stands over steep ground or is rising; an object walking off a 0.3 step onto flat
    // ground thus stays grounded and is snapped down below.
    bool airborne = h > kAirborneHeight;
    if (!airborne && h > kContactHeight)
        airborne = IsAirborne() || mGroundNormal.y <= kSteepFoot || mfFallSpeed < 0.0f;

    mfHeightAboveGround = 0.0f;
    if (airborne)
    {
        mfHeightAboveGround = h;
        muFlags |= kFlagAirborne;
        return;
    }
    muFlags &= ~kFlagAirborne;
    // A normal y of 0.78 is a slope of about 39 degrees; anything steeper slides. The fall speed
    // is kept here, so gravity speeds the slide up tick by tick.
    if (std::fabs(mGroundNormal.y) <= kWalkableSlope)
    {
        // Down the slope: n x (down x n).
        mfFallSpeed = std::max(mfFallSpeed, 0.0f);
        const Qorv::Vector3& n = mGroundNormal;
        // This is the part of "down" that lies in the slope. For n = (0.8, 0.6, 0) it gives (0.48,
        // -0.64, 0), which normalizes to (0.6, -0.8, 0).
        Qorv::Vector3 slide = Qorv::Cross(n, Qorv::Cross(Qorv::Vector3(0.0f, -1.0f, 0.0f), n));
        const float length = std::sqrt(Qorv::Dot(slide, slide));
        slide = length > 0.0f ? slide * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
        position += slide * (mfFallSpeed * dt);
        return;
    }
    // Closes any small gap left under a grounded object; clearing the speed lets the next fall
    // begin from rest.
    position.y = groundY;
    mfFallSpeed = 0.0f;
}

void CMotionGroundState::ManageGroundState(Qorv::Vector3& position, float dt, float gravity, float maxFallSpeed,
                                           float findHeight, float buoyancyCenter, float buoyancy, float waterDrag,
                                           uint16_t systemGroup, CGroundFindPhantom* phantom, bool tryFootPositions)
{
    // The rays are cast with this phantom, so it has to be in place before FindGround runs.
    ISect::SetGroundFindPhantom(phantom, position, findHeight);
    float groundY = 0.0f, heightAboveGround = -1.0f, heightAboveShadow = -1.0f;
    FindGround(position, findHeight, systemGroup, phantom, groundY, heightAboveGround, heightAboveShadow,
               tryFootPositions);
    HandleGround(position, dt, gravity, maxFallSpeed, findHeight, buoyancyCenter, buoyancy, waterDrag, groundY,
                 heightAboveGround, heightAboveShadow);
}

void CMotionGroundState::UpdateShadow(const Qorv::Vector3& position, CGroundFindPhantom* phantom, float height)
{
    ISect::SetGroundFindPhantom(phantom, position, height);
    Qorv::Vector3 hit;
    const CCollisionMaterial* material = nullptr;
    const float above = ISect::GroundHeightCheck(Qorv::Vector3(position.x, position.y + height, position.z), hit,
                                                 mShadowNormal, &material, 0, phantom);
    // The material is replaced here too, while the ground normal, ground body, fall speed and
    // flags keep their values.
    mpGroundMaterial = ParamsOf(material);
    mfHeightAboveShadowSurface = above - height;
}

void CMotionGroundState::UpdateWaterState(const Qorv::Vector3& position, float offset)
{
    mfWaterHeight = WaterHeightAt(position.x, position.z);
    // The under-water flag is changed only here; HandleGround refreshes the water height but not
    // the flag. A point exactly at the surface does not count as under water.
    if (mfWaterHeight - (position.y + offset) > 0.0f)
        muFlags |= kFlagUnderWater;
    else
        muFlags &= ~kFlagUnderWater;
}
