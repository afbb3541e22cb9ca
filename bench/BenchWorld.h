#pragma once
// The physics benchmarks' ground: 60,000 triangles in three objects on the
// world layers, as the collision worlds build them.
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "platform/physics/Shape.h"

#include <cstdint>
#include <memory>
#include <vector>

class CRigidBodyOwner;

namespace QorvBench {

// The physics system as the game starts it, in a world of 400 x 200 x 400
// units about the origin: the game's world parameters, colliding keyframed
// bodies and a gravity of -9.8; with the game's layer table, or with no
// collision filter at all.
void StartGamePhysics(bool layerTable = true);

// Three strips of ground side by side along x, 40 x 120 units of 100 x 100
// cells each (20,000 triangles), one object per strip; null when it cannot be
// built. The triangles' material records come from materials (stride bytes each).
std::unique_ptr<Qorv::CollisionObjectList> MakeWorldMesh(const void* materials, unsigned int stride);

// One fixed body per object of mesh, on layers 1, 2 and 3, added to the world;
// base gives everything but the shape, motion and filter.
void AddWorldBodies(const Qorv::CollisionObjectList& mesh, CRigidBodyOwner* owner, RigidBodyDesc base,
                    std::vector<CGameRigidBody*>& bodies);

// A patch of quadsX x quadsZ square cells `cell` units wide, two triangles
// each, its lowest corner at (x0, z0) and each vertex at height(x, z): a
// triangle mesh shape holding one reference, null when it cannot be built
// (more than 65,536 vertices overflow the 16-bit indices).
Qorv::PhysicsKit::Shape* CreateGridMesh(int quadsX, int quadsZ, float cell, float x0, float z0,
                                        float (*height)(float x, float z));

// The same, a square patch `size` units across about the origin.
Qorv::PhysicsKit::Shape* CreateGridMesh(int quads, float size, float (*height)(float x, float z));

} // namespace QorvBench
