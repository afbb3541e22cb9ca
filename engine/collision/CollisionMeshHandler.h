#pragma once
// Asset handler of type "COLLISIONMESH". Records of the type are not read yet.

class CollisionMeshHandler {
public:
    static void Init(); // registers the handler
};
