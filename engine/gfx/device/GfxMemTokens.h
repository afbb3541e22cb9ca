#pragma once
// The graphics engine's memory tokens. The region-selection callback maps
// them: category 2 to the MEM1 graphics region, duration 2 to scratch memory,
// duration 1 to the region of the current scope (global or level).
#include "engine/core/memory/Memory.h"

namespace Qorv {

// Almost every graphics object: rasters, textures, meshes, buffers,
// transforms, animations, lights, the render context, offscreen buffers.
extern Memory::Token GfxOsMemTokenDefault;
// The graphics file readers' temporary loading managers.
extern Memory::Token GfxOsMemTokenLoading;
// The command FIFO, the two display buffers and shadow resources.
extern Memory::Token GfxOsMemTokenWiiMEM1;

} // namespace Qorv
