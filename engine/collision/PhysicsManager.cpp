/*
 * Owns the single physics world, its collision filter and its error sink, and forwards bodies,
 * phantoms and listeners to that world. Init makes the filter and the sink, CreateWorldWithBounds
 * then builds a world that uses them, and Poll advances it. Flush drops only the world, while
 * Shutdown releases all three. Gravity, step length and the hook are static settings that outlast
 * a world and shape the next one.
 */
#include "engine/collision/PhysicsManager.h"

#include <new>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/hkQorvError.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/BorderListener.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/Phantom.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"

Qorv::PhysicsKit::World* PhysicsManager::gpWorld = nullptr;
Qorv::PhysicsKit::GroupFilter* PhysicsManager::gpFilter = nullptr;
float PhysicsManager::sfWorldGrav = -9.8f;
// Zero means that Poll takes one step of the whole dt.
float PhysicsManager::sfPollTimeGranularity = 0.0f;
// Read when a world is created; changing it later does not affect the current world.
bool PhysicsManager::sbMakeKeyframedObjectsCollide = false;
hkQorvError* PhysicsManager::spError = nullptr;
PhysicsManager::WorldParametersHook PhysicsManager::spWorldParametersHook = nullptr;

namespace {

Qorv::Memory::Token sPhysicsToken(Qorv::Memory::kScope, "Physics", 101, 0);

// Bodies leaving the world's bounds go to their owner, which decides whether they leave the world.
struct SBorder final : Qorv::PhysicsKit::BorderListener
{
    // Returns false for a body that has no game body or no owner.
    bool OnBodyOutsideWorld(Qorv::PhysicsKit::Body* body) override
    {
        CGameRigidBody* game = CGameRigidBody::FromKitBody(body);
        CRigidBodyOwner* owner = game ? game->GetOwner() : nullptr;
        return owner && owner->OnOutsideCollisionWorld(game);
    }
};

// Holds no state, so the same listener serves each world in turn.
SBorder sBorder;

} // namespace

// The filter and the sink are made anew by each full load (Shutdown released the last ones).
void PhysicsManager::Init(float pollGranularity)
{
    delete spError;
    spError = new hkQorvError();
    if (!gpFilter)
    {
        // Raw memory with placement new, so Shutdown must pair it with an explicit destructor call
        // and Free. If the allocation fails, gpFilter stays null and worlds are created without
        // this filter.
        void* memory = Qorv::Memory::Malloc(sizeof(Qorv::PhysicsKit::GroupFilter), &sPhysicsToken, 16);
        if (memory)
            gpFilter = new (memory) Qorv::PhysicsKit::GroupFilter();
        else
            Qorv::Log::Error("PhysicsManager", "no memory for the collision filter");
    }
    SetPollTimeGranularity(pollGranularity);
}

bool PhysicsManager::CreateWorldWithBounds(const Qorv::Vector3& min, const Qorv::Vector3& max)
{
    // The old world goes first, so a failed creation leaves no world at all.
    Flush();
    Qorv::PhysicsKit::WorldDesc desc;
    desc.gravity = Qorv::PhysicsKit::Vec3{0.0f, sfWorldGrav, 0.0f};
    desc.simulation = Qorv::PhysicsKit::SimulationType::Discrete;
    // The hook can override gravity and simulation type but not the bounds, which are written
    // after it.
    if (spWorldParametersHook)
        spWorldParametersHook(&desc);
    desc.boundsMin = ToKit(min);
    desc.boundsMax = ToKit(max);
    gpWorld = Qorv::PhysicsKit::World::Create(desc);
    if (!gpWorld)
        return false;
    if (spError)
        spError->enableAll();
    gpWorld->SetBorderListener(&sBorder);
    if (gpFilter)
        gpWorld->SetCollisionFilter(gpFilter);
    if (sbMakeKeyframedObjectsCollide)
        MakeKeyframedObjectsCollide();
    return true;
}

void PhysicsManager::Flush()
{
    if (!gpWorld)
        return;
    // Code elsewhere in this class tests gpWorld before use, so it must be nulled once the world
    // is destroyed; a second Flush then does nothing.
    gpWorld->Destroy();
    gpWorld = nullptr;
}

void PhysicsManager::Shutdown()
{
    // The world goes before the filter because it was given a pointer to it.
    Flush();
    if (gpFilter)
    {
        gpFilter->~GroupFilter();
        Qorv::Memory::Free(gpFilter);
        gpFilter = nullptr;
    }
    delete spError;
    spError = nullptr;
}

void PhysicsManager::Poll(float dt)
{
    // Written as a negated comparison so that a NaN dt is rejected along with zero and negative
    // ones.
    if (!gpWorld || !(dt > 0.0f))
        return;
    const float g = sfPollTimeGranularity;
    if (g == 0.0f)
    {
        gpWorld->Step(dt);
        return;
    }
    // Rounds to the nearest whole number of steps and carries no remainder to the next call. With
    // g = 0.02, dt = 0.033 gives 2.15, so 2 steps, and dt = 0.009 gives 0.95, so none.
    const int steps = static_cast<int>(dt / g + 0.5f);
    for (int i = 0; i < steps; ++i)
        gpWorld->Step(g);
}

void PhysicsManager::SetPollTimeGranularity(float seconds)
{
    sfPollTimeGranularity = seconds;
}

void PhysicsManager::SetGravity(float g)
{
    // Kept even without a world, so that the next one created starts with it.
    sfWorldGrav = g;
    if (gpWorld)
        gpWorld->SetGravity(Qorv::PhysicsKit::Vec3{0.0f, g, 0.0f});
}

bool PhysicsManager::GetWorldAabb(Qorv::Vector3& centre, Qorv::Vector3& halfExtents)
{
    if (!gpWorld)
        return false;
    Qorv::PhysicsKit::Vec3 min, max;
    gpWorld->GetBounds(min, max);
    // Bounds (-100, -10, -100) to (100, 50, 100) give half extents (100, 30, 100) and centre (0,
    // 20, 0). Without a world neither output is written.
    halfExtents = (FromKit(max) - FromKit(min)) * 0.5f;
    centre = FromKit(min) + halfExtents;
    return true;
}

void PhysicsManager::AddContactListener(Qorv::PhysicsKit::ContactListener* listener)
{
    // Registers with the current world only, and does nothing when there is none, so call it after
    // CreateWorldWithBounds.
    if (gpWorld && listener)
        gpWorld->AddContactListener(listener);
}

void PhysicsManager::RemoveContactListener(Qorv::PhysicsKit::ContactListener* listener)
{
    if (gpWorld && listener)
        gpWorld->RemoveContactListener(listener);
}

bool PhysicsManager::AddEntity(CGameRigidBody* body)
{
    if (!body)
        return false;
    if (!gpWorld)
    {
        Qorv::Log::Warning("PhysicsManager", "a body was added while no physics world exists");
        return false;
    }
    return gpWorld->AddBody(body->GetKitBody());
}

void PhysicsManager::RemoveEntity(CGameRigidBody* body)
{
    if (body && gpWorld)
        gpWorld->RemoveBody(body->GetKitBody());
}

Qorv::PhysicsKit::Phantom* PhysicsManager::AddPhantom(Qorv::PhysicsKit::Phantom* phantom)
{
    // A phantom that is already in a world is refused; null tells the caller that nothing was
    // added.
    if (!phantom || !gpWorld || phantom->GetWorld())
        return nullptr;
    gpWorld->AddPhantom(phantom);
    return phantom;
}

void PhysicsManager::RemovePhantom(Qorv::PhysicsKit::Phantom* phantom)
{
    // Asks the phantom for its world instead of using gpWorld, so one that is in no world is
    // ignored.
    if (phantom && phantom->GetWorld())
        phantom->GetWorld()->RemovePhantom(phantom);
}

Qorv::PhysicsKit::Shape* PhysicsManager::SphereRigidBodyBasics(Qorv::PhysicsKit::BodyDesc* info, float mass,
                                                               float radius)
{
    if (!info)
        return nullptr;
    Qorv::PhysicsKit::Shape* shape = CollisionShapes::CreateSphere(radius);
    // Solid sphere, 2/5 m r squared: mass 10 and radius 0.5 give 1 about each axis.
    const float inertia = 0.4f * mass * radius * radius;
    info->shape = shape;
    info->mass = mass;
    info->motion = Qorv::PhysicsKit::MotionKind::Dynamic;
    info->inertiaDiagonal = Qorv::PhysicsKit::Vec3{inertia, inertia, inertia};
    return shape;
}

Qorv::PhysicsKit::Shape* PhysicsManager::BoxRigidBodyBasics(Qorv::PhysicsKit::BodyDesc* info, float mass, float sizeX,
                                                            float sizeY, float sizeZ)
{
    if (!info)
        return nullptr;
    // The sizes are full edge lengths, while the shape and the inertia take halves: 2, 4, 6 become
    // 1, 2, 3.
    const Qorv::Vector3 half(0.5f * sizeX, 0.5f * sizeY, 0.5f * sizeZ);
    Qorv::PhysicsKit::Shape* shape = CollisionShapes::CreateBox(half);
    info->shape = shape;
    info->mass = mass;
    info->motion = Qorv::PhysicsKit::MotionKind::Dynamic;
    info->inertiaDiagonal = ToKit(CollisionShapes::BoxInertia(half, mass));
    return shape;
}

void PhysicsManager::MakeKeyframedObjectsCollide()
{
    // Acts on the current world alone and leaves sbMakeKeyframedObjectsCollide as it is, so a
    // later world follows that flag and not this call.
    if (gpWorld)
        gpWorld->SetKeyframedBodiesCollide(true);
}
