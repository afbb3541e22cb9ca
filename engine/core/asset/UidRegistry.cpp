/*
 * Holds a single heap-allocated hash map from id to object, and its pointer doubles as the flag
 * for whether the registry exists. Register does nothing while the pointer is null, and lookups
 * then report no object. The linker hooks are kept apart from the map, so they survive Shutdown
 * and serve the next Init.
 */
#include "engine/core/asset/UidRegistry.h"

#include <cinttypes>
#include <new>

#include "engine/core/containers/HashIndex.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// Nothing walks the ids in order: a hash index spares the per-object entry
// allocation and the tree descent of every load-time lookup.
using UidTree = HashIndex<uint64_t, void*>;

UidTree* spTree = nullptr;
UidRegistry::LinkerInitFn spLinkerInit = nullptr;
UidRegistry::LinkerShutdownFn spLinkerShutdown = nullptr;

} // namespace

bool UidRegistry::Init(Memory::Token* token)
{
    // Dropping the old map before allocating means that a failed Init leaves no registry at all,
    // not the previous one.
    Shutdown();
    void* block = Memory::Malloc(sizeof(UidTree), token, alignof(UidTree));
    if (!block)
        return false;
    spTree = new (block) UidTree(token);
    // Runs after the map exists, so the linker may resolve at once. Hooks set later than this wait
    // for the next Init.
    if (spLinkerInit)
        spLinkerInit(&UidRegistry::Lookup);
    return true;
}

void UidRegistry::Shutdown()
{
    if (!spTree)
        return;
    // The map is still whole here, so lookups made by the hook still work.
    if (spLinkerShutdown)
        spLinkerShutdown();
    spTree->~UidTree();
    Memory::Free(spTree);
    spTree = nullptr;
}

bool UidRegistry::IsInitialised()
{
    return spTree != nullptr;
}

void UidRegistry::Register(const uint64_t& id, void* object)
{
    if (!spTree)
        return;
    if (!spTree->Add(id, object, true))
        Log::Warning("UidRegistry", "no room to register id %016" PRIx64, id);
}

void* UidRegistry::Lookup(const uint64_t& id)
{
    void* object = nullptr;
    if (spTree)
        spTree->Find(id, object);
    return object;
}

bool UidRegistry::IsRegistered(const uint64_t& id)
{
    void* object = nullptr;
    // Tests for the entry itself, which tells an id registered with null from an unknown one;
    // Lookup returns null for both.
    return spTree && spTree->Find(id, object);
}

void UidRegistry::SetLinkerHooks(LinkerInitFn init, LinkerShutdownFn shutdown)
{
    spLinkerInit = init;
    spLinkerShutdown = shutdown;
}

} // namespace Qorv
