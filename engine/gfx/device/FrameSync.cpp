#include "engine/gfx/device/FrameSync.h"

#include "platform/GpuBackend.h"

namespace Qorv {

unsigned FrameSync::suFlipRetraceInterval = 2;

void FrameSync::WaitForNextFrame()
{
    Platform::GpuWaitForNextFrame(suFlipRetraceInterval);
}

} // namespace Qorv
