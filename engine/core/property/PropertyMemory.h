#pragma once
// Where the property system's own storage comes from: properties, factory
// entries, descriptors and the texts they copy. These go through the engine's
// core allocation hooks, which allocate from the "Core" token.

namespace Qorv {
namespace PropertyMemory {

// Pointer-aligned; null when memory is short.
void* Allocate(unsigned long size);
// Resizes a block from Allocate (null allocates); null when memory is short, the old block then
// stays valid.
void* Reallocate(void* block, unsigned long size);
// Null is ignored.
void Free(void* block);

} // namespace PropertyMemory
} // namespace Qorv
