/*
 * Provides two pools of fixed size, each made on the first Instance call and gone after Destroy.
 * One is a flat array of particle states with a use flag in every record; callers receive indices
 * into it. The other lends blocks of ints from several size classes. Both keep a free count next
 * to the flags, and the two must change together, because allocation trusts the count before it
 * looks at the flags.
 */
#include "engine/effects/ParticlePools.h"

#include <new>

#include "engine/core/memory/Memory.h"

namespace Qorv {

ParticleStateAllocator* ParticleStateAllocator::spInstance = nullptr;
ParticleIndexAllocator* ParticleIndexAllocator::spInstance = nullptr;

namespace {

Memory::Token sPoolToken(Memory::kPermanent, "ParticleSystem", Memory::kCategoryNone, 0);
constexpr uint32_t kPoolAlignment = 16;

} // namespace

ParticleStateAllocator* ParticleStateAllocator::Instance()
{
    if (spInstance)
        return spInstance;
    void* block = Memory::Malloc(sizeof(ParticleStateAllocator), &sPoolToken, kPoolAlignment);
    void* states = Memory::Malloc(sizeof(ParticleState) * kCapacity, &sPoolToken, kPoolAlignment);
    if (!block || !states)
    {
        Memory::Free(block);
        Memory::Free(states);
        return nullptr;
    }
    spInstance = new (block) ParticleStateAllocator();
    spInstance->mpStates = static_cast<ParticleState*>(states);
    // The memory comes raw, so each record is constructed in place before its flag can be read.
    for (int i = 0; i < kCapacity; ++i)
        new (&spInstance->mpStates[i]) ParticleState();
    spInstance->miFree = spInstance->miCapacity = kCapacity;
    return spInstance;
}

void ParticleStateAllocator::Destroy()
{
    if (!spInstance)
        return;
    // The object was placed in a block from Memory::Malloc, so it is destroyed by hand and the
    // block is freed afterwards. The destructor releases the state array.
    spInstance->~ParticleStateAllocator();
    Memory::Free(spInstance);
    spInstance = nullptr;
}

ParticleStateAllocator::~ParticleStateAllocator()
{
    Memory::Free(mpStates);
}

// Takes all n records or none, and writes their indices in rising order, not always adjacent: with
// 0 and 2 in use, a request for 3 yields 1, 3 and 4. The result is the start of the whole array,
// so a particle is reached as result[indices[k]].
ParticleState* ParticleStateAllocator::AllocateParticles(int* indices, int n)
{
    if (n < 0 || n > miFree)
        return nullptr;
    int written = 0;
    for (int i = 0; i < miCapacity && written < n; ++i)
    {
        if (mpStates[i].mbInUse)
            continue;
        mpStates[i].mbInUse = 1;
        indices[written++] = i;
    }
    miFree -= n;
    return mpStates;
}

void ParticleStateAllocator::FreeParticles(const int* indices, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const int index = indices[i];
        // A record freed twice must not be counted back twice.
        if (index < 0 || index >= miCapacity || !mpStates[index].mbInUse)
            continue;
        mpStates[index].mbInUse = 0;
        ++miFree;
    }
}

ParticleIndexAllocator* ParticleIndexAllocator::Instance()
{
    if (spInstance)
        return spInstance;
    void* block = Memory::Malloc(sizeof(ParticleIndexAllocator), &sPoolToken, kPoolAlignment);
    if (!block)
        return nullptr;
    spInstance = new (block) ParticleIndexAllocator();
    for (int c = 0; c < kClasses; ++c)
    {
        SClass& cls = spInstance->maClasses[c];
        cls.mpStorage = static_cast<int*>(
            Memory::Malloc(sizeof(int) * kBlockSizes[c] * kBlockCounts[c], &sPoolToken, kPoolAlignment));
        cls.mpInUse = static_cast<uint8_t*>(Memory::Malloc(kBlockCounts[c], &sPoolToken, kPoolAlignment));
        if (!cls.mpStorage || !cls.mpInUse)
        {
            // spInstance is already set here, so Destroy finds the partly built pool and its
            // destructor releases what the earlier classes hold.
            Destroy();
            return nullptr;
        }
        for (int b = 0; b < kBlockCounts[c]; ++b)
            cls.mpInUse[b] = 0;
        cls.miBlockSize = kBlockSizes[c];
        cls.miFree = cls.miCount = kBlockCounts[c];
    }
    return spInstance;
}

void ParticleIndexAllocator::Destroy()
{
    if (!spInstance)
        return;
    spInstance->~ParticleIndexAllocator();
    Memory::Free(spInstance);
    spInstance = nullptr;
}

ParticleIndexAllocator::~ParticleIndexAllocator()
{
    for (SClass& cls : maClasses)
    {
        Memory::Free(cls.mpStorage);
        Memory::Free(cls.mpInUse);
    }
}

// Takes the first class in table order whose blocks hold n ints and that has one free, so requests
// spill into later classes when one is full. The caller must keep size for FreeIndex: if 20 ints
// are served from a class of 64, size is 64. On failure size is left unchanged.
int* ParticleIndexAllocator::AllocateIndex(int n, int& size)
{
    for (SClass& cls : maClasses)
    {
        if (cls.miBlockSize < n || cls.miFree == 0)
            continue;
        for (int b = 0; b < cls.miCount; ++b)
        {
            if (cls.mpInUse[b])
                continue;
            cls.mpInUse[b] = 1;
            --cls.miFree;
            size = cls.miBlockSize;
            // Blocks lie end to end, so block 3 of a class of 64 starts at int 192.
            return cls.mpStorage + b * cls.miBlockSize;
        }
    }
    return nullptr;
}

// Needs the size AllocateIndex reported, not the count first asked for. A pointer that is not the
// start of a block in use is ignored, so the free count cannot rise twice for one block.
void ParticleIndexAllocator::FreeIndex(int* block, int size)
{
    for (SClass& cls : maClasses)
    {
        if (cls.miBlockSize != size)
            continue;
        for (int b = 0; b < cls.miCount; ++b)
            if (cls.mpInUse[b] && cls.mpStorage + b * cls.miBlockSize == block)
            {
                cls.mpInUse[b] = 0;
                ++cls.miFree;
                return;
            }
        // The search ends at the first class of this size, so no two classes may share a block
        // size.
        return;
    }
}

} // namespace Qorv
