#pragma once
// Collectible objects. The physics layers are set by the game before each load.

class CBasePickup {
public:
    static unsigned int suPlayerDetectPhysicsLayer;
    static unsigned int suDynamicPhysicsLayer;
};
