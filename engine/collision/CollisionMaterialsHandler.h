#pragma once
// Asset handler of type "COLLISIONMATERIALS": registers the level's collision
// material names with CollisionMaterialManager (at most one record a level).
// The asset has no data of its own; destroying it shuts the manager down.

namespace Qorv {
class SerialData;
}

class CollisionMaterialsHandler
{
public:
    static constexpr const char* kTypeName = "COLLISIONMATERIALS";

    static void Init(); // registers the handler

    // False, with nothing registered, when the record is damaged: a count or a
    // name runs past the payload, or the level already has its materials.
    // Names of 256 bytes or more are accepted and cut like any long name.
    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
