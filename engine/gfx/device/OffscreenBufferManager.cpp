/*
 * Keeps a fixed set of offscreen buffers in static storage: one frame colour copy, one depth copy
 * and a small array of general buffers. Init builds the copies its flags ask for at the frame's
 * size, and the update calls then queue GPU copies into them. General buffers are claimed one slot
 * at a time. A buffer's valid flag decides whether it can be copied to, handed out or claimed, and
 * Shutdown resets every slot.
 */
#include "engine/gfx/device/OffscreenBufferManager.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderContext.h"
#include "platform/gx/GxCopy.h"
#include "platform/gx/GxTexture.h"

#include <cstring>

namespace Qorv {

bool OffscreenBufferManager::sbInitialized = false;
unsigned int OffscreenBufferManager::suNumGeneral = 0;

namespace {

OffscreenBuffer sFrameCopy;
OffscreenBuffer sDepthCopy;
OffscreenBuffer saGeneral[OffscreenBufferManager::kMaxGeneralBuffers];

} // namespace

// Colour buffers of 32-bit RGBA are kept as RGBA rows, other colour formats
// in the hardware's tiling; each is a copy target.
struct OffscreenSetup
{
    static void Make(OffscreenBuffer& buffer, unsigned int width, unsigned int height, uint32_t format, bool bilinear)
    {
        // Linear RGBA and 24-bit depth both take four bytes per texel, so 640 by 480 needs
        // 1,228,800 bytes; other formats take the size the hardware layout reports.
        const uint32_t bytes = format == Gx::kTfLinearRGBA8 || format == Gx::kCopyZ24
                                   ? width * height * 4
                                   : Gx::GetTexBufferSize(width, height, format, false, 0);
        // A zero-sized buffer still requests one byte, while the clear below uses the true size of
        // 0.
        buffer.mpPixels = static_cast<uint8_t*>(Memory::Malloc(bytes ? bytes : 1, &GfxOsMemTokenDefault, 32));
        std::memset(buffer.mpPixels, 0, bytes);
        buffer.muWidth = width;
        buffer.muHeight = height;
        buffer.muTextureFormat = format;
        // This overload takes no format, wrap mode or size; the other one needs all three.
        if (format == Gx::kTfLinearRGBA8)
            Gx::InitTexObj(buffer.mTexObj, buffer.mpPixels, static_cast<uint16_t>(width),
                           static_cast<uint16_t>(height));
        else
            Gx::InitTexObj(buffer.mTexObj, buffer.mpPixels, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                           static_cast<Gx::ETexFmt>(format), Gx::kClamp, Gx::kClamp, false, bytes);
        const Gx::ETexFilter filter = bilinear ? Gx::kLinear : Gx::kNear;
        Gx::InitTexObjFilter(buffer.mTexObj, filter, filter);
        Gx::SetCopyTarget(buffer.mTexObj);
        // Set last, once memory and texture object are both in place, because the getters and
        // updates test only this flag.
        buffer.muFlags |= OffscreenBuffer::kFlagValid;
    }

    static void Free(OffscreenBuffer& buffer)
    {
        if (buffer.mpPixels)
        {
            // The texture object refers to the pixels, so it is released before they are freed.
            Gx::ReleaseTexObj(buffer.mTexObj);
            Memory::Free(buffer.mpPixels);
        }
        // Back to defaults: the pointer is null and the valid flag clear, so freeing an unused or
        // already freed buffer does no harm.
        buffer = OffscreenBuffer();
    }
};

void OffscreenBufferManager::Init(unsigned int flags)
{
    // The flags of a repeated call are ignored, so a copy left out the first time can be added
    // only after Shutdown.
    if (sbInitialized)
        return;
    unsigned int width = 0, height = 0;
    RenderContext::GetFrameBufferDimensions(width, height);
    if (flags & kFlagFrameBufferCopy)
        OffscreenSetup::Make(sFrameCopy, width, height, Gx::kTfLinearRGBA8, false);
    if (flags & kFlagDepthBufferCopy)
        OffscreenSetup::Make(sDepthCopy, width, height, Gx::kCopyZ24, false);
    suNumGeneral = 0;
    sbInitialized = true;
}

namespace {

// The copy stays on the GPU, in FIFO order with the draws: those queued
// before it sample the old picture, those after it the new one.
void copyWhole(OffscreenBuffer& buffer, Gx::ECopyFmt format)
{
    // The source starts at the frame's corner and spans the buffer, which Init sized to the whole
    // frame.
    Gx::SetTexCopySrc(0, 0, buffer.GetWidth(), buffer.GetHeight());
    Gx::SetTexCopyDst(format, false);
    Gx::CopyTex(buffer.GetPixels(), false);
    Gx::PixModeSync();
}

} // namespace

void OffscreenBufferManager::UpdateFrameBufferCopy()
{
    // A copy that was not requested has no pixels to copy into, so the call is skipped.
    if (sFrameCopy.IsValid())
        copyWhole(sFrameCopy, Gx::kCopyLinearRGBA8);
}

void OffscreenBufferManager::UpdateDepthBufferCopy()
{
    if (sDepthCopy.IsValid())
        copyWhole(sDepthCopy, Gx::kCopyZ24);
}

OffscreenBuffer* OffscreenBufferManager::GetFrameBufferCopy()
{
    return sFrameCopy.IsValid() ? &sFrameCopy : nullptr;
}

OffscreenBuffer* OffscreenBufferManager::GetDepthBufferCopy()
{
    return sDepthCopy.IsValid() ? &sDepthCopy : nullptr;
}

OffscreenBuffer* OffscreenBufferManager::AllocateOffscreenBuffer(unsigned int width, unsigned int height,
                                                                 ColorFormat::Format format)
{
    for (OffscreenBuffer& buffer : saGeneral)
    {
        // Slots are taken in index order and none is released singly, so the first claim gets
        // index 0 and the next index 1.
        if (buffer.IsValid())
            continue;
        const uint32_t texture = format == ColorFormat::kR8G8B8A8
                                     ? static_cast<uint32_t>(Gx::kTfLinearRGBA8)
                                     : static_cast<uint32_t>(ColorFormatInfo::GetTextureFormat(format));
        OffscreenSetup::Make(buffer, width, height, texture, true);
        ++suNumGeneral;
        return &buffer;
    }
    return nullptr;
}

OffscreenBuffer* OffscreenBufferManager::GetOffscreenBuffer(unsigned int index)
{
    // The range test comes first, so an index of 2 or more never reads the array.
    return index < kMaxGeneralBuffers && saGeneral[index].IsValid() ? &saGeneral[index] : nullptr;
}

// Pointers handed out earlier still address the static slots, but their buffers are no longer
// valid and their pixels are gone.
void OffscreenBufferManager::Shutdown()
{
    OffscreenSetup::Free(sFrameCopy);
    OffscreenSetup::Free(sDepthCopy);
    for (OffscreenBuffer& buffer : saGeneral)
        OffscreenSetup::Free(buffer);
    suNumGeneral = 0;
    sbInitialized = false;
}

} // namespace Qorv
