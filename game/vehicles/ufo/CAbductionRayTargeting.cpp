/*
 * Keeps a list of the carryable props inside a moving trigger sphere and picks the nearest on
 * request. Initialize builds the sphere, the trigger volume around it and the body;
 * ActivateCollision and DeactivateCollision put that body in and out of the world, and Update
 * moves it. Overlap reports fill and empty the list, which holds handles rather than pointers.
 * Queries that count or choose first drop the handles that no longer resolve.
 */
#include "game/vehicles/ufo/CAbductionRayTargeting.h"

#include <cfloat>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "game/props/CGameOidProp.h"
#include "engine/collision/CollisionFilter.h"

namespace {

CGameOidProp* targetingPropOf(CRigidBodyOwner* owner)
{
    return owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
}

// The handle is resolved on each use, so a prop that has been destroyed gives null instead of a
// stale pointer.
CGameOidProp* targetingPropFromHandle(uint32_t handle)
{
    CGameObject* object = CGameObject::FromHandle(handle);
    return object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
}

} // namespace

CAbductionRayTargeting::~CAbductionRayTargeting()
{
    ReleaseBody();
}

void CAbductionRayTargeting::ReleaseBody()
{
    // Sphere and body are handled separately because Initialize also calls this when only the
    // sphere exists. Clearing the pointers makes a second call harmless and lets a later
    // activation build everything again.
    if (mpSphere)
        CollisionShapes::Release(mpSphere);
    mpSphere = nullptr;
    if (mpBody)
    {
        // The body must leave the world before this object's hold on it is released.
        if (mbActive)
            PhysicsManager::RemoveEntity(mpBody);
        mpBody->Release();
    }
    mpBody = nullptr;
    mbActive = false;
}

bool CAbductionRayTargeting::Initialize(float radius)
{
    if (mpBody)
        return true;
    mpSphere = CollisionShapes::CreateSphere(radius);
    if (!mpSphere)
        return false;
    CollisionShape* volume = CollisionShapes::CreateTriggerVolume(mpSphere, this);
    if (!volume)
    {
        ReleaseBody();
        return false;
    }
    const uint32_t group = PhysicsManager::gpFilter ? PhysicsManager::gpFilter->GetNewSystemGroup() & 0xFFFFu : 0u;
    RigidBodyDesc desc;
    desc.shape = volume;
    desc.filterInfo = CollisionShapes::FilterInfo(kCollisionLayer, group);
    // The body goes where Update drives it by key frames.
    desc.motion = RigidBodyMotion::Keyframed;
    mpBody = CGameRigidBody::Create(desc, this);
    // The hold on the volume ends here whether or not the body was made. The sphere is kept, since
    // later radius changes are made through it.
    CollisionShapes::Release(volume);
    return mpBody != nullptr;
}

float CAbductionRayTargeting::GetRadius() const
{
    return mpSphere ? mpSphere->GetSphereRadius() : 0.0f;
}

void CAbductionRayTargeting::ActivateCollision(float radius, const Qorv::Vector3& pos)
{
    if (mbActive || (!mpBody && !Initialize(radius)))
        return;
    // A body built by an earlier call may still have another radius, so size and place are set
    // before it enters the world.
    CollisionShapes::SetSphereRadius(mpSphere, radius);
    mpBody->SetPosition(pos);
    PhysicsManager::AddEntity(mpBody);
    mbActive = true;
}

void CAbductionRayTargeting::DeactivateCollision()
{
    if (!mbActive)
        return;
    PhysicsManager::RemoveEntity(mpBody);
    mbActive = false;
}

void CAbductionRayTargeting::Update(const Qorv::Vector3& pos, float radius, float dt)
{
    CollisionShapes::SetSphereRadius(mpSphere, radius);
    // The key frame takes the inverse of the step, 50 for 0.02 s. A step of 0 moves nothing and
    // avoids the division.
    if (mpBody && dt > 0.0f)
        mpBody->ApplyHardKeyFrame(pos, Qorv::Quat(), 1.0f / dt);
}

void CAbductionRayTargeting::BodyEnter(CRigidBodyOwner* other)
{
    CGameOidProp* prop = targetingPropOf(other);
    if (!prop || !prop->IsCarryableBySaucer())
        return;
    // Dead entries are dropped before the count is tested, so they cannot keep a live prop out of
    // a full list.
    _forgetDestroyed();
    if (miCount < kMaxCandidates)
        mauCandidates[miCount++] = prop->GetHandle();
}

void CAbductionRayTargeting::BodyLeave(CRigidBodyOwner* other)
{
    CGameOidProp* prop = targetingPropOf(other);
    // Carryability is not asked here: a prop that stopped being carryable while inside must still
    // be taken off the list.
    if (!prop)
        return;
    const uint32_t handle = prop->GetHandle();
    for (int i = 0; i < miCount; ++i)
        if (mauCandidates[i] == handle)
        {
            _removeAt(i);
            return;
        }
}

void CAbductionRayTargeting::_removeAt(int index)
{
    // The last entry fills the gap, so removing index 0 from A, B, C leaves C, B. The index must
    // be below miCount.
    mauCandidates[index] = mauCandidates[miCount - 1];
    --miCount;
}

// A destroyed prop reports no leave the list could rely on.
void CAbductionRayTargeting::_forgetDestroyed()
{
    for (int i = 0; i < miCount;)
    {
        // After a removal the index stays put, because the entry moved into that place has not
        // been checked yet.
        if (CGameObject::FromHandle(mauCandidates[i]))
            ++i;
        else
            _removeAt(i);
    }
}

CGameOidProp* CAbductionRayTargeting::GetBestTarget(const Qorv::Vector3& point)
{
    _forgetDestroyed();
    CGameOidProp* best = nullptr;
    float bestDistance = FLT_MAX;
    for (int i = 0; i < miCount; ++i)
    {
        CGameOidProp* prop = targetingPropFromHandle(mauCandidates[i]);
        // A prop can stop being carryable after it was listed, so this is asked again at the
        // moment of choice.
        if (!prop || !prop->IsCarryableBySaucer())
            continue;
        Qorv::Vector3 carry;
        prop->GetSaucerCarryPos(carry);
        const Qorv::Vector3 d = carry - point;
        // Squared distances order the props just as true ones do, without a square root.
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance < bestDistance)
        {
            best = prop;
            bestDistance = distance;
        }
    }
    return best;
}

bool CAbductionRayTargeting::HasTargets()
{
    _forgetDestroyed();
    return miCount != 0;
}

int CAbductionRayTargeting::GetCandidateCount()
{
    _forgetDestroyed();
    return miCount;
}

CGameOidProp* CAbductionRayTargeting::GetCandidate(int index)
{
    // The list is not tidied here, so indexes stay steady while a caller walks up to
    // GetCandidateCount. An index out of range or a prop destroyed since gives null.
    return index >= 0 && index < miCount ? targetingPropFromHandle(mauCandidates[index]) : nullptr;
}
