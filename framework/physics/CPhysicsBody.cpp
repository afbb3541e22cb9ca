/*
 * Holds one rigid body for a game object and guards each call against there being none.
 * SetupPhysicsBody turns the params into a body description, creates the body outside the world
 * and settles its motion; Add and Remove then move it in and out of the world, and
 * DestroyPhysicsBody takes it out and releases it, after which the object can be set up again. The
 * stored options decide which later motion changes are accepted. Getters leave their output
 * untouched without a body, so callers should give it a value first.
 */
#include "framework/physics/CPhysicsBody.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/physics/CPhysicsParams.h"
#include "platform/Log.h"

namespace {

// Wraps the shape in a bounding volume whose trigger child reports to the owner.
CollisionShape* MakeTriggerVolume(CollisionShape* shape, CRigidBodyOwner* owner)
{
    // If no volume can be made, the plain shape comes back and the body is built from that. Either
    // way the caller ends up with exactly one shape to release.
    CollisionShape* volume = CollisionShapes::CreateTriggerVolume(shape, owner);
    if (!volume)
        return shape;
    CollisionShapes::Release(shape);
    return volume;
}

} // namespace

CPhysicsBody::~CPhysicsBody()
{
    DestroyPhysicsBody();
}

bool CPhysicsBody::SetupPhysicsBody(const CPhysicsParams* params, uint32_t layer, uint16_t systemGroup,
                                    CRigidBodyOwner* owner, uint32_t options)
{
    // A body already held is not replaced: DestroyPhysicsBody has to come before a second set-up.
    if (!params || mpBody)
        return false;
    RigidBodyDesc desc;
    if (!params->SetupShape(desc))
        return false;
    // The wrapping must precede Create, which builds the body from whatever shape the description
    // holds.
    if (!(params->muFlags & CPhysicsParams::kFlagSolid))
        desc.shape = MakeTriggerVolume(desc.shape, owner);
    desc.friction = params->mfFriction;
    desc.restitution = params->mfElasticity;
    desc.angularDamping = params->mfAngularDamping;
    desc.filterInfo = CollisionShapes::FilterInfo(layer, systemGroup);
    // Other option bits are dropped here, so the test for zero below means neither restriction was
    // asked for. With both bits set, fixed wins.
    muFlags = options & (kOptionFixedOnly | kOptionKeyframedOnly);
    if (muFlags & kOptionFixedOnly)
        desc.motion = RigidBodyMotion::Fixed;
    else if (muFlags & kOptionKeyframedOnly)
        desc.motion = RigidBodyMotion::Keyframed;
    mpBody = CGameRigidBody::Create(desc, owner);
    // Gives up this function's own reference, whether or not a body was made, so a failed Create
    // does not leak the shape.
    CollisionShapes::Release(desc.shape);
    if (!mpBody)
        return false;
    mbDynamic = desc.motion == RigidBodyMotion::Dynamic;
    // The params' motion type applies only without options: ChangeMotionType turns requests down
    // for the fixed option alone, so simulated params would make a keyframed-only body dynamic.
    // This call is also what sets a collision mesh moving, since its description starts out
    // keyframed.
    if (muFlags == 0)
    {
        mpBody->SetHighQuality(true);
        ChangeMotionType(params->muMotionType);
    }
    return true;
}

void CPhysicsBody::Add()
{
    // The flag takes the manager's answer, so an add that failed can be tried again later.
    if (mpBody && !mbAdded)
        mbAdded = PhysicsManager::AddEntity(mpBody);
}

void CPhysicsBody::Remove()
{
    // The flag being set implies a body: Add sets it only with one, and DestroyPhysicsBody clears
    // it before dropping the pointer.
    if (!mbAdded)
        return;
    PhysicsManager::RemoveEntity(mpBody);
    mbAdded = false;
}

bool CPhysicsBody::DestroyPhysicsBody()
{
    // Having no body counts as success, so repeated calls do no harm.
    if (!mpBody)
        return true;
    // Must run while the pointer is still held, since the manager needs the body to take it out.
    Remove();
    mpBody->Release(); // leaves any other world it was put in by hand
    mpBody = nullptr;
    // Cleared for the next set-up: a new body starts as not dynamic and may give its own warning.
    // The options stay until SetupPhysicsBody overwrites them.
    mbDynamic = false;
    mbWarnedNotSimulated = false;
    return true;
}

void CPhysicsBody::GetPos(Qorv::Vector3& out) const
{
    if (mpBody)
        mpBody->GetPosition(out);
}

void CPhysicsBody::GetRot(Qorv::Quat& out) const
{
    if (mpBody)
        mpBody->GetRotation(out);
}

void CPhysicsBody::SetPos(const Qorv::Vector3& pos)
{
    if (mpBody)
        mpBody->SetPosition(pos);
}

void CPhysicsBody::SetRot(const Qorv::Quat& rot)
{
    if (mpBody)
        mpBody->SetRotation(rot);
}

void CPhysicsBody::SetPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    if (mpBody)
        mpBody->SetPositionAndRotation(pos, rot);
}

void CPhysicsBody::UpdateBody(const Qorv::Vector3& pos, const Qorv::Quat& rot, float dt)
{
    // Written as a negated comparison so that a NaN step is turned away as well as zero and
    // negative ones. A step of 1/60 passes a rate of 60 on.
    if (!mpBody || !mpBody->IsInWorld() || !(dt > 0.0f))
        return;
    // Only the velocities: a keyframed body also placed at the target would be
    // carried a further step past it by the step, and swing about a still owner.
    mpBody->ApplyHardKeyFrame(pos, rot, 1.0f / dt);
}

// Fixed is accepted under any option. mbDynamic is updated only when a change is passed on, so a
// refused or unknown type leaves it as it was.
void CPhysicsBody::ChangeMotionType(uint32_t motionType)
{
    if (!mpBody)
        return;
    switch (motionType)
    {
        case CPhysicsParams::kMotionFixed:
            mpBody->SetMotionKind(RigidBodyMotion::Fixed);
            mbDynamic = false;
            break;
        case CPhysicsParams::kMotionKeyframed:
        case CPhysicsParams::kMotionKeyframed2:
            // Returns rather than breaks, but nothing follows the switch: the body simply keeps
            // its motion.
            if (muFlags & kOptionFixedOnly)
                return;
            mpBody->SetMotionKind(RigidBodyMotion::Keyframed);
            mbDynamic = false;
            break;
        case CPhysicsParams::kMotionDynamic:
            if (muFlags & kOptionFixedOnly)
                return;
            mpBody->SetMotionKind(RigidBodyMotion::Dynamic);
            // Asked during a step (a contact callback), the change waits for its end: the motion
            // kind still reads the old one, so ask the shape instead.
            mbDynamic = mpBody->CanMoveBySimulation();
            // Reached when the shape cannot be simulated. The flag keeps an owner that asks again
            // and again from filling the log.
            if (!mbDynamic && !mbWarnedNotSimulated)
            {
                mbWarnedNotSimulated = true;
                Qorv::Log::Warning("CPhysicsBody",
                                   "a collision mesh with a part without triangles cannot be "
                                   "simulated; its body stays %s",
                                   mpBody->GetMotionKind() == RigidBodyMotion::Fixed ? "fixed" : "keyframed");
            }
            break;
        default:
            break;
    }
}

void CPhysicsBody::GetVelocity(Qorv::Vector3& out) const
{
    if (mpBody)
        mpBody->GetLinearVelocity(out);
}

void CPhysicsBody::SetVelocity(const Qorv::Vector3& velocity)
{
    if (!mpBody)
        return;
    // Unlike the pushes below, a set velocity also reaches a sleeping body, so it is woken without
    // asking whether it is active.
    mpBody->Activate();
    mpBody->SetLinearVelocity(velocity);
}

void CPhysicsBody::SetAngularVelocity(const Qorv::Vector3& velocity)
{
    if (!mpBody)
        return;
    mpBody->Activate();
    mpBody->SetAngularVelocity(velocity);
}

bool CPhysicsBody::IsActive() const
{
    return mpBody && mpBody->IsActive();
}

void CPhysicsBody::GetAngularVelocity(Qorv::Vector3& out) const
{
    if (mpBody)
        mpBody->GetAngularVelocity(out);
}

void CPhysicsBody::ApplyForce(const Qorv::Vector3& force, float dt)
{
    // The test has to stay ahead of Activate; the other way round, every push would wake a
    // sleeping body. The other pushes keep the same order.
    if (!mpBody || !mpBody->IsActive())
        return;
    mpBody->Activate();
    mpBody->ApplyForce(dt, force);
}

void CPhysicsBody::ApplyForce(const Qorv::Vector3& force, const Qorv::Vector3& point, float dt)
{
    // A force at a point off the centre of mass also turns the body, which the version without a
    // point does not.
    if (!mpBody || !mpBody->IsActive())
        return;
    mpBody->Activate();
    mpBody->ApplyForce(dt, force, point);
}

void CPhysicsBody::ApplyLinearImpulse(const Qorv::Vector3& impulse)
{
    if (!mpBody || !mpBody->IsActive())
        return;
    mpBody->Activate();
    mpBody->ApplyLinearImpulse(impulse);
}

void CPhysicsBody::ApplyTorque(const Qorv::Vector3& torque, float dt)
{
    if (!mpBody || !mpBody->IsActive())
        return;
    mpBody->Activate();
    mpBody->ApplyTorque(dt, torque);
}

void CPhysicsBody::SetLinearDamping(float damping)
{
    if (mpBody)
        mpBody->SetLinearDamping(damping);
}

void CPhysicsBody::SetAngularDamping(float damping)
{
    if (mpBody)
        mpBody->SetAngularDamping(damping);
}

void CPhysicsBody::SetFriction(float friction)
{
    if (mpBody)
        mpBody->SetFriction(friction);
}

void CPhysicsBody::SetCollisionLayer(uint32_t layer, uint16_t systemGroup)
{
    // Layer and group are packed into one word, so both are replaced: to change just the layer,
    // pass the present group again.
    if (mpBody)
        mpBody->SetFilterInfo(CollisionShapes::FilterInfo(layer, systemGroup));
}

// The params should be the ones the body was built from, because the new size is worked out from
// their stored dimensions. The call is virtual, so a list of boxes is scaled box by box.
void CPhysicsBody::ModifyScale(const CPhysicsParams* params, const Qorv::Vector3& scale, bool refresh)
{
    if (!mpBody || !params)
        return;
    CollisionShape* shape = mpBody->GetShape();
    params->ModifyShapeScale(shape, scale);
    // Hands the same, already altered shape back to the body. Several changes can share one
    // refresh: scale with false, then move with true.
    if (refresh)
        mpBody->SetShape(shape);
}

void CPhysicsBody::ModifyOffset(const CPhysicsParams* params, const Qorv::Vector3& offset, bool refresh)
{
    if (!mpBody || !params)
        return;
    CollisionShape* shape = mpBody->GetShape();
    params->ModifyShapeOffset(shape, offset);
    if (refresh)
        mpBody->SetShape(shape);
}
