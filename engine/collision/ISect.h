#pragma once
// Geometric questions to the physics world: segment casts and ground finding.
// Queries build their filter word from a layer and the caller's system group,
// so a caller's own bodies (same non-zero group) are skipped. Every query
// writes its outputs on a hit and on a miss. Main thread only.
#include <cstdint>

namespace Qorv {
struct Vector3;
}

class CCollisionMaterial;
class CGameRigidBody;
class CGroundFindPhantom;

class ISect
{
public:
    // Layers of the queries (the game's set-up gives 4, 6, 4 and all categories).
    static void SphereColInit(uint32_t sphereLayer, uint32_t groundLayer, uint32_t raycastLayer, uint32_t sphereMask);
    static void SetGroundFindMaxDistance(float distance) { sfRaycastDistance = distance; }

    // Closest hit of from-to. Miss: hit = to, normal (0, 1, 0).
    static bool DoRayISect(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& hit,
                           Qorv::Vector3& normal, const CCollisionMaterial** material, uint32_t filterInfo);
    static bool DoRayISectWorld(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& hit,
                                Qorv::Vector3& normal, const CCollisionMaterial** material, uint16_t systemGroup);
    // Vertical ray from up above the point, rayLength long, on the ground layer.
    // Miss: hit = (x, 0, z), normal (0, 1, 0). A phantom limits the ray to what
    // overlaps it; without phantom support the whole world is searched.
    static bool DoGroundISect(const Qorv::Vector3& point, Qorv::Vector3& hit, Qorv::Vector3& normal,
                              const CCollisionMaterial** material, float up, float rayLength, uint16_t systemGroup,
                              CGroundFindPhantom* phantom);
    // Height of the point above the ground within the ground-find distance, or -1 (hit = point).
    static float GroundHeightCheck(const Qorv::Vector3& point, Qorv::Vector3& hit, Qorv::Vector3& normal,
                                   const CCollisionMaterial** material, uint16_t systemGroup,
                                   CGroundFindPhantom* phantom);
    static CGameRigidBody* GetRigidBodyFromLastRaycast() { return spLastRaycastHit; }
    static uint32_t GetGroundLayer() { return suGroundLayer; }

private:
    static uint32_t suSphereLayer;
    static uint32_t suGroundLayer;
    static uint32_t suRaycastLayer;
    static uint32_t suSphereMask;
    static float sfRaycastDistance;
    static CGameRigidBody* spLastRaycastHit;
};
