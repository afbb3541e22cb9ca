#include "engine/gfx/device/FrameSync.h"

#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"

namespace Qorv {

unsigned FrameSync::suFlipRetraceInterval = 2;

namespace {

struct SSyncPoint
{
    void (*mpCallback)(void*);
    void* mpArgument;
    uint16_t muToken;
};

constexpr uint32_t kSyncQueueSize = 16;

// A ring in token order; tokens count from 1 and wrap at 65536.
struct SSyncQueue
{
    SSyncPoint maPoints[kSyncQueueSize];
    uint32_t muRead = 0;
    uint32_t muCount = 0;
    uint16_t muNextToken = 1;
};

SSyncQueue gSync;

} // namespace

void FrameSync::WaitForNextFrame()
{
    Platform::GpuWaitForNextFrame(suFlipRetraceInterval);
}

void FrameSync::AddSyncPoint(void (*callback)(void*), void* argument, bool)
{
    if (gSync.muCount == kSyncQueueSize)
        Gx::Flush();
    if (gSync.muCount == kSyncQueueSize)
    {
        // Tokens no longer reach us (no FIFO): the oldest point can never run.
        gSync.muRead = (gSync.muRead + 1) % kSyncQueueSize;
        --gSync.muCount;
    }
    const uint16_t token = gSync.muNextToken++;
    gSync.maPoints[(gSync.muRead + gSync.muCount) % kSyncQueueSize] = {callback, argument, token};
    ++gSync.muCount;
    Gx::SetDrawSyncCallback(&_onDrawSync);
    Gx::SetDrawSync(token);
}

// Runs every point up to the token passed, in order.
void FrameSync::_onDrawSync(uint16_t token)
{
    while (gSync.muCount > 0)
    {
        const SSyncPoint point = gSync.maPoints[gSync.muRead];
        if (static_cast<uint16_t>(token - point.muToken) >= 0x8000u)
            return;
        gSync.muRead = (gSync.muRead + 1) % kSyncQueueSize;
        --gSync.muCount;
        if (point.mpCallback)
            point.mpCallback(point.mpArgument);
    }
}

} // namespace Qorv
