/*
 * Wraps one physics-kit body for game code, converting vectors and rotations with ToKit and
 * FromKit and otherwise passing calls straight on. Create links the two objects both ways, through
 * mpBody and the kit body's user data, and FromKitBody follows the second link back. The
 * forwarding methods use mpBody unchecked and rely on Create having set it before handing the
 * object out. Release ends both objects, so no pointer to the wrapper may be used after it.
 */
#include "engine/collision/CGameRigidBody.h"

#include <new>

#include "engine/collision/PhysicsKitConvert.h"
#include "engine/core/memory/Memory.h"
#include "platform/physics/Body.h"

namespace {

Qorv::Memory::Token sRigidBodyToken(Qorv::Memory::kScope, "RigidBody", 101, 0);

} // namespace

CGameRigidBody* CGameRigidBody::Create(const Qorv::PhysicsKit::BodyDesc& desc, CRigidBodyOwner* owner)
{
    Qorv::PhysicsKit::Body* body = Qorv::PhysicsKit::Body::Create(desc);
    if (!body)
        return nullptr;
    void* memory = Qorv::Memory::Malloc(sizeof(CGameRigidBody), &sRigidBodyToken, 16);
    if (!memory)
    {
        // The kit body already exists at this point and nothing else refers to it, so it has to be
        // destroyed before the failure is returned.
        body->Destroy();
        return nullptr;
    }
    // Placement new keeps the object in engine memory, which is why Release calls the destructor
    // and Memory::Free itself instead of using delete.
    CGameRigidBody* game = new (memory) CGameRigidBody();
    game->mpBody = body;
    game->mpOwner = owner;
    // Set last, so whoever reaches the object through the user data finds the body and owner
    // already filled in.
    body->SetUserData(game);
    return game;
}

void CGameRigidBody::Release()
{
    mpBody->SetUserData(nullptr); // reports still under way no longer reach this object
    // Has to come before the destructor and the Free below, because mpBody is read from this
    // object.
    mpBody->Destroy();
    this->~CGameRigidBody();
    Qorv::Memory::Free(this);
}

CGameRigidBody* CGameRigidBody::FromKitBody(const Qorv::PhysicsKit::Body* body)
{
    // The cast from void* is unchecked: it relies on the user data being either null or the
    // pointer stored by Create.
    return body ? static_cast<CGameRigidBody*>(body->GetUserData()) : nullptr;
}

bool CGameRigidBody::IsInWorld() const
{
    // Asks the kit body each time instead of keeping a flag here, so there is no second state to
    // hold in step.
    return mpBody->GetWorld() != nullptr;
}

void CGameRigidBody::GetPosition(Qorv::Vector3& out) const
{
    out = FromKit(mpBody->GetPosition());
}

void CGameRigidBody::GetRotation(Qorv::Quat& out) const
{
    out = FromKit(mpBody->GetRotation());
}

void CGameRigidBody::SetPosition(const Qorv::Vector3& pos)
{
    mpBody->SetPosition(ToKit(pos));
}

void CGameRigidBody::SetRotation(const Qorv::Quat& rot)
{
    mpBody->SetRotation(ToKit(rot));
}

void CGameRigidBody::SetPositionAndRotation(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    mpBody->SetPositionAndRotation(ToKit(pos), ToKit(rot));
}

void CGameRigidBody::GetLinearVelocity(Qorv::Vector3& out) const
{
    out = FromKit(mpBody->GetLinearVelocity());
}

void CGameRigidBody::GetAngularVelocity(Qorv::Vector3& out) const
{
    out = FromKit(mpBody->GetAngularVelocity());
}

void CGameRigidBody::SetLinearVelocity(const Qorv::Vector3& velocity)
{
    mpBody->SetLinearVelocity(ToKit(velocity));
}

void CGameRigidBody::SetAngularVelocity(const Qorv::Vector3& velocity)
{
    mpBody->SetAngularVelocity(ToKit(velocity));
}

void CGameRigidBody::Activate()
{
    mpBody->Activate();
}

bool CGameRigidBody::IsActive() const
{
    return mpBody->IsActive();
}

void CGameRigidBody::ApplyForce(float dt, const Qorv::Vector3& force)
{
    mpBody->ApplyForce(dt, ToKit(force));
}

void CGameRigidBody::ApplyForce(float dt, const Qorv::Vector3& force, const Qorv::Vector3& point)
{
    mpBody->ApplyForceAt(dt, ToKit(force), ToKit(point));
}

void CGameRigidBody::ApplyLinearImpulse(const Qorv::Vector3& impulse)
{
    mpBody->ApplyLinearImpulse(ToKit(impulse));
}

void CGameRigidBody::ApplyTorque(float dt, const Qorv::Vector3& torque)
{
    mpBody->ApplyTorque(dt, ToKit(torque));
}

void CGameRigidBody::SetLinearDamping(float damping)
{
    mpBody->SetLinearDamping(damping);
}

void CGameRigidBody::SetAngularDamping(float damping)
{
    mpBody->SetAngularDamping(damping);
}

void CGameRigidBody::SetFriction(float friction)
{
    mpBody->SetFriction(friction);
}

uint32_t CGameRigidBody::GetFilterInfo() const
{
    return mpBody->GetFilterInfo();
}

void CGameRigidBody::SetFilterInfo(uint32_t filterInfo)
{
    mpBody->SetFilterInfo(filterInfo);
}

Qorv::PhysicsKit::Shape* CGameRigidBody::GetShape() const
{
    return mpBody->GetShape();
}

void CGameRigidBody::SetShape(Qorv::PhysicsKit::Shape* shape)
{
    mpBody->SetShape(shape);
}

void CGameRigidBody::SetHighQuality(bool highQuality)
{
    mpBody->SetHighQuality(highQuality);
}

void CGameRigidBody::ApplyHardKeyFrame(const Qorv::Vector3& pos, const Qorv::Quat& rot, float invDt)
{
    // invDt is the reciprocal of the step. With 60, a pose 0.5 units away is to be reached in 1/60
    // second, which takes a speed of about 30 units per second.
    mpBody->ApplyHardKeyFrame(ToKit(pos), ToKit(rot), invDt);
}

Qorv::PhysicsKit::MotionKind CGameRigidBody::GetMotionKind() const
{
    return mpBody->GetMotionKind();
}

void CGameRigidBody::SetMotionKind(Qorv::PhysicsKit::MotionKind motion)
{
    mpBody->SetMotionKind(motion);
}

bool CGameRigidBody::CanMoveBySimulation() const
{
    return mpBody->CanMoveBySimulation();
}

void CGameRigidBody::AddContactListener(Qorv::PhysicsKit::ContactListener* listener)
{
    mpBody->AddContactListener(listener);
}

void CGameRigidBody::RemoveContactListener(Qorv::PhysicsKit::ContactListener* listener)
{
    mpBody->RemoveContactListener(listener);
}
