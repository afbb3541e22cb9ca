#pragma once
// Asset handler of type "COLLISIONMATERIALS": the collision materials of a level. Until the subsystem reads the
// format, the payload is kept as an opaque image.

namespace Qorv {
class SerialData;
}

class CollisionMaterialsHandler
{
public:
    static void Init(); // registers the handler

    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
