#pragma once
// Offscreen buffers: textures the frame's colour and depth are copied into
// (the full-screen passes and the shimmer shader sample them) and two general
// work buffers. They are copy targets: the copies and the passes keep their
// texels on the GPU, and their memory (RGBA bytes in rows; the depth copy
// one 24-bit depth word per texel) holds them only when read back
// (ReadBack). Made once at start-up, kept for the run.
#include "engine/gfx/device/ColorFormat.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxCopy.h"

#include <cstdint>

namespace Qorv {

class OffscreenBuffer
{
public:
    static constexpr uint32_t kFlagValid = 0x1;

    unsigned int GetWidth() const { return muWidth; }
    unsigned int GetHeight() const { return muHeight; }
    bool IsValid() const { return (muFlags & kFlagValid) != 0; }
    uint32_t GetTextureFormat() const { return muTextureFormat; }
    uint8_t* GetPixels() const { return mpPixels; }
    const Gx::TexObj& GetTexObj() const { return mTexObj; }
    // Brings the texels the GPU holds into the memory (GetPixels), once the
    // FIFO has run past this (Gx::DrawDone): for readers on the CPU.
    void ReadBack() const { Gx::ReadBackCopyTarget(mTexObj); }

private:
    friend class OffscreenBufferManager;
    friend struct OffscreenSetup;
    uint8_t* mpPixels = nullptr;
    unsigned int muWidth = 0;
    unsigned int muHeight = 0;
    uint32_t muFlags = 0;
    uint32_t muTextureFormat = 0;
    Gx::TexObj mTexObj;
};

class OffscreenBufferManager
{
public:
    static constexpr unsigned int kFlagFrameBufferCopy = 0x1; // a colour copy of the frame
    static constexpr unsigned int kFlagDepthBufferCopy = 0x2;
    static constexpr unsigned int kMaxGeneralBuffers = 2;

    // Once: sets up the copies the flags ask for; later calls do nothing.
    static void Init(unsigned int flags);
    static bool IsInitialized() { return sbInitialized; }
    // Copy the whole frame (colour, or depth) into the copy; nothing when not set up.
    static void UpdateFrameBufferCopy();
    static void UpdateDepthBufferCopy();
    // Null unless set up.
    static OffscreenBuffer* GetFrameBufferCopy();
    static OffscreenBuffer* GetDepthBufferCopy();
    // A general buffer with bilinear filtering; null once both exist.
    static OffscreenBuffer* AllocateOffscreenBuffer(unsigned int width, unsigned int height,
                                                    ColorFormat::Format format);
    static unsigned int GetNumOffscreenBuffers() { return suNumGeneral; }
    static OffscreenBuffer* GetOffscreenBuffer(unsigned int index);
    // Frees everything and forgets Init (tests; the game keeps them for the run).
    static void Shutdown();

private:
    static bool sbInitialized;
    static unsigned int suNumGeneral;
};

} // namespace Qorv
