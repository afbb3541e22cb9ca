#pragma once
// A level's static collision: each placed world names a "COLLISIONMESH" asset
// and turns every collision object of it into a fixed body. After the level's
// objects are linked, InitCollisionWorlds sizes and creates the physics world
// around all of them and builds their bodies; AddAllCollisionWorlds puts the
// bodies in the world once the game mode is initialised. A level without a
// world gets no physics world.
//
// Live worlds are kept in a table of kMaxWorlds in creation order; a world
// placed beyond it fails its link.
#include <cstdint>

#include "engine/collision/CRigidBodyOwner.h"
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class CollisionObjectList;
class PropertyList;
} // namespace Qorv

class CGameRigidBody;

class CCollisionWorld : public CGameObject, public CRigidBodyOwner
{
public:
    static constexpr uint32_t kMaxWorlds = 32;
    // How far the physics world reaches beyond the static collision on every side.
    static constexpr float kBoundsTolerance = 100.0f;

    CCollisionWorld();
    QORV_PLACEABLE_CLASS(CCollisionWorld)
    ~CCollisionWorld() override;

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }

    // Creates the physics world around every live world's mesh and builds
    // their bodies, in table order. 0 when done (also without worlds, when no
    // physics world is made), -1 when the world or a world's bodies could not be made.
    static int InitCollisionWorlds();
    // Puts every live world's bodies in the physics world.
    static void AddAllCollisionWorlds();

    const Qorv::CollisionObjectList* GetMesh() const { return mpMesh; }
    uint32_t GetBodyCount() const { return muBodyCount; }
    // Null when i is out of range or its body could not be made.
    CGameRigidBody* GetBody(uint32_t i) const { return i < muBodyCount ? mpBodies[i] : nullptr; }

    static uint32_t GetNumWorlds() { return suNumWorlds; }
    static CCollisionWorld* GetWorld(uint32_t i) { return i < suNumWorlds ? sapWorld[i] : nullptr; }

    // Layers of the bodies: entry i for object i of a three-object mesh, the
    // third for every object of any other mesh. The game's physics set-up fills it.
    static uint32_t sauCollisionLayer[3];

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CCollisionWorld)

    Qorv::CollisionObjectList* mpMesh = nullptr; // "World Mop"

protected:
    uint32_t _onLink() override; // fails without a mesh or a place in the table

private:
    bool _initFromHavokMesh();
    void _physicsWorldAdd();
    void _releaseBodies();

    CGameRigidBody** mpBodies = nullptr;
    uint32_t muBodyCount = 0;
    bool mbListed = false;

    static CCollisionWorld* sapWorld[kMaxWorlds];
    static uint32_t suNumWorlds;
};
