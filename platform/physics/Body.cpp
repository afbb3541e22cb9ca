// Rigid bodies of the physics kit over the library's rigid body. Every body is
// a library rigid body: fixed ones static, keyframed ones kinematic (moved by
// the world from their kept velocities), dynamic ones simulated.
#include <LinearMath/btTransformUtil.h>
#include <algorithm>
#include <cmath>
#include <atomic>

#include "platform/physics/KitInternals.h"

namespace Qorv {
namespace PhysicsKit {

namespace {
// Raised in Create and lowered in KitFree, so a body waiting in the graveyard or for a deferred
// destroy still counts.
std::atomic<int> siLiveBodies{0};

// A damping rate d takes e^-d of a speed through each second; the library
// keeps (1 - b) per second of its share b, which it clamps to 1: a rate of 1
// or more would stop the body dead, so the rate is handed over as its share.
btScalar LibDamping(float rate)
{
    // A rate of 1 gives 1 - e^-1 = 0.632, leaving 0.368 of the speed after a second; a rate of 3
    // gives 0.950. Zero and negative rates mean no damping.
    return rate > 0.0f ? btScalar(1) - btExp(-btScalar(rate)) : btScalar(0);
}
} // namespace

int Body::GetLiveCount()
{
    return siLiveBodies.load();
}

// Brings the library body in line with motion, mass and inertia. Those and the collision shape
// must be set first, since the dynamic case may work out inertia from the shape.
void BodyImpl::ApplyMotionToLib()
{
    const int motionFlags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
    // Both kind bits are cleared first, so nothing of the previous kind survives; each case then
    // adds its own.
    int flags = rigid->getCollisionFlags() & ~motionFlags;
    if (shape->IsSensor())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    switch (motion)
    {
        case MotionKind::Dynamic:
            // A mesh built fixed or keyframed has its inertia from its moving form.
            if (inertia.isZero() && LibShape()->getShapeType() == GIMPACT_SHAPE_PROXYTYPE)
                LibShape()->calculateLocalInertia(mass, inertia);
            rigid->setCollisionFlags(flags);
            rigid->setMassProps(mass, inertia);
            // setMassProps changes only the local inertia; this works out the world one for the
            // current rotation.
            rigid->updateInertiaTensor();
            // Forced: a body that was keyframed holds the never-sleep state,
            // which the plain setter keeps.
            rigid->forceActivationState(ACTIVE_TAG);
            rigid->setDeactivationTime(0.0f);
            break;
        case MotionKind::Keyframed:
            rigid->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rigid->setMassProps(0.0f, btVector3(0, 0, 0));
            // Keeps the library from putting to sleep a body that the world moves by its kept
            // velocities.
            rigid->setActivationState(DISABLE_DEACTIVATION);
            break;
        case MotionKind::Fixed:
            rigid->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            rigid->setMassProps(0.0f, btVector3(0, 0, 0));
            // A fixed body with speed left over would drag or push whatever touches it.
            rigid->setLinearVelocity(btVector3(0, 0, 0));
            rigid->setAngularVelocity(btVector3(0, 0, 0));
            break;
    }
}

// The library takes a body's origin as its centre of mass, so an off-centre shape is wrapped in a
// compound that shifts it the other way: a centre at (0, 1, 0) puts the child at (0, -1, 0). The
// old wrapper is deleted here, so on a live body the caller must hand the new shape to rigid
// straight after.
void BodyImpl::BuildCenteredShape()
{
    delete centeredShape;
    centeredShape = nullptr;
    if (centerOfMass.isZero())
        return;
    // One child needs no bounds tree. The compound does not own the child, which lives by the
    // body's reference on the shape.
    centeredShape = new btCompoundShape(false, 1);
    centeredShape->addChildShape(btTransform(btQuaternion::getIdentity(), -centerOfMass),
                                 shape->GetLibShape(motion == MotionKind::Dynamic));
}

// Returns null for a missing or unbuilt shape, or for a dynamic body whose shape cannot be
// simulated. The new body is in no world yet.
Body* Body::Create(const BodyDesc& desc)
{
    if (!desc.shape || !Impl(desc.shape)->GetLibShape())
        return nullptr;
    if (desc.motion == MotionKind::Dynamic && !Impl(desc.shape)->CanMoveBySimulation())
        return nullptr;
    BodyImpl* body = new BodyImpl();
    ++siLiveBodies;
    body->shape = Impl(desc.shape);
    // The body holds its own reference, given back in KitFree or when SetShape swaps the shape.
    body->shape->AddReference();
    body->filterInfo = desc.filterInfo;
    body->motion = desc.motion;
    // A mass of 0 or less becomes 1. It is kept for fixed and keyframed bodies too, ready for a
    // later change to dynamic.
    body->mass = desc.mass > 0.0f ? desc.mass : 1.0f;
    body->userData = desc.userData;
    body->highQuality = desc.highQuality;
    body->centerOfMass = ToLib(desc.centerOfMass);
    // Needs shape, motion and centerOfMass set above, and must come before LibShape is asked for
    // the result.
    body->BuildCenteredShape();
    btCollisionShape* lib = body->LibShape();
    body->inertia = ToLib(desc.inertiaDiagonal);
    // A zero diagonal asks for inertia from the shape. Concave library shapes cannot give one,
    // except the GImpact mesh, which is made to move.
    if (body->inertia.isZero() && (!lib->isConcave() || lib->getShapeType() == GIMPACT_SHAPE_PROXYTYPE))
        lib->calculateLocalInertia(body->mass, body->inertia);

    // Built with mass 0; ApplyMotionToLib below sets the real mass and kind.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, lib);
    const btQuaternion rotation = ToLib(desc.rotation);
    // The library's pose is that of the centre of mass. Position (10, 0, 0) with centre (1, 0, 0)
    // and a quarter turn about z puts the origin at (10, 1, 0).
    info.m_startWorldTransform = btTransform(rotation, ToLib(desc.position) + quatRotate(rotation, body->centerOfMass));
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    // The rates are kept as given, so the getters return them and not the library's shares.
    body->linearDamping = desc.linearDamping;
    body->angularDamping = desc.angularDamping;
    info.m_linearDamping = LibDamping(desc.linearDamping);
    info.m_angularDamping = LibDamping(desc.angularDamping);
    body->rigid = new btRigidBody(info);
    body->rigid->setUserPointer(body);
    body->ApplyMotionToLib();
    return body;
}

namespace {

// Counts nested listener calls. While it is above zero, Destroy buries bodies rather than freeing
// them, as code further up the stack may still hold them.
int siListenerDepth = 0;
std::vector<BodyImpl*>* spGraveyard = nullptr;

} // namespace

void KitEnterListener()
{
    ++siListenerDepth;
}

// Must pair with KitEnterListener. Only the outermost leave frees the buried: going from 2 to 1
// returns early.
void KitLeaveListener()
{
    if (--siListenerDepth > 0 || !spGraveyard)
        return;
    std::vector<BodyImpl*>* graveyard = spGraveyard;
    // Detached before the loop, so a body buried meanwhile would start a new list and not grow the
    // one being walked.
    spGraveyard = nullptr;
    for (BodyImpl* body : *graveyard)
        KitFree(body);
    delete graveyard;
}

bool KitInListener()
{
    return siListenerDepth > 0;
}

void KitBury(BodyImpl* body)
{
    if (!spGraveyard)
        spGraveyard = new std::vector<BodyImpl*>();
    spGraveyard->push_back(body);
}

// The library body goes first, as it points at the shapes. The shape's reference is dropped after
// the wrapper that uses it as a child.
void KitFree(BodyImpl* body)
{
    delete body->rigid;
    delete body->centeredShape;
    body->shape->RemoveReference();
    delete body;
    --siLiveBodies;
}

// Takes one of three ways: handed to the world as a deferred change, buried until the outermost
// listener returns, or freed at once. The caller must not use the body afterwards in any of them.
void Body::Destroy()
{
    BodyImpl* body = Impl(this);
    // A body outside a world may still be queued in one, and that world then has to hear of the
    // destroy.
    WorldImpl* owner = body->world ? body->world : body->queuedIn;
    if (owner && owner->Defer(DeferredChange::Op::Destroy, body))
    {
        // Cleared at once although the body lives on for a while, so nobody reaches the caller's
        // data through it.
        body->userData = nullptr;
        return;
    }
    if (body->world)
        body->world->RemoveBody(this);
    body->userData = nullptr;
    if (KitInListener())
        KitBury(body);
    else
        KitFree(body);
}

World* Body::GetWorld() const
{
    return Impl(this)->world;
}

Shape* Body::GetShape() const
{
    return Impl(this)->shape;
}

// Keeps the old shape when the new one is null, unbuilt or unfit for a dynamic body.
void Body::SetShape(Shape* shape)
{
    BodyImpl* body = Impl(this);
    if (!shape || !Impl(shape)->GetLibShape())
        return;
    if (body->motion == MotionKind::Dynamic && !Impl(shape)->CanMoveBySimulation())
        return;
    WorldImpl* world = body->world;
    if (world)
        WorldLibRemoveBody(world, body); // drops the pairs and contacts made with the old shape
    // The new reference is taken before the old one is dropped, so setting the same shape again
    // cannot free it in between.
    shape->AddReference();
    body->shape->RemoveReference();
    body->shape = Impl(shape);
    // Refreshes the compound's stored bounds from its children before the body is added back to
    // the world.
    if (body->shape->kind == Shape::Kind::Compound)
        static_cast<btCompoundShape*>(body->shape->collision)->recalculateLocalAabb();
    body->BuildCenteredShape();
    body->rigid->setCollisionShape(body->LibShape());
    if (world)
        WorldLibAddBody(world, body);
}

// Ignored while the body is in a world, so set it before adding the body.
void Body::SetCollectsTriangles(bool collect)
{
    BodyImpl* body = Impl(this);
    if (!body->world)
        body->collectsTriangles = collect;
}

bool Body::CollectsTriangles() const
{
    return Impl(this)->collectsTriangles;
}

int Body::GetNearbyCount() const
{
    return static_cast<int>(Impl(this)->nearby.size());
}

// An index out of range, negative ones included, gives null.
Body* Body::GetNearby(int index) const
{
    const std::vector<BodyImpl*>& nearby = Impl(this)->nearby;
    return index >= 0 && index < static_cast<int>(nearby.size()) ? nearby[static_cast<size_t>(index)] : nullptr;
}

// A listener is held once however often it is added. The world's listenedBodies counts bodies, not
// listeners, so it rises only with the first: two listeners on one body add 1.
void Body::AddContactListener(ContactListener* listener)
{
    BodyImpl* body = Impl(this);
    std::vector<ContactListener*>& list = body->contactListeners;
    if (!listener || std::find(list.begin(), list.end(), listener) != list.end())
        return;
    if (list.empty() && body->world)
        ++body->world->listenedBodies;
    list.push_back(listener);
}

void Body::RemoveContactListener(ContactListener* listener)
{
    BodyImpl* body = Impl(this);
    std::vector<ContactListener*>& list = body->contactListeners;
    const auto found = std::find(list.begin(), list.end(), listener);
    if (found == list.end())
        return;
    list.erase(found);
    // Mirrors AddContactListener: the count falls only when the last listener goes.
    if (list.empty() && body->world)
        --body->world->listenedBodies;
}

bool Body::IsTrigger() const
{
    return Impl(this)->shape->GetTrigger() != nullptr;
}

void* Body::GetUserData() const
{
    return Impl(this)->userData;
}

void Body::SetUserData(void* data)
{
    Impl(this)->userData = data;
}

// Undoes the centre of mass offset made in Create: origin (10, 1, 0) with the same centre and turn
// gives back (10, 0, 0).
Vec3 Body::GetPosition() const
{
    const BodyImpl* body = Impl(this);
    const btTransform& pose = body->rigid->getWorldTransform();
    return FromLib(pose.getOrigin() - quatRotate(pose.getRotation(), body->centerOfMass));
}

Rotation Body::GetRotation() const
{
    return FromLib(Impl(this)->rigid->getWorldTransform().getRotation());
}

void Body::SetPosition(const Vec3& position)
{
    SetPositionAndRotation(position, GetRotation());
}

// Turns the body about its position, not its centre of mass; an off-centre mass therefore swings
// to a new place.
void Body::SetRotation(const Rotation& rotation)
{
    SetPositionAndRotation(GetPosition(), rotation);
}

void Body::SetPositionAndRotation(const Vec3& position, const Rotation& rotation)
{
    BodyImpl* body = Impl(this);
    const btQuaternion turn = ToLib(rotation);
    const btTransform pose(turn, ToLib(position) + quatRotate(turn, body->centerOfMass));
    body->rigid->setWorldTransform(pose);
    // Without this the library would still hold the old pose as the last one and could take the
    // jump for motion.
    body->rigid->setInterpolationWorldTransform(pose);
    if (body->world)
        WorldLibUpdateBounds(body->world, body);
}

// A keyframed body answers with the velocity it was given, which is what the world moves it by;
// other kinds answer with the library's.
Vec3 Body::GetLinearVelocity() const
{
    const BodyImpl* body = Impl(this);
    return FromLib(body->motion == MotionKind::Keyframed ? body->linearVelocity : body->rigid->getLinearVelocity());
}

Vec3 Body::GetAngularVelocity() const
{
    const BodyImpl* body = Impl(this);
    return FromLib(body->motion == MotionKind::Keyframed ? body->angularVelocity : body->rigid->getAngularVelocity());
}

void Body::SetLinearVelocity(const Vec3& velocity)
{
    BodyImpl* body = Impl(this);
    if (body->motion == MotionKind::Fixed)
        return;
    // The kept copy is what a keyframed body moves by. For a dynamic body it goes stale as soon as
    // the simulation changes the speed.
    body->linearVelocity = ToLib(velocity);
    body->rigid->setLinearVelocity(body->linearVelocity);
}

void Body::SetAngularVelocity(const Vec3& velocity)
{
    BodyImpl* body = Impl(this);
    if (body->motion == MotionKind::Fixed)
        return;
    body->angularVelocity = ToLib(velocity);
    body->rigid->setAngularVelocity(body->angularVelocity);
}

// Sets the velocities that bring the body to the target in one step of 1 / invDt seconds. With
// invDt = 60, a target 0.5 away gives a speed of 30. It does not move the body itself, and an
// invDt of 0 or less is ignored.
void Body::ApplyHardKeyFrame(const Vec3& position, const Rotation& rotation, float invDt)
{
    if (invDt <= 0.0f)
        return;
    const BodyImpl* body = Impl(this);
    const btTransform& now = body->rigid->getWorldTransform();
    const btQuaternion turn = ToLib(rotation);
    // The target must be the centre of mass, as now is, or an off-centre body would miss its
    // place.
    const btVector3 target = ToLib(position) + quatRotate(turn, body->centerOfMass);
    btVector3 linear, angular;
    btTransformUtil::calculateVelocityQuaternion(now.getOrigin(), target, now.getRotation(), turn, 1.0f / invDt, linear,
                                                 angular);
    // Setting a velocity does not wake a sleeping dynamic body, so it is woken first.
    Activate();
    SetLinearVelocity(FromLib(linear));
    SetAngularVelocity(FromLib(angular));
}

// Applied at once as an impulse: a force of 60 over 0.5 s adds 30. A sleeping body ignores it and
// stays asleep, so call Activate first where it must react.
void Body::ApplyForce(float dt, const Vec3& force)
{
    btRigidBody* rigid = Impl(this)->rigid;
    if (Impl(this)->motion == MotionKind::Dynamic && rigid->isActive() && dt > 0.0f)
        rigid->applyCentralImpulse(ToLib(force) * dt);
}

void Body::ApplyForceAt(float dt, const Vec3& force, const Vec3& point)
{
    btRigidBody* rigid = Impl(this)->rigid;
    // The library wants the arm from the centre of mass, while point is given in world space.
    if (Impl(this)->motion == MotionKind::Dynamic && rigid->isActive() && dt > 0.0f)
        rigid->applyImpulse(ToLib(force) * dt, ToLib(point) - rigid->getCenterOfMassPosition());
}

void Body::ApplyLinearImpulse(const Vec3& impulse)
{
    btRigidBody* rigid = Impl(this)->rigid;
    if (Impl(this)->motion == MotionKind::Dynamic && rigid->isActive())
        rigid->applyCentralImpulse(ToLib(impulse));
}

void Body::ApplyTorque(float dt, const Vec3& torque)
{
    btRigidBody* rigid = Impl(this)->rigid;
    if (Impl(this)->motion == MotionKind::Dynamic && rigid->isActive() && dt > 0.0f)
        rigid->applyTorqueImpulse(ToLib(torque) * dt);
}

void Body::Activate()
{
    BodyImpl* body = Impl(this);
    // The forced call skips the library's own check for static and kinematic bodies, so the kind
    // is tested here. Otherwise a keyframed body would be touched as well.
    if (body->motion == MotionKind::Dynamic)
        body->rigid->activate(true);
}

bool Body::IsActive() const
{
    const BodyImpl* body = Impl(this);
    return body->motion != MotionKind::Fixed && body->rigid->isActive();
}

Vec3 Body::GetCenterOfMass() const
{
    return FromLib(Impl(this)->centerOfMass);
}

// Outside a world the flag is only stored; inside one the sweep settings are brought up to date at
// once.
void Body::SetHighQuality(bool highQuality)
{
    BodyImpl* body = Impl(this);
    body->highQuality = highQuality;
    if (body->world)
        WorldLibUpdateSweep(body->world, body);
}

bool Body::IsHighQuality() const
{
    return Impl(this)->highQuality;
}

MotionKind Body::GetMotionKind() const
{
    return Impl(this)->motion;
}

// Does nothing for the same kind, or for dynamic with a shape that cannot be simulated. If the
// world defers the change, GetMotionKind still gives the old kind on return.
void Body::SetMotionKind(MotionKind motion)
{
    BodyImpl* body = Impl(this);
    if (body->motion == motion || (motion == MotionKind::Dynamic && !body->shape->CanMoveBySimulation()))
        return;
    WorldImpl* world = body->world;
    if (world && world->Defer(DeferredChange::Op::Motion, body, static_cast<uint32_t>(motion)))
        return;
    // Taken out while it still has its old kind and added back below with the new one.
    if (world)
        WorldLibRemoveBody(world, body);
    // Read before the switch, because becoming fixed clears the library's velocities.
    const btVector3 linear = body->rigid->getLinearVelocity();
    body->motion = motion;
    // A mesh collides through its moving form only while simulated.
    body->BuildCenteredShape();
    body->rigid->setCollisionShape(body->LibShape());
    body->ApplyMotionToLib();
    if (motion == MotionKind::Keyframed)
    {
        // A body turned keyframed glides on at its present linear speed but starts without spin.
        body->linearVelocity = linear;
        body->angularVelocity = btVector3(0, 0, 0);
    }
    if (world)
        WorldLibAddBody(world, body);
}

bool Body::CanMoveBySimulation() const
{
    return Impl(this)->shape->CanMoveBySimulation();
}

// Fixed and keyframed bodies report 0, although the mass from Create is still kept for a return to
// dynamic.
float Body::GetMass() const
{
    const BodyImpl* body = Impl(this);
    return body->motion == MotionKind::Dynamic ? body->mass : 0.0f;
}

uint32_t Body::GetFilterInfo() const
{
    return Impl(this)->filterInfo;
}

// If the world defers the change, GetFilterInfo gives the old value until it is applied.
void Body::SetFilterInfo(uint32_t filterInfo)
{
    BodyImpl* body = Impl(this);
    if (body->world && body->world->Defer(DeferredChange::Op::Filter, body, filterInfo))
        return;
    body->filterInfo = filterInfo;
}

void Body::SetFriction(float friction)
{
    Impl(this)->rigid->setFriction(friction);
}

float Body::GetFriction() const
{
    return Impl(this)->rigid->getFriction();
}

void Body::SetRestitution(float restitution)
{
    Impl(this)->rigid->setRestitution(restitution);
}

float Body::GetRestitution() const
{
    return Impl(this)->rigid->getRestitution();
}

float Body::GetLinearDamping() const
{
    return Impl(this)->linearDamping;
}

float Body::GetAngularDamping() const
{
    return Impl(this)->angularDamping;
}

Vec3 Body::GetInertiaDiagonal() const
{
    return FromLib(Impl(this)->inertia);
}

void Body::SetLinearDamping(float damping)
{
    Impl(this)->linearDamping = damping;
    btRigidBody* rigid = Impl(this)->rigid;
    // The library sets both dampings together, so the angular one is passed back as it stands. It
    // is already a share; converting it again would turn 0.632 into 0.469.
    rigid->setDamping(LibDamping(damping), rigid->getAngularDamping());
}

void Body::SetAngularDamping(float damping)
{
    Impl(this)->angularDamping = damping;
    btRigidBody* rigid = Impl(this)->rigid;
    rigid->setDamping(rigid->getLinearDamping(), LibDamping(damping));
}

// World bounds at the present pose. The pose is that of the centre of mass, which fits because
// LibShape includes the shift from BuildCenteredShape.
void Body::GetBounds(Vec3& min, Vec3& max) const
{
    btVector3 lo, hi;
    const BodyImpl* body = Impl(this);
    body->LibShape()->getAabb(body->rigid->getWorldTransform(), lo, hi);
    min = FromLib(lo);
    max = FromLib(hi);
}

} // namespace PhysicsKit
} // namespace Qorv
