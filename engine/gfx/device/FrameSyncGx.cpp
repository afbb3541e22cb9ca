#include "engine/gfx/device/FrameSyncGx.h"

#include "platform/GpuBackend.h"
#include "platform/HostTime.h"
#include "platform/gx/Gx.h"

#include <chrono>
#include <thread>

namespace Qorv {

namespace {

GxFrameSyncDevice gDevice;

// Rounds of polling before Poll lets go: each round runs the FIFO, tokens,
// an idle breakpoint and retraces; more than a few mean a handler keeps
// raising events and the next poll takes the rest.
constexpr int kMaxPollRounds = 64;
constexpr uint64_t kForever = ~0ull;

} // namespace

GxFrameSyncDevice* GxFrameSyncDevice::Get()
{
    return &gDevice;
}

void GxFrameSyncDevice::Install()
{
    _deliverFences(kForever);
    mbBreakPointEnabled = mbBreakPointReported = false;
    muHostRetrace = Platform::GpuIsUp() ? Platform::GpuRetraceNow() : 0;
    Gx::SetDrawSyncCallback(&_onToken);
    Gx::SetBreakPtCallback(&_onBreakPoint);
}

bool GxFrameSyncDevice::IsInstalled() const
{
    return Gx::GetDrawSyncCallback() == &_onToken;
}

void GxFrameSyncDevice::Uninstall()
{
    Gx::SetDrawSyncCallback(nullptr);
    Gx::SetBreakPtCallback(nullptr);
    while (muFenceCount > 0)
    {
        Platform::GpuFenceDone(maFences[muFenceRead].muFence, kForever);
        muFenceRead = (muFenceRead + 1) % kMaxFences;
        --muFenceCount;
    }
}

// In a window tokens wait for the GL work before them, in order, behind
// earlier ones. Headless nothing is shown and GL copies what it reads when
// called, so a token counts as soon as the FIFO passes it: the same every run.
void GxFrameSyncDevice::_onToken(uint16_t token)
{
    GxFrameSyncDevice& self = gDevice;
    const uint64_t fence = Platform::IsHeadless() ? 0 : Platform::GpuInsertFence();
    if (fence == 0 && self.muFenceCount == 0)
    {
        ++self.muRaised;
        WiiFrameSync::RaiseDrawSync(token);
        return;
    }
    if (self.muFenceCount == kMaxFences)
        self._deliverFences(kForever);
    self.maFences[(self.muFenceRead + self.muFenceCount) % kMaxFences] = {fence, token};
    ++self.muFenceCount;
}

void GxFrameSyncDevice::_onBreakPoint()
{
    GxFrameSyncDevice& self = gDevice;
    if (self.mbBreakPointReported)
        return; // told already, when the FIFO went idle at it
    self.mbBreakPointReported = true;
    ++self.muRaised;
    WiiFrameSync::RaiseBreakPoint();
}

void GxFrameSyncDevice::SetDrawSync(uint16_t token)
{
    Gx::SetDrawSync(token);
}

void GxFrameSyncDevice::Flush()
{
    Gx::Flush();
}

uint32_t GxFrameSyncDevice::GetWritePointer()
{
    return Gx::GetWritePointer();
}

void GxFrameSyncDevice::EnableBreakPoint(uint32_t writePointer)
{
    muBreakPoint = writePointer;
    mbBreakPointEnabled = true;
    mbBreakPointReported = false;
    Gx::EnableBreakPt(writePointer);
}

void GxFrameSyncDevice::DisableBreakPoint()
{
    mbBreakPointEnabled = false;
    Gx::DisableBreakPt();
}

void GxFrameSyncDevice::CopyDisp(void*, bool clear)
{
    Gx::CopyDisp(clear);
}

// One display buffer stands for both: the copy fills it and a flip presents it.
void GxFrameSyncDevice::ShowBuffer(void*)
{
    Platform::GpuSwap();
}

bool GxFrameSyncDevice::_deliverFences(uint64_t timeoutNs)
{
    bool raised = false;
    while (muFenceCount > 0)
    {
        const SFence& oldest = maFences[muFenceRead];
        if (!Platform::GpuFenceDone(oldest.muFence, timeoutNs))
            break;
        const uint16_t token = oldest.muToken;
        muFenceRead = (muFenceRead + 1) % kMaxFences;
        --muFenceCount;
        ++muRaised;
        raised = true;
        WiiFrameSync::RaiseDrawSync(token);
    }
    return raised;
}

// The FIFO ran dry exactly at the breakpoint: the GPU stands there.
bool GxFrameSyncDevice::_checkIdleBreakPoint()
{
    if (!mbBreakPointEnabled || mbBreakPointReported || !Gx::IsInitialized())
        return false;
    const uint32_t read = Gx::GetReadPointer();
    if (read != Gx::GetWritePointer() || read != muBreakPoint)
        return false;
    mbBreakPointReported = true;
    ++muRaised;
    WiiFrameSync::RaiseBreakPoint();
    return true;
}

void GxFrameSyncDevice::_raiseRetrace()
{
    ++muRaised;
    WiiFrameSync::RaiseRetrace(++muRetraceCount);
}

bool GxFrameSyncDevice::_deliverRetraces()
{
    bool raised = false;
    if (!Platform::GpuIsUp())
    {
        // Without a display a picture is shown as soon as it may be: the
        // retraces it waits for pass at once (never more than a flip needs).
        for (uint32_t i = 0; i <= WiiFrameSync::GetFlipRetraceInterval() && WiiFrameSync::IsWaitingForRetrace(); ++i)
        {
            _raiseRetrace();
            raised = true;
        }
        return raised;
    }
    const uint64_t now = Platform::GpuRetraceNow();
    if (now < muHostRetrace)
        muHostRetrace = now; // the time source was replaced
    while (muHostRetrace < now)
    {
        ++muHostRetrace;
        _raiseRetrace();
        raised = true;
    }
    return raised;
}

void GxFrameSyncDevice::Poll()
{
    for (int round = 0; round < kMaxPollRounds; ++round)
    {
        Gx::Flush();
        bool progressed = _deliverFences(0);
        progressed = _checkIdleBreakPoint() || progressed;
        progressed = _deliverRetraces() || progressed;
        if (!progressed)
            return;
    }
}

void GxFrameSyncDevice::WaitForEvent()
{
    const uint32_t before = muRaised;
    Poll();
    if (muRaised != before)
        return;
    if (!Platform::GpuIsUp() || Platform::IsHeadless() || Platform::IsVirtualTime())
    {
        // The next retrace at once: headless nothing is shown to wait for. It
        // does not move the time base: only the main loop's frames do, so
        // threads that draw while it waits (the loading screen) leave the
        // game's time as it was.
        _raiseRetrace();
        Poll();
        return;
    }
    // A window: the oldest fence until the next retrace, or the retrace itself.
    const uint64_t next = (muHostRetrace + 1) * Platform::kTicksPerRetrace;
    const uint64_t now = Platform::GetTicks();
    const uint64_t ticks = next > now ? next - now : 0;
    const uint64_t nanoseconds = ticks * 1000000000ull / Platform::kTicksPerSecond;
    if (muFenceCount > 0)
        _deliverFences(nanoseconds);
    else
        std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
    Poll();
}

} // namespace Qorv
