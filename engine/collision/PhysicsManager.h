#pragma once
// The physics world of the running level and the shared pair filter.
//
// Init starts the service at each full level load (before the stream is read)
// and makes the filter and the message sink; CreateWorldWithBounds makes the
// world around the level's static collision; Poll steps it once per simulation
// tick (callers then run TriggerPhantomShape::ProcessDeferredLeaves); Flush
// drops the world at every level flush and Shutdown everything at a full
// flush. Bodies that leave the world's bounds are handed to their owner's
// OnOutsideCollisionWorld. Main thread only.
#include <cstdint>

namespace Qorv {
struct Vector3;
namespace PhysicsKit {
struct BodyDesc;
class ContactListener;
class GroupFilter;
class Phantom;
class Shape;
class World;
struct WorldDesc;
} // namespace PhysicsKit
} // namespace Qorv

class CGameRigidBody;
class hkQorvError;

// What a world is built from; the game's hook may change it before creation.
using PhysicsWorldInfo = Qorv::PhysicsKit::WorldDesc;

class PhysicsManager
{
public:
    using WorldParametersHook = void (*)(PhysicsWorldInfo* info);

    static void Init(float pollGranularity);
    // The game's say in every new world (GameSpecific::GetWorldPhysicsParameters); null for none.
    static void SetWorldParametersHook(WorldParametersHook hook) { spWorldParametersHook = hook; }
    // Replaces any world; bounds are the broad-phase extent (min and max corners).
    static bool CreateWorldWithBounds(const Qorv::Vector3& min, const Qorv::Vector3& max);
    static void Flush();
    static void Shutdown();
    // Steps by dt (granularity 0), or round(dt / granularity) steps of the granularity.
    static void Poll(float dt);
    static void SetPollTimeGranularity(float seconds);
    static float GetPollTimeGranularity() { return sfPollTimeGranularity; }
    static void SetGravity(float g);
    static float GetGravity() { return sfWorldGrav; }
    // Centre and half-extents of the world's bounds; false without a world.
    static bool GetWorldAabb(Qorv::Vector3& centre, Qorv::Vector3& halfExtents);

    // False (and nothing done) without a world or for a body already in one.
    static bool AddEntity(CGameRigidBody* body);
    static void RemoveEntity(CGameRigidBody* body);
    // Null (and nothing done) for a null phantom, without a world, or for a phantom already in one.
    static Qorv::PhysicsKit::Phantom* AddPhantom(Qorv::PhysicsKit::Phantom* phantom);
    // Nothing for a null phantom or one in no world.
    static void RemovePhantom(Qorv::PhysicsKit::Phantom* phantom);

    // Contact listeners of the current world (nothing without one); a listener
    // added to a world that is dropped since needs no removal.
    static void AddContactListener(Qorv::PhysicsKit::ContactListener* listener);
    static void RemoveContactListener(Qorv::PhysicsKit::ContactListener* listener);

    // A dynamic sphere of the radius with the solid sphere's inertia (0.4 m r^2):
    // fills the description's shape (the description holds the caller's one
    // reference), mass, motion and inertia and returns the shape; null for a null description.
    static Qorv::PhysicsKit::Shape* SphereRigidBodyBasics(Qorv::PhysicsKit::BodyDesc* info, float mass, float radius);
    // As above for a box of full sizes x, y, z with the solid box's inertia.
    static Qorv::PhysicsKit::Shape* BoxRigidBodyBasics(Qorv::PhysicsKit::BodyDesc* info, float mass, float sizeX,
                                                       float sizeY, float sizeZ);

    static void SetKeyframedObjectsCollide(bool collide) { sbMakeKeyframedObjectsCollide = collide; }
    static void MakeKeyframedObjectsCollide();
    static uint32_t GetCollisionLayerFromFilterInfo(uint32_t filterInfo) { return filterInfo & 31u; }
    static hkQorvError* GetErrorSink() { return spError; }

    static Qorv::PhysicsKit::World* gpWorld;
    static Qorv::PhysicsKit::GroupFilter* gpFilter;
    static float sfWorldGrav;
    static float sfPollTimeGranularity;
    static bool sbMakeKeyframedObjectsCollide;

private:
    static hkQorvError* spError;
    static WorldParametersHook spWorldParametersHook;
};
