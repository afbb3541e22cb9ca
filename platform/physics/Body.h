#pragma once
// A rigid body of the physics kit. Bodies are built outside any world, added
// to one world at a time, and destroyed by Destroy (which removes them from
// their world first). A body whose shape is a bounding volume with a trigger
// child is a trigger volume (TriggerListener.h).
//
// Keyframed bodies move only by their velocities, which survive the step
// unchanged; ApplyHardKeyFrame sets the velocities that carry a body to a
// target pose over one step of 1/invDt seconds. Position and rotation setters
// jump without touching the velocities. Position is the body's origin; a body
// whose centre of mass lies elsewhere turns about that centre.
//
// Inside a step's contact listeners, adding a body to a world, removing it,
// destroying it, changing its motion kind or its filter word is queued and
// done right after the library step, in the order asked; the body keeps its
// old world, motion and word until then.
#include <cstdint>

#include "platform/physics/KitTypes.h"

namespace Qorv {
namespace PhysicsKit {

class ContactListener;
class Shape;
class World;

struct BodyDesc
{
    Shape* shape = nullptr; // required; the body takes a reference
    Vec3 position;
    Rotation rotation;
    MotionKind motion = MotionKind::Fixed;
    float mass = 0.0f;        // dynamic bodies only; 0 is taken as 1
    Vec3 inertiaDiagonal;     // all zero: computed from the shape and mass
    Vec3 centerOfMass;        // in the body's frame; the body turns about it
    bool highQuality = false; // dynamic bodies in a continuous world sweep their moves
    uint32_t filterInfo = 0;
    float friction = 0.5f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    void* userData = nullptr;
};

class Body
{
public:
    // Null without a shape, and for a dynamic body of a shape that cannot move
    // by simulation (a triangle mesh with a part without triangles, or none).
    static Body* Create(const BodyDesc& desc);
    void Destroy();
    // Bodies created and not yet freed, in or out of a world: what an owner
    // forgot to destroy shows here.
    static int GetLiveCount();

    World* GetWorld() const; // null when in no world
    Shape* GetShape() const;
    // Puts the shape under the body (the body takes a reference and drops the
    // old one); passing the current shape makes the body see changes made to it
    // in place. Overlaps and contacts are found anew at the next step.
    void SetShape(Shape* shape);
    bool IsTrigger() const;
    void* GetUserData() const;
    void SetUserData(void* data);

    Vec3 GetPosition() const;
    Rotation GetRotation() const;
    void SetPosition(const Vec3& position);
    void SetRotation(const Rotation& rotation);
    void SetPositionAndRotation(const Vec3& position, const Rotation& rotation);

    Vec3 GetLinearVelocity() const;
    Vec3 GetAngularVelocity() const;
    void SetLinearVelocity(const Vec3& velocity);
    void SetAngularVelocity(const Vec3& velocity);
    void ApplyHardKeyFrame(const Vec3& position, const Rotation& rotation, float invDt);
    // Forces act over dt; sleeping bodies ignore them (wake first with Activate).
    void ApplyForce(float dt, const Vec3& force);
    void ApplyForceAt(float dt, const Vec3& force, const Vec3& point);
    void ApplyLinearImpulse(const Vec3& impulse);
    void ApplyTorque(float dt, const Vec3& torque);

    void Activate();
    bool IsActive() const;

    Vec3 GetCenterOfMass() const;
    void SetHighQuality(bool highQuality);
    bool IsHighQuality() const;

    MotionKind GetMotionKind() const;
    // A simulated triangle mesh collides through the library's moving-mesh shape
    // (triangles 0.01 thick); a mesh with a part without triangles refuses to become dynamic.
    void SetMotionKind(MotionKind motion);
    // Whether SetMotionKind(Dynamic) takes; asked during a step, the change itself waits for its end.
    bool CanMoveBySimulation() const;
    float GetMass() const;

    uint32_t GetFilterInfo() const;
    // Existing overlaps are kept until the bodies separate.
    void SetFilterInfo(uint32_t filterInfo);
    void SetFriction(float friction);
    float GetFriction() const;
    void SetRestitution(float restitution);
    float GetRestitution() const;
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    float GetLinearDamping() const;
    float GetAngularDamping() const;
    Vec3 GetInertiaDiagonal() const;

    // World-space bounds of the body's shape.
    void GetBounds(Vec3& min, Vec3& max) const;

    // Triangle collection (set outside a world): the body no longer collides;
    // instead, each step it finds the triangles of the mesh bodies it may meet
    // (the pair rules and filter apply) that its shape's box of bounds
    // touches. Each newly touched triangle is offered once to the world's
    // contact listeners (body B the mesh, its shape key the triangle's, the
    // point the triangle's centre, the normal the triangle's, distance 0); a
    // refused one is offered again at the next step; an accepted one is
    // reported removed once no longer touched or when either body leaves.
    void SetCollectsTriangles(bool collect);
    bool CollectsTriangles() const;

    // Phantom spheres: the bodies (triggers aside) whose bounds met the reach
    // sphere's bounds at the last step and whose words pass the filter with the
    // phantom's own, each once. Empty for other bodies and outside a world.
    int GetNearbyCount() const;
    Body* GetNearby(int index) const;

    // Listeners of the contact points this body takes part in (ContactListener.h);
    // not owned, each added once.
    void AddContactListener(ContactListener* listener);
    void RemoveContactListener(ContactListener* listener);

protected:
    Body() = default;
    ~Body() = default;
};

} // namespace PhysicsKit
} // namespace Qorv
