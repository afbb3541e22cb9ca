#include "engine/gfx/device/OffscreenBufferManager.h"

#include "engine/gfx/device/RenderContext.h"

namespace Qorv {

unsigned int OffscreenBufferManager::suFlags = 0;

namespace {

OffscreenBuffer sFrameCopy;
OffscreenBuffer sDepthCopy;

} // namespace

void OffscreenBufferManager::Init(unsigned int flags)
{
    suFlags |= flags;
    unsigned int width = 0, height = 0;
    RenderContext::GetFrameBufferDimensions(width, height);
    for (OffscreenBuffer* buffer : {&sFrameCopy, &sDepthCopy})
    {
        buffer->muWidth = width;
        buffer->muHeight = height;
    }
}

const OffscreenBuffer* OffscreenBufferManager::GetFrameBufferCopy()
{
    return (suFlags & kFlagFrameBufferCopy) ? &sFrameCopy : nullptr;
}

const OffscreenBuffer* OffscreenBufferManager::GetDepthBufferCopy()
{
    return (suFlags & kFlagDepthBufferCopy) ? &sDepthCopy : nullptr;
}

} // namespace Qorv
