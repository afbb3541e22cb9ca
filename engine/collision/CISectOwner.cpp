/*
 * Drives a phantom sphere body along with its object and keeps mCentre and mfRadius, the values
 * used for resolving, in step with it. The body and shape are made on the first Enable and survive
 * Disable, which only takes them out of the physics manager and the world-sphere table; the
 * destructor releases them. Between those calls the object reports its motion through Teleport or
 * UpdateCollisionSpherePos.
 */
#include "engine/collision/CISectOwner.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "platform/Log.h"

CISectOwner::~CISectOwner()
{
    // A registered sphere left behind would leave a dangling pointer in the world-sphere table.
    Disable();
    ISect::DestroyPhantomSphereShape(mpBody, mpShape);
}

void CISectOwner::Enable(const Qorv::Vector3& position, float heightOffset, float radius, uint32_t layer,
                         uint16_t systemGroup, CRigidBodyOwner* owner, EISectCategories category,
                         bool registerAsWorldSphere)
{
    // Enabling twice changes nothing, not even the position; a new radius or registration needs a
    // Disable first.
    if (mbEnabled)
        return;
    mbEnabled = true;
    if (!mpBody)
        ISect::CreatePhantomSphereShape(mpBody, mpShape, radius, 2.0f * radius, layer, systemGroup, owner);
    const Qorv::Vector3 p(position.x, position.y + heightOffset, position.z);
    ISect::SetPhantomSphereShapePos(mpBody, mpShape, p);
    mCentre = p;
    mfRadius = radius;
    if (mpBody)
        PhysicsManager::AddEntity(mpBody);
    mbRegistered = false;
    if (registerAsWorldSphere)
    {
        // A negative result means no slot was given. The sphere then stays enabled, and Disable
        // skips the table because mbRegistered is false.
        mbRegistered = ISect::AddWorldSphere(this, category) >= 0;
        if (!mbRegistered)
            Qorv::Log::Warning("ISect", "the world-sphere table is full; a sphere stays unregistered");
    }
}

void CISectOwner::Disable()
{
    if (!mbEnabled)
        return;
    mbEnabled = false;
    if (mbRegistered)
    {
        ISect::RemoveWorldSphere(this);
        mbRegistered = false;
    }
    if (mpBody)
        PhysicsManager::RemoveEntity(mpBody);
}

void CISectOwner::Teleport(const Qorv::Vector3& position, float heightOffset)
{
    const Qorv::Vector3 p(position.x, position.y + heightOffset, position.z);
    if (mpBody)
        mpBody->SetPosition(p);
    mCentre = p;
}

void CISectOwner::UpdateCollisionSpherePos(const Qorv::Vector3& position, float heightOffset, float dt)
{
    const Qorv::Vector3 p(position.x, position.y + heightOffset, position.z);
    // The centre takes the target at once, while a body moved by velocity gets there only as the
    // simulation steps.
    mCentre = p;
    if (!mpBody)
        return;
    Qorv::Vector3 now;
    mpBody->GetPosition(now);
    const Qorv::Vector3 d = p - now;
    // The limit is on the squared distance: a move of 6 units (36) is swept, one of 7 (49) jumps.
    // A swept move of 0.1 units with dt 0.02 gives 5 units per second. Testing dt first also keeps
    // the division from meeting zero.
    if (Qorv::Dot(d, d) < kSweepDistanceSq && dt > 0.0f)
        ISect::SetPhantomSphereShapeVelocity(mpBody, mpShape, d * (1.0f / dt));
    else
        ISect::SetPhantomSphereShapePos(mpBody, mpShape, p);
}

uint32_t CISectOwner::ResolveSphereCollisionPSS(Qorv::Vector3& position, const Qorv::Vector3& oldPosition,
                                                uint32_t categoryMask, Qorv::Vector3* contactPoint,
                                                CRigidBodyOwner** owner)
{
    // The mask is set outside the call's arguments, so it is reset right after the resolve to keep
    // it from affecting later ones.
    ISect::SetSphereCategoryMask(categoryMask);
    const uint32_t result = ISect::ResolveSphereCollisionPSS(position, oldPosition, mfRadius, this, mpShape,
                                                             mbIgnoreWorldSpheres, contactPoint, false, owner);
    ISect::ResetSphereCategoryMask();
    return result;
}
