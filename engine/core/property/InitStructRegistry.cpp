/*
 * Saves byte copies of structures in a binary tree and writes them back to the same addresses on
 * request. Register fills the tree, RestoreStruct reads it, and Shutdown empties it; without a
 * tree the first two return false. The tree stores raw pointers, so the blocks are freed here. No
 * call takes a lock.
 */
#include "engine/core/property/InitStructRegistry.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/containers/BinTree.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

namespace {

// Host pointers do not fit two to a 64-bit key, so the key is the pair itself.
struct SKey
{
    uintptr_t muOwner;
    uintptr_t muStructure;
};

struct SKeyCompare
{
    static int Compare(const SKey& a, const SKey& b)
    {
        // Compared rather than subtracted, since the difference of two addresses may not fit an
        // int.
        if (a.muOwner != b.muOwner)
            return a.muOwner < b.muOwner ? -1 : 1;
        if (a.muStructure != b.muStructure)
            return a.muStructure < b.muStructure ? -1 : 1;
        return 0;
    }
};

struct SBlock
{
    void* mpData;
    unsigned int muSize;
};

using StructTree = BinTree<SKey, SBlock, SKeyCompare>;

Memory::Token sInitStructToken(Memory::kTemporary, "InitStruct", Memory::kCategoryNone, Memory::kTokenFlagCPU);
StructTree* spTree = nullptr;

SKey _key(void* owner, void* structure)
{
    return SKey{reinterpret_cast<uintptr_t>(owner), reinterpret_cast<uintptr_t>(structure)};
}

} // namespace

bool InitStructRegistry::Init()
{
    Shutdown();
    void* block = Memory::Malloc(sizeof(StructTree), &sInitStructToken, alignof(StructTree));
    if (!block)
        return false;
    spTree = new (block) StructTree(&sInitStructToken);
    return true;
}

void InitStructRegistry::Shutdown()
{
    if (!spTree)
        return;
    // Blocks go before the tree, whose entries hold the only pointers to them.
    for (BinTreeIterator<SKey, SBlock, SKeyCompare> it(*spTree); !it.IsDone(); it.Advance())
        Memory::Free(it.GetValue().mpData);
    // The tree was built by placement new, so its destructor and the release of its memory are
    // separate steps.
    spTree->~StructTree();
    Memory::Free(spTree);
    spTree = nullptr;
}

bool InitStructRegistry::IsInitialised()
{
    return spTree != nullptr;
}

bool InitStructRegistry::Register(void* owner, void* structure, unsigned int size)
{
    if (!spTree || !structure)
        return false;
    // Size 0 still asks for one byte, so that null can only mean a failed allocation.
    void* data = Memory::Malloc(size ? size : 1, &sInitStructToken, 16);
    if (!data)
        return false;
    std::memcpy(data, structure, size);
    SKey key = _key(owner, structure);
    SBlock old{nullptr, 0};
    // Fetched before Add overwrites the entry, and freed only once Add has succeeded.
    bool replacing = spTree->Find(key, old);
    if (!spTree->Add(key, SBlock{data, size}, true))
    {
        Memory::Free(data);
        return false;
    }
    if (replacing)
        Memory::Free(old.mpData);
    return true;
}

bool InitStructRegistry::RestoreStruct(void* owner, void* structure, unsigned int size)
{
    SBlock block{nullptr, 0};
    // A smaller size is allowed: a 64-byte copy can restore its first 16 bytes. The copy stays
    // registered.
    if (!spTree || !structure || !spTree->Find(_key(owner, structure), block) || block.muSize < size)
        return false;
    std::memcpy(structure, block.mpData, size);
    return true;
}

} // namespace Qorv
