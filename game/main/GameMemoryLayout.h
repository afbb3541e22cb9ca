#pragma once
// The game's memory layout as a sequence of set-up calls: the nine regions in
// region order, then the block pools of regions 0, 2, 7, 3 and 5 in that
// order. GameSpecific::SetupMemoryLayout hands it the framework's table
// setters; tests hand it recorders.
#include <cstdint>

namespace GameMemoryLayout {

using RegionSetter = bool (*)(int region, unsigned int size, unsigned int alignment, unsigned int flags);
using PoolSetter = bool (*)(int region, unsigned int pool, unsigned int blockSize, unsigned int count, bool enabled);

void Build(RegionSetter setRegion, PoolSetter setPool);

// List nodes the global list pool could not hold, taken from the heap instead.
uint64_t GetListNodeFallbackCount();

} // namespace GameMemoryLayout
