#pragma once
// The render context's settings. Width, height and the spare word are not used
// by this device: the video mode gives the frame's size.
#include <cstdint>

namespace Qorv {

struct RenderContextInit
{
    uint32_t muWidth = 640;
    uint32_t muHeight = 480;
    uint32_t muSpare = 0;
    bool mbCullingEnabled = false; // the default culling state's enabled flag
    uint32_t muFifoSizeKB = 256;   // the graphics command FIFO
    uint32_t muDmaArenaSizeKB = 512;
    uint32_t muFlipRetraceInterval = 2; // retraces per shown frame
};

} // namespace Qorv
