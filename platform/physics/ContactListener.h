#pragma once
// Receiver of the contact points between solid bodies of one world. Each new
// point is offered once, before the solver runs; a listener that returns false
// rejects it and the bodies pass through each other at that point for this
// step (a point that persists is offered again on the next step). Accepted
// points are reported again when they disappear. Called inside World::Step.
// Listeners may be added to the world (every point) or to single bodies (the
// points that body takes part in); the world's hear a point first.
#include <cstdint>

#include "platform/physics/KitTypes.h"

namespace Qorv {
namespace PhysicsKit {

class Body;

struct ContactPoint
{
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    uint32_t shapeKeyA = kInvalidShapeKey;
    uint32_t shapeKeyB = kInvalidShapeKey;
    Vec3 position;         // on body B, world space
    Vec3 normalOnB;        // world space, from B towards A
    float distance = 0.0f; // negative when penetrating
    // Velocity of A relative to B at the point, along the normal: negative
    // while the bodies close on each other.
    float projectedVelocity = 0.0f;
};

class ContactListener
{
public:
    virtual bool OnContactAdded(const ContactPoint& point) = 0; // false rejects the point
    virtual void OnContactRemoved(const ContactPoint& point) {}

protected:
    ~ContactListener() = default;
};

} // namespace PhysicsKit
} // namespace Qorv
