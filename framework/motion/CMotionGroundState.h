#pragma once
// The vertical motion of an object that game code moves rather than the
// physics kit: finds the ground below it by rays, lets it fall under gravity
// with a speed limit, floats it in water, lands it, slides it down steep
// slopes, and keeps the ground and shadow surfaces for its animation, sound
// and shadow code. Embedded in its owner and driven once per tick.
#include <cstdint>

#include "engine/collision/ISect.h"
#include "engine/core/math/Vector3.h"

class CCollisionMaterialParams;
class CGameRigidBody;
class CGroundFindPhantom;

// Two results of one ray: the nearest hit of any kind and the nearest hit on
// a layer that shadows and decals land on.
class CMotionGroundStateHitCollector final : public ISectRayHitCollector
{
public:
    struct SResult
    {
        CGameRigidBody* mpBody = nullptr;
        const void* mpKitBody = nullptr;
        float mfFraction = 1.0f;
        Qorv::Vector3 mNormal;
        uint32_t muShapeKey = 0xFFFFFFFF;
        bool mbHit = false;
    };

    float AddRayHit(const ISectRayHit& hit) override;

    SResult mGround;
    SResult mShadow;

    // Layers the shadow and decal layer meets (the game sets it from its layer
    // table at start-up): the static world layers 1, 2 and 3, and 13.
    static uint32_t smu_SHADOW_HIT_LAYER_MASK;
};

class CMotionGroundState
{
public:
    static constexpr uint32_t kFlagAirborne = 1;
    static constexpr uint32_t kFlagUnderWater = 2;
    static constexpr float kMaxGroundFindDistance = 40.0f;
    static constexpr float fMinFallDistance = 0.1f;
    static constexpr float fFootOffset = 0.3f;
    static constexpr float kAirborneHeight = 0.5f;
    static constexpr float kContactHeight = 0.001f;
    static constexpr float kWalkableSlope = 0.78f;
    static constexpr float kSteepFoot = 0.7f;

    CMotionGroundState() = default;

    // One tick: moves the phantom over the position, finds the ground, handles it.
    void ManageGroundState(Qorv::Vector3& position, float dt, float gravity, float maxFallSpeed, float findHeight,
                           float buoyancyCenter, float buoyancy, float waterDrag, uint16_t systemGroup,
                           CGroundFindPhantom* phantom, bool tryFootPositions);
    void FindGround(Qorv::Vector3& position, float findHeight, uint16_t systemGroup, CGroundFindPhantom* phantom,
                    float& groundY, float& heightAboveGround, float& heightAboveShadow, bool tryFootPositions);
    void HandleGround(Qorv::Vector3& position, float dt, float gravity, float maxFallSpeed, float findHeight,
                      float buoyancyCenter, float buoyancy, float waterDrag, float groundY, float heightAboveGround,
                      float heightAboveShadow);
    bool DoGroundStateRaycast(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& groundPoint,
                              Qorv::Vector3& shadowPoint, uint16_t systemGroup, CGroundFindPhantom* phantom,
                              bool rejectSteep);
    // Shadow upkeep alone, for objects that skip the full ground state.
    void UpdateShadow(const Qorv::Vector3& position, CGroundFindPhantom* phantom, float height);
    void UpdateWaterState(const Qorv::Vector3& position, float offset);

    bool IsAirborne() const { return (muFlags & kFlagAirborne) != 0; }
    bool IsUnderWater() const { return (muFlags & kFlagUnderWater) != 0; }

    Qorv::Vector3 mGroundNormal{0.0f, 1.0f, 0.0f};
    CCollisionMaterialParams* mpGroundMaterial = nullptr;
    uint32_t muFlags = kFlagAirborne;
    float mfFallSpeed = 0.0f; // positive downward
    float mfHeightAboveGround = 0.0f;
    float mfWaterHeight = 0.0f;
    Qorv::Vector3 mShadowNormal{0.0f, 1.0f, 0.0f};
    float mfHeightAboveShadowSurface = 0.0f;
    CGameRigidBody* mpGroundBody = nullptr;
};
