/*
 * Supplies default callbacks for body owners; the destructor has the trigger code forget this
 * owner, so no queued leave reaches a destroyed object.
 */
#include "engine/collision/CRigidBodyOwner.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/SBodyEnterData.h"
#include "engine/collision/TriggerPhantomShape.h"

CRigidBodyOwner::~CRigidBodyOwner()
{
    TriggerPhantomShape::ForgetOwner(this);
}

void CRigidBodyOwner::OnBodyEnter(SBodyEnterData* data)
{
    BodyEnter(data && data->mpBody ? data->mpBody->GetOwner() : nullptr);
}

bool CRigidBodyOwner::OnOutsideCollisionWorld(CGameRigidBody* body)
{
    // A null body is accepted and still answered with true.
    if (body)
        body->SetMotionKind(Qorv::PhysicsKit::MotionKind::Fixed);
    return true;
}
