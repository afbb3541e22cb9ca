#pragma once
// The physics world of the running level and the shared pair filter.
//
// Init starts the service at each full level load (before the stream is read)
// and makes the filter; CreateWorldWithBounds makes the world around the
// level's static collision; Poll steps it once per simulation tick (callers
// then run TriggerPhantomShape::ProcessDeferredLeaves); Flush drops the world
// at every level flush and Shutdown the filter at a full flush. Bodies that
// leave the world's bounds are handed to their owner's OnOutsideCollisionWorld.
// Main thread only.
#include <cstdint>

namespace Qorv {
struct Vector3;
namespace PhysicsKit {
class GroupFilter;
class World;
} // namespace PhysicsKit
} // namespace Qorv

class CGameRigidBody;

class PhysicsManager
{
public:
    static void Init(float pollGranularity);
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

    static void SetKeyframedObjectsCollide(bool collide) { sbMakeKeyframedObjectsCollide = collide; }
    static void MakeKeyframedObjectsCollide();
    static uint32_t GetCollisionLayerFromFilterInfo(uint32_t filterInfo) { return filterInfo & 31u; }

    static Qorv::PhysicsKit::World* gpWorld;
    static Qorv::PhysicsKit::GroupFilter* gpFilter;
    static float sfWorldGrav;
    static float sfPollTimeGranularity;
    static bool sbMakeKeyframedObjectsCollide;
};
