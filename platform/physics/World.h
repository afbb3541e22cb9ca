#pragma once
// One simulation world of the physics kit: bodies, a pair filter, a step with
// an arbitrary time, ray casts, and the listeners of its events. Every call is
// made on one thread; listeners run inside Step (and inside AddBody/RemoveBody
// for trigger ends) and may add, remove or destroy bodies.
//
// Pairs: two fixed bodies never meet; pairs of keyframed and fixed bodies meet
// only when SetKeyframedBodiesCollide(true); every pair also passes the
// world's GroupFilter (when one is set). Trigger volumes obey the same rules.
#include <cstdint>

#include "platform/physics/KitTypes.h"

namespace Qorv {
namespace PhysicsKit {

class Body;
class BorderListener;
class Phantom;
class ContactListener;
class GroupFilter;

enum class SimulationType : uint8_t
{
    Discrete = 1,
    Continuous = 2, // high-quality dynamic bodies sweep their moves against the others
};

struct WorldDesc
{
    Vec3 gravity{0.0f, -9.8f, 0.0f};
    SimulationType simulation = SimulationType::Discrete;
    Vec3 boundsMin{-10000.0f, -10000.0f, -10000.0f};
    Vec3 boundsMax{10000.0f, 10000.0f, 10000.0f};
};

struct RayHit
{
    Vec3 point;  // from + (to - from) * fraction
    Vec3 normal; // world space
    float fraction = 1.0f;
    Body* body = nullptr;
    uint32_t shapeKey = kInvalidShapeKey;
};

// Hears every hit of one cast, in no set order; the fraction it returns is the
// farthest it still wants to hear of (hits beyond it are skipped).
class RayHitCollector
{
public:
    virtual float AddRayHit(const RayHit& hit) = 0;

protected:
    ~RayHitCollector() = default;
};

class World
{
public:
    static World* Create(const WorldDesc& desc);
    // Removes every body (without destroying it) and frees the world.
    void Destroy();

    // The filter is not owned and must outlive the world (or be replaced first).
    void SetCollisionFilter(const GroupFilter* filter);
    void SetKeyframedBodiesCollide(bool collide);
    void SetGravity(const Vec3& gravity);
    Vec3 GetGravity() const;
    void GetBounds(Vec3& min, Vec3& max) const;

    // False when the body is already in a world. Inside a step's contact
    // listeners both calls are queued until the library step ends (Body.h).
    bool AddBody(Body* body);
    // Nothing for a body of another world or none.
    void RemoveBody(Body* body);
    int GetBodyCount() const;

    // False when the phantom is null or already in a world.
    bool AddPhantom(Phantom* phantom);
    // Nothing for a phantom of another world or none.
    void RemovePhantom(Phantom* phantom);
    int GetPhantomCount() const;
    SimulationType GetSimulationType() const;

    // One step of dt seconds (nothing for dt <= 0).
    void Step(float dt);

    // Closest hit of the segment among solid bodies whose words pass the filter with filterInfo.
    bool CastRay(const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHit& hit) const;
    // Every hit of the same bodies to the collector; true when it heard any.
    bool CastRay(const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHitCollector& collector) const;

    void AddContactListener(ContactListener* listener);
    void RemoveContactListener(ContactListener* listener);
    void SetBorderListener(BorderListener* listener);

protected:
    World() = default;
    ~World() = default;
};

// Tests only: world rays through the library's own ray walk (the reference
// the walk that answers boxes directly reproduces).
void SetWorldRaysThroughLibrary(bool throughLibrary);

} // namespace PhysicsKit
} // namespace Qorv
