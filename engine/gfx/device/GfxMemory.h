#pragma once
// The graphics engine's memory tokens.
//   GfxOsMemTokenDefault: almost every graphics object (the scope's region).
//   GfxOsMemTokenLoading: the graphics file readers' temporary loading lists (scratch).
//   GfxOsMemTokenWiiMEM1: the command FIFO, display buffers and shadow resources (graphics memory in MEM1).
#include "engine/core/memory/Memory.h"

namespace Qorv {

extern Memory::Token GfxOsMemTokenDefault;
extern Memory::Token GfxOsMemTokenLoading;
extern Memory::Token GfxOsMemTokenWiiMEM1;

} // namespace Qorv
