#pragma once
// Asset handler of type "COLLISIONMATERIALS". Records of the type are not read yet.

class CollisionMaterialsHandler {
public:
    static void Init(); // registers the handler
};
