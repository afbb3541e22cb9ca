/*
 * Passes the property system's allocations to Memory under one shared token and alignment.
 */
#include "engine/core/property/PropertyMemory.h"

#include "engine/core/memory/Memory.h"

namespace Qorv {
namespace PropertyMemory {

namespace {

// The value of the engine's "Core" token.
Memory::Token sCoreToken(Memory::kTransient, "Core", Memory::kCategoryNone, 0);

// At least 8, even where pointers take 4 bytes.
constexpr uint32_t kAlignment = alignof(void*) > 8 ? alignof(void*) : 8;

} // namespace

void* Allocate(unsigned long size)
{
    // A size of 0 becomes 1, so the allocator never sees an empty request.
    return Memory::Malloc(size ? size : 1, &sCoreToken, kAlignment);
}

void* Reallocate(void* block, unsigned long size)
{
    return Memory::Realloc(block, size ? size : 1, &sCoreToken, kAlignment);
}

void Free(void* block)
{
    Memory::Free(block);
}

} // namespace PropertyMemory
} // namespace Qorv
