/*
 * Keeps a bind count in the last word of the current binder; with no current binder, resets do
 * nothing and the count reads 0.
 */
#include "engine/gfx/texture/RasterBinder.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"

#include <new>

namespace Qorv {

RasterBinder* RasterBinder::spCurrent = nullptr;

RasterBinder* RasterBinder::Create()
{
    void* raw = Memory::Malloc(sizeof(RasterBinder), &GfxOsMemTokenDefault, Memory::ObjectAlignment<RasterBinder>());
    return raw ? new (raw) RasterBinder() : nullptr;
}

void RasterBinder::Destroy(RasterBinder* binder)
{
    // The current pointer is cleared first, or ResetBindCount would later write to freed memory.
    if (spCurrent == binder)
        spCurrent = nullptr;
    Memory::Free(binder);
}

void RasterBinder::SetCurrent(RasterBinder* binder)
{
    spCurrent = binder;
}

void RasterBinder::ResetBindCount()
{
    if (spCurrent)
        spCurrent->mauWords[3] = 0;
}

bool RasterBinder::BindAsTexture(uint32_t, Raster*)
{
    return true;
}

} // namespace Qorv
