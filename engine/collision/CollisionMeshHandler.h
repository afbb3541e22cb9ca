#pragma once
// Asset handler of type "COLLISIONMESH": a Qorv::CollisionObjectList with the
// kit shapes of its objects. A record that is damaged (wrong header, unknown
// object type, counts past the payload, an index or material out of range)
// fails and adds no collision.

namespace Qorv {
class SerialData;
}

class CollisionMeshHandler
{
public:
    static constexpr const char* kTypeName = "COLLISIONMESH";

    static void Init(); // registers the handler

    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
