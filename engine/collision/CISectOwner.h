#pragma once
// One moving object's collision sphere: a keyframed phantom sphere body that
// the sphere resolve pushes out of the world, optionally registered as a world
// sphere that other objects' resolves treat as an obstacle. Embedded by value
// in its object, which drives it from its enable, disable, teleport and motion
// code. Main thread only.
#include <cstdint>

#include "engine/collision/ISect.h"

class CGameRigidBody;
class CRigidBodyOwner;
class PhantomSphereShape;

class CISectOwner : public ISect::Sphere
{
public:
    // Moves shorter than this (squared) are swept by velocity; longer ones jump.
    static constexpr float kSweepDistanceSq = 40.0f;

    CISectOwner() = default;
    // Disables a sphere still enabled, then releases body and shape.
    ~CISectOwner();
    CISectOwner(const CISectOwner&) = delete;
    CISectOwner& operator=(const CISectOwner&) = delete;

    // The first enable creates the body (reach 3 x radius) and fixes its layer,
    // group, owner and shape; later enables only move it and store the radius.
    void Enable(const Qorv::Vector3& position, float heightOffset, float radius, uint32_t layer, uint16_t systemGroup,
                CRigidBodyOwner* owner, EISectCategories category, bool registerAsWorldSphere);
    void Disable();
    void Teleport(const Qorv::Vector3& position, float heightOffset);
    // Needs a body (a first enable) and dt > 0.
    void UpdateCollisionSpherePos(const Qorv::Vector3& position, float heightOffset, float dt);
    uint32_t ResolveSphereCollisionPSS(Qorv::Vector3& position, const Qorv::Vector3& oldPosition, uint32_t categoryMask,
                                       Qorv::Vector3* contactPoint = nullptr, CRigidBodyOwner** owner = nullptr);

    bool IsEnabled() const { return mbEnabled; }
    bool IsRegistered() const { return mbRegistered; }
    void SetIgnoreWorldSpheres(bool ignore) { mbIgnoreWorldSpheres = ignore; }
    bool GetIgnoreWorldSpheres() const { return mbIgnoreWorldSpheres; }
    CGameRigidBody* GetBody() const { return mpBody; }
    PhantomSphereShape* GetShape() const { return mpShape; }

private:
    CGameRigidBody* mpBody = nullptr;
    PhantomSphereShape* mpShape = nullptr;
    bool mbEnabled = false;
    bool mbRegistered = false;
    bool mbIgnoreWorldSpheres = false;
};
