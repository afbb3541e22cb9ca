#pragma once
// The collision objects of one "COLLISIONMESH" record (CollisionObjectFormat.h).
// A list of one object keeps it directly, longer lists an array of pointers.
// The list owns its objects; it lives in the asset manager until the level's
// assets are destroyed.
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class CollisionObject;
class SerialData;

class CollisionObjectList
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    CollisionObjectList() = default;
    ~CollisionObjectList(); // destroys every object
    CollisionObjectList(const CollisionObjectList&) = delete;
    CollisionObjectList& operator=(const CollisionObjectList&) = delete;

    // Reads a record of size bytes. False, with a log line, on a wrong header,
    // an unknown type code or damaged data; the objects read so far stay.
    bool Read(SerialData& data, unsigned int size);
    // Writes the object count and the objects (the header is the writer's).
    bool Write(SerialData& data) const;
    // Makes every object's kit shape; false when any is refused.
    bool CreateHavokShapes();

    uint32_t GetCount() const { return muCount; }
    // Null when i is out of range or the object was never read.
    CollisionObject* GetObject(uint32_t i) const;

private:
    void _destroy();
    bool _readObject(SerialData& data, unsigned int end, CollisionObject*& slot);

    uint32_t muCount = 0;
    CollisionObject* mpSingle = nullptr;    // count 1
    CollisionObject** mppObjects = nullptr; // any other count
};

} // namespace Qorv
