/*
 * Holds the objects of one collision record and carries reading, writing and shape building to
 * each of them. Read checks the header and count, then for each object reads a type code, makes
 * the matching object and lets it read itself. A single object sits in mpSingle and several in the
 * mppObjects array, with GetObject hiding the difference. CreateHavokShapes is meant to follow a
 * successful Read.
 */
#include "engine/collision/CollisionObjectList.h"

#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectFormat.h"
#include "engine/core/io/SerialData.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// The least bytes an object can take: type code, flags and part count.
constexpr unsigned int kMinObjectSize = 12;

} // namespace

CollisionObjectList::~CollisionObjectList()
{
    _destroy();
}

void CollisionObjectList::_destroy()
{
    delete mpSingle;
    mpSingle = nullptr;
    if (mppObjects)
    {
        // Slots that a failed read did not reach are null, and deleting null does nothing, so a
        // partly filled array is cleared the same way.
        for (uint32_t i = 0; i < muCount; ++i)
            delete mppObjects[i];
        Memory::Free(mppObjects);
        mppObjects = nullptr;
    }
    muCount = 0;
}

CollisionObject* CollisionObjectList::GetObject(uint32_t i) const
{
    if (i >= muCount)
        return nullptr;
    return muCount == 1 ? mpSingle : mppObjects[i];
}

bool CollisionObjectList::Read(SerialData& data, unsigned int size)
{
    _destroy();
    const unsigned int start = data.GetPosition();
    const unsigned int end = start + size;
    uint32_t header[4] = {};
    if (data._read(header, 4, 4, nullptr) != 4 || header[0] != CollisionFormat::kHeaderMagic ||
        header[1] != CollisionFormat::kHeaderTag || header[2] != CollisionFormat::kHeaderZero ||
        header[3] != CollisionFormat::kHeaderOne)
    {
        Log::Warning("Collision", "collision record of %u bytes without its header", size);
        return false;
    }
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return false;
    const unsigned int position = data.GetPosition();
    // The header and count may already reach past end when size is small, and a plain subtraction
    // would then wrap to a huge value.
    const unsigned int left = position < end ? end - position : 0;
    // Ten objects need at least 120 bytes; the 64-bit product keeps a huge count from wrapping
    // below the limit.
    if (static_cast<unsigned long long>(count) * kMinObjectSize > left)
    {
        Log::Warning("Collision", "collision record of %u objects: %u bytes left", count, left);
        return false;
    }
    if (count == 1)
    {
        // Set before the read, so an unknown type leaves a count of 1 with mpSingle null; users of
        // GetObject have to test for that.
        muCount = 1;
        return _readObject(data, end, mpSingle);
    }
    if (count > 0)
    {
        mppObjects =
            static_cast<CollisionObject**>(Memory::Malloc(sizeof(CollisionObject*) * static_cast<unsigned long>(count),
                                                          &Memory::DefaultToken, alignof(CollisionObject*)));
        if (!mppObjects)
            return false;
        // The slots are nulled before muCount covers them, so that _destroy does not delete an
        // uninitialised pointer when a read stops early.
        for (uint32_t i = 0; i < count; ++i)
            mppObjects[i] = nullptr;
        muCount = count;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (!_readObject(data, end, mppObjects[i]))
            return false;
    return true;
}

bool CollisionObjectList::_readObject(SerialData& data, unsigned int end, CollisionObject*& slot)
{
    uint32_t type = 0;
    if (!data.ReadU32(type))
        return false;
    // Objects carry no length: past an unknown one the record cannot be read.
    slot = CollisionObject::MakeObject(type);
    if (!slot)
    {
        Log::Warning("Collision", "collision object of unknown type %u", type);
        return false;
    }
    // The slot already owns the object, so one that fails here is freed with the list.
    return slot->Read(data, end);
}

bool CollisionObjectList::Write(SerialData& data) const
{
    if (data._write(&muCount, 4, 1, nullptr) != 1)
        return false;
    for (uint32_t i = 0; i < muCount; ++i)
    {
        const CollisionObject* object = GetObject(i);
        const uint32_t type = object ? static_cast<uint32_t>(object->GetType()) : 0u;
        if (!object || data._write(&type, 4, 1, nullptr) != 1 || !object->Write(data))
            return false;
    }
    return true;
}

bool CollisionObjectList::CreateHavokShapes()
{
    for (uint32_t i = 0; i < muCount; ++i)
    {
        CollisionObject* object = GetObject(i);
        // Stops at the first refusal; shapes already made stay with their objects until the list
        // is destroyed.
        if (!object || !object->CreateHavokShape())
            return false;
    }
    return true;
}

} // namespace Qorv
