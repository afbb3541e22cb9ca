#pragma once
// Projected shadows of meshes.

class CDynamicShadow {
public:
    static void PrePhysicsUpdate(float dt);
};
