#pragma once
// The physics side of a projected dynamic shadow: a keyframed, massless box on
// the shadow layer that moves with the shadow. Every world triangle the box
// touches arrives as a contact point during the step; the proxy keeps those
// that face the light, lie no steeper to it than the maximum angle and whose
// material can receive shadows, once each with a count of the contacts using
// it, as world-space vertex triples the shadow reads back.
//
// Triangle records come from one pool of 2000 shared by every proxy (the last
// index is taken first, a freed record is reused first); a proxy holds at most
// 120. Exhaustion ignores new triangles until room frees up. No allocation per
// contact. Main thread only; contacts arrive inside PhysicsManager::Poll.
#include <cstdint>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionContacts.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/render/DynamicShadowPhysicsInterface.h"

namespace Qorv {
namespace PhysicsKit {
class Shape;
} // namespace PhysicsKit
} // namespace Qorv

class CGameRigidBody;

class CHavokShadowInterface final : public Qorv::DynamicShadowPhysicsInterface,
                                    public CollisionContactListener,
                                    public CRigidBodyOwner
{
public:
    static constexpr unsigned int kMaxTriangles = 120;
    static constexpr unsigned int kPoolSize = 2000;

    struct CollisionTriangle
    {
        uint32_t muShapeKey;
        uint32_t muRefCount; // contact points using it
        Qorv::Vector4 maVertices[3];
    };

    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    // lightDirection is the shadow camera's forward vector, read at each
    // contact; it must outlive the proxy. The body is built outside the world.
    explicit CHavokShadowInterface(const Qorv::Vector3& lightDirection);
    ~CHavokShadowInterface() override;

    // The layer of proxies made afterwards and of their rays.
    static void SetCollisionLayer(unsigned int layer) { suCollisionLayer = layer; }
    static unsigned int GetCollisionLayer() { return suCollisionLayer; }

    unsigned int GetTriangleCollisionCount() const override { return muTriangleCount; }
    void SetPositionKeyframe(float dt, const Qorv::Vector3& position) override;
    void SetPosition(const Qorv::Vector3& position) override;
    void ResetVelocity() override;
    void SetRotation(const Qorv::Quat& rotation) override;
    void SetDimensions(const Qorv::Vector3& halfExtents) override;
    void SetMaxAngle(float degrees) override;
    // Also makes start the point triangles are oriented against. False unless collecting.
    bool CastRay(const Qorv::Vector3& start, const Qorv::Vector3& direction, float length, Qorv::Vector3& hit) override;
    // Each vertex is moved 0.05 towards the light; clears the changed flag.
    void DumpCollisionTriangles(void* buffer, unsigned int vertexStride, unsigned int triangleStride,
                                unsigned int maxTriangles) override;
    bool TriListChanged() const override { return (muFlags & kFlagChanged) != 0; }
    void Update() override {}
    void Enable() override;
    void Disable() override;
    bool StartCollection() override;
    void EndCollection() override;

    bool OnContactAdded(const CollisionContactPoint& point) override;
    void OnContactRemoved(const CollisionContactPoint& point) override;

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerShadowInterface; }

    CGameRigidBody* GetBody() const { return mpBody; }
    float GetMinimumCosine() const { return mfMinCosine; }
    bool IsEnabled() const { return (muFlags & kFlagEnabled) != 0; }
    bool IsCollecting() const { return (muFlags & kFlagCollecting) != 0; }
    const CollisionTriangle* GetTriangle(unsigned int i) const
    {
        return i < muTriangleCount ? mapTriangles[i] : nullptr;
    }
    static unsigned int GetPoolIndex(const CollisionTriangle* triangle)
    {
        return static_cast<unsigned int>(triangle - saPool);
    }
    static unsigned int GetFreeTriangleCount();
    // Restores the first-use order of the pool (the last index taken first);
    // false, and nothing done, while any record is in use.
    static bool ResetTrianglePool();

private:
    static constexpr uint8_t kFlagEnabled = 0x80;
    static constexpr uint8_t kFlagCollecting = 0x40;
    static constexpr uint8_t kFlagChanged = 0x20;

    // The held record of the key, or null.
    CollisionTriangle* _find(uint32_t shapeKey) const;
    static CollisionTriangle* _allocate();
    static void _free(CollisionTriangle* triangle);
    // Returns every held record to the pool.
    void _releaseAll();

    CGameRigidBody* mpBody = nullptr;
    Qorv::PhysicsKit::Shape* mpBox = nullptr;
    Qorv::Vector3 mReferencePosition;
    CollisionTriangle* mapTriangles[kMaxTriangles] = {};
    unsigned int muTriangleCount = 0;
    const Qorv::Vector3* mpLightDirection;
    float mfMinCosine = 0.0f;
    uint8_t muFlags = 0;

    static unsigned int suCollisionLayer;
    static CollisionTriangle saPool[kPoolSize];
    static uint16_t sauFree[kPoolSize];
    static unsigned int suFreeCount;
    static bool sbPoolReady;
};
