#pragma once
// Geometric questions to the physics world: segment casts, ground finding and
// pushing a moving sphere out of what it overlaps. Queries build their filter
// word from a layer and the caller's system group, so a caller's own bodies
// (same non-zero group) are skipped. Every query writes its outputs on a hit
// and on a miss. File-level settings and the last-hit record are shared:
// callers that change a current layer or the category mask restore it before
// the next caller runs. Main thread only.
#include <cstdint>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Vector3.h"

namespace Qorv {
class Random;
namespace PhysicsKit {
struct RayHit;
}
} // namespace Qorv

class CCollisionMaterial;
class CGameRigidBody;
class CGroundFindPhantom;
class PhantomSphereShape;

enum EISectCategories
{
    ISECT_CATEGORY_0 = 0,
    ISECT_CATEGORY_1 = 1,
    ISECT_CATEGORY_COUNT = 2,
};

// Owner of the body that stands for world spheres in contacts.
class CISectRigidBodyOwner final : public CRigidBodyOwner
{
public:
    static constexpr int kOwnerType = 10;
    int GetRigidBodyOwnerType() const override { return kOwnerType; }
};

// One hit of a collecting cast.
struct ISectRayHit
{
    float mfFraction = 1.0f;
    Qorv::Vector3 mNormal;
    CGameRigidBody* mpBody = nullptr;
    uint32_t muBodyFilterInfo = 0; // the hit body's filter word (its layer in bits 0-4)
    uint32_t muShapeKey = 0xFFFFFFFF;
    const void* mpKitBody = nullptr;
};

// Hears every hit of one cast, in no set order; returns the farthest fraction
// it still wants hits for.
class ISectRayHitCollector
{
public:
    virtual float AddRayHit(const ISectRayHit& hit) = 0;

protected:
    ~ISectRayHitCollector() = default;
};

class ISect
{
public:
    // A solid obstacle for sphere resolves; its registrant owns it.
    struct Sphere
    {
        Qorv::Vector3 mCentre;
        float mfRadius = 0.0f;
    };

    // Result bits of ResolveSphereCollisionPSS.
    static constexpr uint32_t kResolvePushed = 1;
    static constexpr uint32_t kResolveBlocked = 2;
    static constexpr int kMaxWorldSpheres = 100;

    // Layers of the queries (the game's set-up gives 4, 6, 4 and all categories).
    static void SphereColInit(uint32_t sphereLayer, uint32_t groundLayer, uint32_t raycastLayer, uint32_t sphereMask);
    static void SphereColShutdown();
    static void SetGroundFindMaxDistance(float distance) { sfRaycastDistance = distance; }
    static float GetGroundFindMaxDistance() { return sfRaycastDistance; }
    static void SetCurrentRaycastLayer(uint32_t layer) { suRaycastLayer = layer; }
    static void ResetCurrentRaycastLayer() { suRaycastLayer = suDefaultRaycastLayer; }
    static uint32_t GetCurrentRaycastLayer() { return suRaycastLayer; }
    static void SetCurrentSphereLayer(uint32_t layer) { suSphereLayer = layer; }
    static void ResetCurrentSphereLayer() { suSphereLayer = suDefaultSphereLayer; }
    static uint32_t GetCurrentSphereLayer() { return suSphereLayer; }
    static void SetSphereCategoryMask(uint32_t mask) { suSphereMask = mask; }
    static void ResetSphereCategoryMask() { suSphereMask = suDefaultSphereMask; }
    static uint32_t GetSphereCategoryMask() { return suSphereMask; }
    // The session generator that picks the way out of a coincident world
    // sphere; null uses a generator of this file.
    static void SetSessionRandom(Qorv::Random* random) { spSessionRandom = random; }

    // Closest hit of from-to. Miss: hit = to, normal (0, 1, 0).
    static bool DoRayISect(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& hit,
                           Qorv::Vector3& normal, const CCollisionMaterial** material, uint32_t filterInfo);
    static bool DoRayISectWorld(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& hit,
                                Qorv::Vector3& normal, const CCollisionMaterial** material, uint16_t systemGroup);
    // Closest hit of from-to against the body's shape alone, in the world or not.
    // Miss: hit = to, normal (0, 1, 0).
    static bool DoRayISectBody(const CGameRigidBody* body, const Qorv::Vector3& from, const Qorv::Vector3& to,
                               Qorv::Vector3& hit, Qorv::Vector3& normal);
    // Vertical ray from up above the point, rayLength long, on the ground layer.
    // Miss: hit = (x, 0, z), normal (0, 1, 0). A phantom limits the ray to what
    // overlaps it; without one the whole world is searched.
    static bool DoGroundISect(const Qorv::Vector3& point, Qorv::Vector3& hit, Qorv::Vector3& normal,
                              const CCollisionMaterial** material, float up, float rayLength, uint16_t systemGroup,
                              CGroundFindPhantom* phantom);
    // Height of the point above the ground within the ground-find distance, or -1 (hit = point).
    static float GroundHeightCheck(const Qorv::Vector3& point, Qorv::Vector3& hit, Qorv::Vector3& normal,
                                   const CCollisionMaterial** material, uint16_t systemGroup,
                                   CGroundFindPhantom* phantom);
    // from-to through the phantom's box (or the whole world without one), every
    // hit to the collector; true when it heard any.
    static bool CastRayCollect(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t filterInfo,
                               CGroundFindPhantom* phantom, ISectRayHitCollector& collector);
    // The material of a collected hit: its part's, else its body's default.
    static const CCollisionMaterial* GetHitMaterial(const ISectRayHit& hit);
    static CGameRigidBody* GetRigidBodyFromLastRaycast() { return spLastRaycastHit; }
    static uint32_t GetGroundLayer() { return suGroundLayer; }

    // A box from the ground-find distance (plus margin) below the point to
    // height (plus margin) above it; the caller adds it to the world and owns it.
    static CGroundFindPhantom* CreateGroundFindPhantom(const Qorv::Vector3& point, float height, uint32_t layer,
                                                       uint16_t systemGroup);
    static void SetGroundFindPhantom(CGroundFindPhantom* phantom, const Qorv::Vector3& point, float height);

    // A keyframed body gathering bodies within radius + extraRadius, with a
    // collision sphere of the radius; not added to the world. Nothing when the
    // body exists already.
    static void CreatePhantomSphereShape(CGameRigidBody*& body, PhantomSphereShape*& shape, float radius,
                                         float extraRadius, uint32_t layer, uint16_t systemGroup,
                                         CRigidBodyOwner* owner);
    static void SetPhantomSphereShapePos(CGameRigidBody*& body, PhantomSphereShape*& shape,
                                         const Qorv::Vector3& position);
    static void SetPhantomSphereShapeVelocity(CGameRigidBody*& body, PhantomSphereShape*& shape,
                                              const Qorv::Vector3& velocity);
    // Releases both (the caller took the body out of the world) and nulls them.
    static void DestroyPhantomSphereShape(CGameRigidBody*& body, PhantomSphereShape*& shape);

    // The slot taken, or -1 when the category is full or unknown.
    static int32_t AddWorldSphere(Sphere* sphere, uint32_t category);
    // Removes every registration of the sphere, in both categories.
    static void RemoveWorldSphere(const Sphere* sphere);
    static int32_t GetWorldSphereCount(uint32_t category);

    // Pushes position (requested, moving from oldPosition) out of what the
    // phantom sphere lists and the world spheres, in at most two passes.
    // Returns kResolvePushed and/or kResolveBlocked.
    static uint32_t ResolveSphereCollisionPSS(Qorv::Vector3& position, const Qorv::Vector3& oldPosition, float radius,
                                              const Sphere* ignoredSphere, PhantomSphereShape* shape,
                                              bool ignoreWorldSpheres, Qorv::Vector3* contactPoint = nullptr,
                                              bool skipPathCheck = false, CRigidBodyOwner** owner = nullptr);
    // Whether the last resolve met opposing surfaces.
    static bool WasDifficultResolve() { return sbDifficultResolve; }
    // The fixed body (never in the world) that world-sphere contacts name, and its owner.
    static CGameRigidBody* GetISectRigidBody();
    static CRigidBodyOwner* GetISectRigidBodyOwner();

private:
    static bool _hit(const Qorv::PhysicsKit::RayHit& result, const Qorv::Vector3& from, const Qorv::Vector3& to,
                     Qorv::Vector3& hit, Qorv::Vector3& normal, const CCollisionMaterial** material);

    static uint32_t suSphereLayer;
    static uint32_t suGroundLayer;
    static uint32_t suRaycastLayer;
    static uint32_t suSphereMask;
    static uint32_t suDefaultSphereLayer;
    static uint32_t suDefaultRaycastLayer;
    static uint32_t suDefaultSphereMask;
    static float sfRaycastDistance;
    static CGameRigidBody* spLastRaycastHit;
    static CGameRigidBody* spISectRigidBody;
    static bool sbDifficultResolve;
    static Qorv::Random* spSessionRandom;
};
