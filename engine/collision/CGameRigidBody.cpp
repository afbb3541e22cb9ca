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
        body->Destroy();
        return nullptr;
    }
    CGameRigidBody* game = new (memory) CGameRigidBody();
    game->mpBody = body;
    game->mpOwner = owner;
    body->SetUserData(game);
    return game;
}

void CGameRigidBody::Release()
{
    mpBody->SetUserData(nullptr); // reports still under way no longer reach this object
    mpBody->Destroy();
    this->~CGameRigidBody();
    Qorv::Memory::Free(this);
}

CGameRigidBody* CGameRigidBody::FromKitBody(const Qorv::PhysicsKit::Body* body)
{
    return body ? static_cast<CGameRigidBody*>(body->GetUserData()) : nullptr;
}

bool CGameRigidBody::IsInWorld() const
{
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

void CGameRigidBody::ApplyHardKeyFrame(const Qorv::Vector3& pos, const Qorv::Quat& rot, float invDt)
{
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
