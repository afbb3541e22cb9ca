/*
 * Defines the tokens that graphics allocations are made under: scoped, temporary and MEM1.
 */
#include "engine/gfx/device/GfxMemory.h"

namespace Qorv {

Memory::Token GfxOsMemTokenDefault(Memory::kScope, "Gfx", 0, 0);
Memory::Token GfxOsMemTokenLoading(Memory::kTemporary, "Gfx Loading", 1, 0);
Memory::Token GfxOsMemTokenWiiMEM1(Memory::kScope, "Gfx MEM1", Memory::kCategoryGraphics, 0);

} // namespace Qorv
