/*
 * Loads a level's collision material names from a record into CollisionMaterialManager. Init hooks
 * the load and destroy callbacks into the asset system; a load checks the count, starts the
 * manager, registers the names in record order and then lets the manager finish with PostInit. The
 * result lives in the manager, not in the asset pointer, which stays null.
 */
#include "engine/collision/CollisionMaterialsHandler.h"

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialData.h"
#include "platform/Log.h"

namespace {

constexpr unsigned int kNameBufferSize = 256;

// Reads a name of length bytes into buffer, keeping what fits and dropping the rest.
bool ReadName(Qorv::SerialData& data, uint32_t length, char (&buffer)[kNameBufferSize])
{
    // One byte is held back for the terminator: a length of 255 is kept whole, while 300 keeps 255
    // and leaves 45 to skip.
    const uint32_t kept = length < kNameBufferSize ? length : kNameBufferSize - 1;
    if (kept > 0 && !data.ReadBytes(buffer, kept))
        return false;
    buffer[kept] = '\0';
    char skip[64];
    // The cut tail must still be consumed, or the next length word would be read from the middle
    // of this name.
    for (uint32_t left = length - kept; left > 0;)
    {
        const uint32_t chunk = left < sizeof(skip) ? left : sizeof(skip);
        if (!data.ReadBytes(skip, chunk))
            return false;
        left -= chunk;
    }
    return true;
}

bool ReadNames(Qorv::SerialData& data, uint32_t count, unsigned int end)
{
    char name[kNameBufferSize];
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        if (!data.ReadU32(length))
            return false;
        if (length > data.BytesLeftBefore(end))
        {
            Qorv::Log::Warning("Collision", "collision material %u: a name of %u bytes, %u bytes left", i, length,
                               data.BytesLeftBefore(end));
            return false;
        }
        if (!ReadName(data, length, name))
            return false;
        CollisionMaterialManager::Register(name);
    }
    return true;
}

} // namespace

void CollisionMaterialsHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool CollisionMaterialsHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    const unsigned int end = data.GetPosition() + size;
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return false;
    // Each name takes at least its length word.
    if (static_cast<unsigned long long>(count) * 4 > data.BytesLeftBefore(end))
    {
        Qorv::Log::Warning("Collision", "%u collision materials in a record of %u bytes", count, size);
        return false;
    }
    if (!CollisionMaterialManager::Init(count))
        return false;
    if (!ReadNames(data, count, end))
    {
        // ReadNames registers as it goes, so a failure part way has to take back the names already
        // in the manager.
        CollisionMaterialManager::Shutdown();
        return false;
    }
    CollisionMaterialManager::PostInit();
    return true;
}

void CollisionMaterialsHandler::DestroyAssetFn(void*)
{
    CollisionMaterialManager::Shutdown();
}
