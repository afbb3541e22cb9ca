#include "engine/gfx/device/FrameSync.h"

#include "engine/gfx/device/FrameSyncGx.h"
#include "platform/GpuBackend.h"
#include "platform/Log.h"
#include "platform/gx/Gx.h"

#include <mutex>

namespace Qorv {

FrameSyncDevice* WiiFrameSync::spDevice = nullptr;
void* WiiFrameSync::saXFB[2] = {};
void* WiiFrameSync::spDisplayedXFB = nullptr;
void* WiiFrameSync::spCopyXFB = nullptr;
uint32_t WiiFrameSync::suFlipRetraceInterval = 2;
uint32_t WiiFrameSync::suLastRetraceFlippedOn = 0;
bool WiiFrameSync::sbCanFlip = false;
bool WiiFrameSync::sbJustFlipped = false;
bool WiiFrameSync::sbHeldForFreeBuffer = false;
bool WiiFrameSync::sbIsBreakpointEnabled = false;
uint16_t WiiFrameSync::suNextSyncToken = 1;
uint16_t WiiFrameSync::suLastProcessedToken = 0;
uint16_t WiiFrameSync::suNextFlipToken = 0;
uint32_t WiiFrameSync::suNumCPUFrames = 1;
uint32_t WiiFrameSync::suNumGPUFrames = 0;
uint32_t WiiFrameSync::suCriticalSectionDepth = 0;
WiiFrameSync::SBreakpointEntry* WiiFrameSync::spActiveCriticalSection = nullptr;
StopWatch WiiFrameSync::sFrameTimer;
float WiiFrameSync::sfLastFrameTime = 0.0f;
WiiFrameSync::Ring<WiiFrameSync::SFrameEntry, WiiFrameSync::kFrameQueueSize> WiiFrameSync::sFrameQueue;
WiiFrameSync::Ring<WiiFrameSync::SSyncEntry, WiiFrameSync::kSyncQueueSize> WiiFrameSync::sSyncQueue;
WiiFrameSync::Ring<WiiFrameSync::SBreakpointEntry, WiiFrameSync::kBreakpointQueueSize> WiiFrameSync::sBreakpointQueue;
uint32_t WiiFrameSync::suWakeups = 0;

namespace {

// A waiter that sees no event for this many in a row gives up (with an error):
// ten seconds of retraces.
constexpr int kMaxIdleWaits = 600;

enum EEvent : uint8_t
{
    kEventDrawSync,
    kEventBreakPoint,
    kEventRetrace,
};

struct SEvent
{
    EEvent meKind;
    uint32_t muValue;
};

constexpr uint32_t kMaxPendingEvents = 64;

// "Interrupts off": the queues are the CPU side's while the depth is above 0;
// events that arrive meanwhile wait here, in order. Handlers run at depth 1.
struct SInterrupts
{
    std::recursive_mutex mMutex;
    uint32_t muDepth = 0;
    SEvent maPending[kMaxPendingEvents];
    uint32_t muPending = 0;
    bool mbOverflowLogged = false;
};

SInterrupts gInterrupts;

void queueEvent(EEvent kind, uint32_t value)
{
    SInterrupts& irq = gInterrupts;
    // Tokens are handled as "everything up to t": consecutive ones merge.
    if (kind == kEventDrawSync && irq.muPending > 0 && irq.maPending[irq.muPending - 1].meKind == kEventDrawSync)
    {
        irq.maPending[irq.muPending - 1].muValue = value;
        return;
    }
    if (irq.muPending == kMaxPendingEvents)
    {
        if (!irq.mbOverflowLogged)
            Log::Error("FrameSync", "more than %u events while the queues were held; dropped one", kMaxPendingEvents);
        irq.mbOverflowLogged = true;
        return;
    }
    irq.maPending[irq.muPending++] = {kind, value};
}

// Before Init, sync points still run once the FIFO has passed them (tokens
// straight from the FIFO; no breakpoints, no frames).
struct SDetached
{
    struct SPoint
    {
        void (*mpCallback)(void*);
        void* mpArgument;
        uint16_t muToken;
    };
    SPoint maPoints[WiiFrameSync::kSyncQueueSize];
    uint32_t muRead = 0;
    uint32_t muCount = 0;
    uint16_t muNextToken = 1;
};

SDetached gDetached;

void onDetachedToken(uint16_t token)
{
    while (gDetached.muCount > 0)
    {
        const SDetached::SPoint point = gDetached.maPoints[gDetached.muRead];
        if (static_cast<uint16_t>(token - point.muToken) >= 0x8000u)
            return;
        gDetached.muRead = (gDetached.muRead + 1) % WiiFrameSync::kSyncQueueSize;
        --gDetached.muCount;
        if (point.mpCallback)
            point.mpCallback(point.mpArgument);
    }
}

void addDetachedSyncPoint(void (*callback)(void*), void* argument)
{
    if (!Gx::IsInitialized())
    {
        // No FIFO holds anything before this point, and no token would ever
        // come back for it.
        if (callback)
            callback(argument);
        return;
    }
    Gx::SetDrawSyncCallback(&onDetachedToken);
    if (gDetached.muCount == WiiFrameSync::kSyncQueueSize)
        Gx::Flush();
    if (gDetached.muCount == WiiFrameSync::kSyncQueueSize)
    {
        Log::Error("FrameSync", "no room for a sync point; dropped");
        return;
    }
    const uint16_t token = gDetached.muNextToken++;
    gDetached.maPoints[(gDetached.muRead + gDetached.muCount) % WiiFrameSync::kSyncQueueSize] = {callback, argument,
                                                                                                 token};
    ++gDetached.muCount;
    Gx::SetDrawSyncCallback(&onDetachedToken);
    Gx::SetDrawSync(token);
}

} // namespace

class WiiFrameSync::InterruptsOff
{
public:
    InterruptsOff()
    {
        gInterrupts.mMutex.lock();
        ++gInterrupts.muDepth;
    }
    ~InterruptsOff()
    {
        if (gInterrupts.muDepth == 1)
            _deliverPending();
        --gInterrupts.muDepth;
        gInterrupts.mMutex.unlock();
    }
};

// Runs at depth 1: what handlers raise is queued and taken in the same loop.
void WiiFrameSync::_deliverPending()
{
    while (gInterrupts.muPending > 0)
    {
        _deliverRound();
        // The GPU goes on from a breakpoint moved here; what it raises is the next round's.
        if (spDevice)
            spDevice->Flush();
    }
}

void WiiFrameSync::_deliverRound()
{
    for (uint32_t i = 0; i < gInterrupts.muPending; ++i)
    {
        const SEvent event = gInterrupts.maPending[i];
        switch (event.meKind)
        {
            case kEventDrawSync:
                _onDrawSync(static_cast<uint16_t>(event.muValue));
                break;
            case kEventBreakPoint:
                _onBreakPoint();
                break;
            case kEventRetrace:
                _onPreRetrace(event.muValue);
                _onPostRetrace();
                break;
        }
    }
    gInterrupts.muPending = 0;
}

void WiiFrameSync::RaiseDrawSync(uint16_t token)
{
    InterruptsOff off;
    queueEvent(kEventDrawSync, token);
}

void WiiFrameSync::RaiseBreakPoint()
{
    InterruptsOff off;
    queueEvent(kEventBreakPoint, 0);
}

void WiiFrameSync::RaiseRetrace(uint32_t retraceCount)
{
    InterruptsOff off;
    queueEvent(kEventRetrace, retraceCount);
}

void WiiFrameSync::Init(void* displayBuffer0, void* displayBuffer1, uint32_t flipRetraceInterval,
                        FrameSyncDevice* device)
{
    if (spDevice)
        Shutdown();
    InterruptsOff off;
    // The protocol takes the FIFO's tokens from here on: a point still waiting
    // for a token of the old FIFO would never run, or would run much later
    // into an argument that is gone.
    gDetached.muRead = gDetached.muCount = 0;
    gInterrupts.muPending = 0;
    spDevice = device ? device : GxFrameSyncDevice::Get();
    saXFB[0] = displayBuffer0;
    saXFB[1] = displayBuffer1;
    spDisplayedXFB = displayBuffer0;
    spCopyXFB = displayBuffer1;
    SetFlipRetraceInterval(flipRetraceInterval);
    suLastRetraceFlippedOn = 0;
    sbCanFlip = sbJustFlipped = sbHeldForFreeBuffer = sbIsBreakpointEnabled = false;
    suNextSyncToken = 1;
    suLastProcessedToken = 0;
    suNextFlipToken = 0;
    suNumCPUFrames = 1;
    suNumGPUFrames = 0;
    suCriticalSectionDepth = 0;
    spActiveCriticalSection = nullptr;
    sfLastFrameTime = 0.0f;
    sFrameQueue.Clear();
    sSyncQueue.Clear();
    sBreakpointQueue.Clear();
    if (GxFrameSyncDevice* gx = GxFrameSyncDevice::Get(); spDevice == gx)
        gx->Install();
    spDevice->ShowBuffer(spDisplayedXFB);
}

void WiiFrameSync::Shutdown()
{
    if (!spDevice)
        return;
    WaitForGPUIdle();
    InterruptsOff off;
    spDevice->DisableBreakPoint();
    if (spDevice == GxFrameSyncDevice::Get())
        GxFrameSyncDevice::Get()->Uninstall();
    spDevice = nullptr;
    sFrameQueue.Clear();
    sSyncQueue.Clear();
    sBreakpointQueue.Clear();
    gInterrupts.muPending = 0;
    spActiveCriticalSection = nullptr;
    suCriticalSectionDepth = 0;
}

// Lets the GPU move on until the queues have room for what the caller adds,
// so they never overflow. Not from a handler: events could not get through.
void WiiFrameSync::_makeRoom(uint32_t syncPoints, uint32_t breakpoints)
{
    int idle = 0;
    while (sSyncQueue.muCount + syncPoints > kSyncQueueSize ||
           sBreakpointQueue.muCount + breakpoints > kBreakpointQueueSize)
    {
        if (gInterrupts.muDepth > 0 || ++idle > kMaxIdleWaits)
        {
            Log::Error("FrameSync", "the sync queues stay full");
            return;
        }
        spDevice->Flush();
        spDevice->WaitForEvent();
    }
}

void WiiFrameSync::_pushBreakpoint(bool isFlip)
{
    const uint32_t pointer = spDevice->GetWritePointer();
    sBreakpointQueue.Push({pointer, static_cast<uint8_t>(isFlip), 0});
    if (!sbIsBreakpointEnabled)
    {
        sbIsBreakpointEnabled = true;
        spDevice->EnableBreakPoint(pointer);
    }
}

void WiiFrameSync::_addSyncPoint(void (*callback)(void*), void* argument, bool withBreakpoint)
{
    if (sSyncQueue.IsFull() || (withBreakpoint && sBreakpointQueue.IsFull()))
    {
        Log::Error("FrameSync", "no room for a sync point; dropped");
        return;
    }
    sSyncQueue.Push({callback, argument, suNextSyncToken, static_cast<uint8_t>(withBreakpoint)});
    spDevice->SetDrawSync(suNextSyncToken);
    ++suNextSyncToken;
    spDevice->Flush();
    if (withBreakpoint)
        _pushBreakpoint(false);
}

// A FIFO shut down and started again under the protocol ran everything
// queued on it: what was queued is gone, and every frame before is finished.
bool WiiFrameSync::_ready()
{
    if (!spDevice)
        return false;
    GxFrameSyncDevice* gx = GxFrameSyncDevice::Get();
    if (spDevice != gx || gx->IsInstalled())
        return true;
    InterruptsOff off;
    gInterrupts.muPending = 0;
    sFrameQueue.Clear();
    sSyncQueue.Clear();
    sBreakpointQueue.Clear();
    sbCanFlip = sbJustFlipped = sbHeldForFreeBuffer = sbIsBreakpointEnabled = false;
    suLastProcessedToken = static_cast<uint16_t>(suNextSyncToken - 1);
    suNumGPUFrames = suNumCPUFrames - 1;
    suCriticalSectionDepth = 0;
    spActiveCriticalSection = nullptr;
    gx->Install();
    return true;
}

void WiiFrameSync::AddSyncPoint(void (*callback)(void*), void* argument, bool withBreakpoint)
{
    if (!spDevice)
    {
        addDetachedSyncPoint(callback, argument);
        return;
    }
    if (!_ready())
        return;
    _makeRoom(1, withBreakpoint ? 1 : 0);
    InterruptsOff off;
    _addSyncPoint(callback, argument, withBreakpoint);
}

void WiiFrameSync::_frameStarted(void*)
{
    sFrameTimer.Clear();
    sFrameTimer.Start();
}

void WiiFrameSync::_frameFinished(void*)
{
    sFrameTimer.Stop();
    sfLastFrameTime = sFrameTimer.GetMilliSeconds();
}

void WiiFrameSync::_gpuFrameDone(void*)
{
    ++suNumGPUFrames;
}

void WiiFrameSync::SignalCPUFrameStarted()
{
    AddSyncPoint(&_frameStarted, nullptr, false);
}

void WiiFrameSync::SignalCPUFrameFinished()
{
    if (!_ready())
        return;
    // Two sync points and three breakpoint entries: room first, all in one go.
    _makeRoom(2, 2);
    InterruptsOff off;
    _addSyncPoint(&_frameFinished, nullptr, false);
    sFrameQueue.Push({spCopyXFB, suNextSyncToken});
    spDevice->Flush();
    _pushBreakpoint(true);
    ++suNumCPUFrames;
    spDevice->CopyDisp(spCopyXFB, true);
    _addSyncPoint(&_gpuFrameDone, nullptr, true);
    spCopyXFB = spCopyXFB == saXFB[0] ? saXFB[1] : saXFB[0];
}

void WiiFrameSync::WaitForGPUToBeReady()
{
    if (!_ready())
        return;
    uint32_t wakeups;
    {
        InterruptsOff off;
        if (sFrameQueue.muCount <= 1)
            return;
        wakeups = suWakeups;
    }
    // Sleeps once: until a frame leaves the queue.
    for (int idle = 0; idle < kMaxIdleWaits; ++idle)
    {
        spDevice->WaitForEvent();
        InterruptsOff off;
        if (suWakeups != wakeups)
            return;
    }
    Log::Error("FrameSync", "the GPU released no frame; going on");
}

void WiiFrameSync::BeginCriticalSection()
{
    if (!_ready())
        return;
    if (suCriticalSectionDepth == 0)
        _makeRoom(0, 1);
    InterruptsOff off;
    if (suCriticalSectionDepth++ > 0)
        return;
    spDevice->Flush();
    _pushBreakpoint(false);
    spActiveCriticalSection = &sBreakpointQueue.maEntries[sBreakpointQueue.muWrite];
}

void WiiFrameSync::EndCriticalSection()
{
    if (!spDevice)
        return;
    InterruptsOff off;
    if (suCriticalSectionDepth == 0 || --suCriticalSectionDepth > 0)
        return;
    if (spActiveCriticalSection)
    {
        if (spActiveCriticalSection->muReached)
            _advance(); // the GPU waits at it: it is the head
        else
            spActiveCriticalSection->muReached = 1;
    }
    spActiveCriticalSection = nullptr;
}

void WiiFrameSync::SetFrameCounts(uint32_t cpuFrames, uint32_t gpuFrames)
{
    InterruptsOff off;
    suNumCPUFrames = cpuFrames;
    suNumGPUFrames = gpuFrames;
}

bool WiiFrameSync::IsFrameFinished(uint32_t frame)
{
    // Unfinished: the window (GPU count, CPU count], modulo 2^32.
    return frame - suNumGPUFrames - 1 >= suNumCPUFrames - suNumGPUFrames;
}

void WiiFrameSync::_advance()
{
    if (sBreakpointQueue.muCount == 0)
        return;
    const SBreakpointEntry head = sBreakpointQueue.Pop();
    if (head.muIsFlip && sFrameQueue.muCount > 0)
    {
        suNextFlipToken = sFrameQueue.Pop().muToken;
        ++suWakeups;
    }
    if (sBreakpointQueue.muCount == 0)
    {
        sbIsBreakpointEnabled = false;
        spDevice->DisableBreakPoint();
    }
    else
        spDevice->EnableBreakPoint(sBreakpointQueue.Head().muWritePointer);
}

void WiiFrameSync::_onDrawSync(uint16_t token)
{
    for (uint16_t t = static_cast<uint16_t>(suLastProcessedToken + 1); t != static_cast<uint16_t>(token + 1); ++t)
    {
        if (sSyncQueue.muCount == 0)
            break;
        const SSyncEntry entry = sSyncQueue.Pop();
        if (entry.muToken == suNextFlipToken)
            sbCanFlip = true;
        if (entry.mpCallback)
            entry.mpCallback(entry.mpArgument);
        if (entry.muHasBreakpoint && sBreakpointQueue.muCount > 0)
        {
            if (sBreakpointQueue.Head().muReached)
                _advance();
            else
                sBreakpointQueue.Head().muReached = 1;
        }
    }
    suLastProcessedToken = token;
}

void WiiFrameSync::_onBreakPoint()
{
    if (sBreakpointQueue.muCount == 0)
        return;
    SBreakpointEntry& head = sBreakpointQueue.Head();
    if (head.muReached)
    {
        _advance();
        return;
    }
    head.muReached = 1;
    if (!head.muIsFlip)
        return; // held until its sync point or its critical section's end
    if (sFrameQueue.muCount > 0 && sFrameQueue.Head().mpBuffer == spDisplayedXFB)
        sbHeldForFreeBuffer = true; // the copy would overwrite what is on screen
    else
        _advance();
}

void WiiFrameSync::_onPreRetrace(uint32_t retraceCount)
{
    if (retraceCount - suLastRetraceFlippedOn >= suFlipRetraceInterval && sbCanFlip)
    {
        spDisplayedXFB = spDisplayedXFB == saXFB[0] ? saXFB[1] : saXFB[0];
        spDevice->ShowBuffer(spDisplayedXFB);
        sbCanFlip = false;
        suLastRetraceFlippedOn = retraceCount;
        sbJustFlipped = true;
    }
}

void WiiFrameSync::_onPostRetrace()
{
    if (sbHeldForFreeBuffer && sbJustFlipped)
    {
        _advance();
        sbHeldForFreeBuffer = false;
    }
    sbJustFlipped = false;
}

void WiiFrameSync::WaitForNextFrame()
{
    // The retraces this passes are taken at the next swap, by the thread that
    // holds the render context (which the FIFO and the GL fences need).
    Platform::GpuWaitForNextFrame(suFlipRetraceInterval);
}

void WiiFrameSync::Poll()
{
    if (_ready())
        spDevice->Poll();
}

void WiiFrameSync::WaitForGPUIdle()
{
    if (!_ready())
        return;
    spDevice->Flush();
    spDevice->Poll();
    for (int idle = 0; idle < kMaxIdleWaits; ++idle)
    {
        {
            InterruptsOff off;
            if (sSyncQueue.muCount == 0 && sFrameQueue.muCount == 0)
                return;
        }
        spDevice->WaitForEvent();
    }
    Log::Error("FrameSync", "the GPU did not go idle");
}

} // namespace Qorv
