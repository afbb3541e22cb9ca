/*
 * Holds the process-wide asset manager, a single object made by Init in memory from the engine
 * allocator and torn down by Shutdown. Each registered entry sits in two containers under the same
 * id: the tree serves the walks and the searches by address, the index the lookups by id.
 * RegisterAsset writes both or neither, and DestroyAll empties both, so the two agree between
 * calls. Init has to run before Instance is used.
 */
#include "engine/core/asset/AssetManager.h"

#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <cassert>
#include <cstring>
#include <new>

namespace Qorv {

AssetManager* AssetManager::spInstance = nullptr;

namespace {

Memory::Token* AssetToken()
{
    static Memory::Token token(Memory::kScope, "Asset Manager", Memory::kCategoryNone, 0);
    return &token;
}

} // namespace

AssetManager::AssetManager() : mTree(AssetToken()), mIndex(AssetToken())
{}

AssetManager::~AssetManager()
{
    DestroyAll();
}

void AssetManager::Init()
{
    // A second Init keeps the existing manager and its entries.
    if (spInstance)
        return;
    void* raw = Memory::Malloc(sizeof(AssetManager), AssetToken(), alignof(AssetManager));
    spInstance = raw ? new (raw) AssetManager() : nullptr;
}

void AssetManager::Shutdown()
{
    if (!spInstance)
        return;
    // The object was built by placement new, so its destructor has to be called by hand. It runs
    // DestroyAll, which needs the containers, and so comes before the memory is released.
    spInstance->~AssetManager();
    Memory::Free(spInstance);
    spInstance = nullptr;
}

AssetManager* AssetManager::Instance()
{
    assert(spInstance);
    return spInstance;
}

bool AssetManager::RegisterAsset(const uint64_t& id, void* asset, AssetHandler::HandlerDesc* handler)
{
    const SEntry entry{asset, handler};
    if (!mTree.Add(id, entry, false))
        return false;
    // If the index refuses the entry, the tree's copy is taken out again. Otherwise DestroyAll
    // would later destroy an asset whose registration was reported as failed.
    if (!mIndex.Add(id, entry, false))
    {
        mTree.Remove(id);
        return false;
    }
    return true;
}

bool AssetManager::FindObject(const uint64_t& id, void** asset, AssetHandler::HandlerDesc** handler) const
{
    SEntry entry;
    if (!mIndex.Find(id, entry))
        return false;
    if (asset)
        *asset = entry.mpAsset;
    if (handler)
        *handler = entry.mpHandler;
    return true;
}

namespace {

// Type names are 32-byte fields in data: 31 characters count. An asset
// registered without a handler was made in code and has no type to disagree.
bool SameType(const AssetHandler::HandlerDesc* handler, const char* typeName)
{
    // A handler without a type name matches no type, whereas a missing handler matches any.
    return !handler || (handler->mpTypeName && std::strncmp(handler->mpTypeName, typeName, 31) == 0);
}

} // namespace

bool AssetManager::FindTyped(const uint64_t& id, const char* typeName, void** asset,
                             AssetHandler::HandlerDesc** handler, const char* objectName,
                             const char* propertyName) const
{
    objectName = objectName ? objectName : "";
    propertyName = propertyName ? propertyName : "";
    SEntry entry;
    if (!mIndex.Find(id, entry))
    {
        Log::Warning("AssetManager", "\"%s\" property \"%s\": asset 0x%016llx is not loaded", objectName, propertyName,
                     static_cast<unsigned long long>(id));
        return false;
    }
    // SameType accepts an entry without a handler, so inside this branch the handler is not null
    // and can be read for the message.
    if (typeName && !SameType(entry.mpHandler, typeName))
    {
        const char* actual = entry.mpHandler->mpTypeName ? entry.mpHandler->mpTypeName : "?";
        Log::Warning("AssetManager", "\"%s\" property \"%s\": asset 0x%016llx is %.31s, not %s; ignored", objectName,
                     propertyName, static_cast<unsigned long long>(id), actual, typeName);
        return false;
    }
    if (asset)
        *asset = entry.mpAsset;
    if (handler)
        *handler = entry.mpHandler;
    return true;
}

bool AssetManager::IsOfType(const void* asset, const char* typeName) const
{
    // The containers are keyed by id, so a search by address is a linear walk. If an asset is
    // registered under several ids, the lowest id decides.
    for (BinTreeIterator<uint64_t, SEntry> it(mTree); !it.IsDone(); it.Advance())
        if (it.GetValue().mpAsset == asset)
            return SameType(it.GetValue().mpHandler, typeName);
    return true;
}

bool AssetManager::FindID(const void* asset, uint64_t* id) const
{
    for (BinTreeIterator<uint64_t, SEntry> it(mTree); !it.IsDone(); it.Advance())
    {
        if (it.GetValue().mpAsset == asset)
        {
            if (id)
                *id = it.GetKey();
            return true;
        }
    }
    return false;
}

void AssetManager::DestroyAll()
{
    for (BinTreeIterator<uint64_t, SEntry> it(mTree); !it.IsDone(); it.Advance())
    {
        const SEntry& entry = it.GetValue();
        // An entry without a handler or destroy function is forgotten but not freed here.
        if (entry.mpHandler && entry.mpHandler->mpDestroy)
            entry.mpHandler->mpDestroy(entry.mpAsset);
    }
    mTree.RemoveAll();
    // The index holds copies of the same pointers, which are stale once the walk has destroyed the
    // assets.
    mIndex.RemoveAll();
}

unsigned int AssetManager::GetCount() const
{
    return mIndex.GetCount();
}

} // namespace Qorv
