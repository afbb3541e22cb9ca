#pragma once
// Keeps the CPU, the GPU and the display in step over two display buffers.
// The CPU records a frame while the GPU executes an earlier one; at each
// frame's end the GPU copies the frame into one display buffer and a retrace
// shows it. Three kinds of event hold this together: draw-sync tokens (the
// GPU passed a point in the FIFO), FIFO breakpoints (the GPU stops at a point
// until released) and retraces. They come from a FrameSyncDevice; while the
// CPU side works on the queues ("interrupts off") they wait and are delivered
// in order when it is done.
#include "engine/core/system/StopWatch.h"

#include <cstdint>

namespace Qorv {

// What the protocol drives and is told by: the FIFO, the display copy, the
// video output, and a way to wait for the next event.
class FrameSyncDevice
{
public:
    virtual ~FrameSyncDevice() = default;
    virtual void SetDrawSync(uint16_t token) = 0;
    virtual void Flush() = 0;
    virtual uint32_t GetWritePointer() = 0;
    virtual void EnableBreakPoint(uint32_t writePointer) = 0;
    virtual void DisableBreakPoint() = 0;
    virtual void CopyDisp(void* displayBuffer, bool clear) = 0;
    // The video output shows this buffer from the current retrace on.
    virtual void ShowBuffer(void* displayBuffer) = 0;
    // Raises whatever events are due now (tokens of finished work, retraces
    // that have begun). Called with events enabled.
    virtual void Poll() = 0;
    // Blocks until at least one more event was raised (the GPU made progress
    // or a retrace began).
    virtual void WaitForEvent() = 0;
};

class WiiFrameSync
{
public:
    static constexpr uint32_t kFrameQueueSize = 2;
    static constexpr uint32_t kSyncQueueSize = 16;
    static constexpr uint32_t kBreakpointQueueSize = 1024;

    // Buffer 0 is shown, buffer 1 takes the first copy. A null device selects
    // the graphics library's (the FIFO and the host's display).
    static void Init(void* displayBuffer0, void* displayBuffer1, uint32_t flipRetraceInterval,
                     FrameSyncDevice* device = nullptr);
    // Runs the GPU dry and forgets every queued entry; the device is let go.
    static void Shutdown();
    static bool IsInitialised() { return spDevice != nullptr; }

    // callback(argument) runs once the GPU has passed every command issued so
    // far; withBreakpoint also holds the GPU just after the point until it ran.
    static void AddSyncPoint(void (*callback)(void*), void* argument, bool withBreakpoint);
    static void SignalCPUFrameStarted();
    static void SignalCPUFrameFinished();
    // Blocks while two finished frames wait to be shown.
    static void WaitForGPUToBeReady();
    // Between the outermost pair the GPU runs nothing issued after the begin.
    static void BeginCriticalSection();
    static void EndCriticalSection();

    static uint32_t GetCurrentFrame() { return suNumCPUFrames; }
    static uint32_t GetNumGPUFrames() { return suNumGPUFrames; }
    static bool IsFrameFinished(uint32_t frame);
    // Restarts the frame counters (for tests that look past 2^32 frames).
    static void SetFrameCounts(uint32_t cpuFrames, uint32_t gpuFrames);
    static unsigned GetFlipRetraceInterval() { return suFlipRetraceInterval; }
    static void SetFlipRetraceInterval(unsigned interval) { suFlipRetraceInterval = interval ? interval : 1; }
    static float GetLastFrameTime() { return sfLastFrameTime; }
    static void* GetDisplayedBuffer() { return spDisplayedXFB; }
    static void* GetCopyBuffer() { return spCopyXFB; }
    static uint32_t GetNumQueuedFrames() { return sFrameQueue.muCount; }
    static uint32_t GetNumPendingSyncPoints() { return sSyncQueue.muCount; }
    static uint32_t GetNumPendingBreakpoints() { return sBreakpointQueue.muCount; }
    static bool IsBreakpointEnabled() { return sbIsBreakpointEnabled; }

    // The end of a frame of the main loop: returns when the next may begin. A
    // frame that showed nothing waits for the next retrace instead of spinning;
    // a headless run moves its virtual retrace clock on by the flip interval.
    static void WaitForNextFrame();
    // Lets the GPU and the retraces move on until every queued frame and sync
    // point is through (at most a few retraces); for shutdown and for freeing
    // storage the GPU may read.
    static void WaitForGPUIdle();
    // Lets the device raise what is due (the render context does at each swap).
    static void Poll();
    // A finished frame waits for a retrace to be shown, or the GPU for a flip.
    static bool IsWaitingForRetrace() { return sbCanFlip || sbHeldForFreeBuffer; }

    // Events, from the device: delivered at once, or queued while the CPU
    // side holds the queues and delivered in order when it lets go.
    static void RaiseDrawSync(uint16_t token);
    static void RaiseBreakPoint();
    static void RaiseRetrace(uint32_t retraceCount); // the pre- and post-retrace pair

private:
    struct SFrameEntry
    {
        void* mpBuffer;
        uint16_t muToken;
    };
    struct SSyncEntry
    {
        void (*mpCallback)(void*);
        void* mpArgument;
        uint16_t muToken;
        uint8_t muHasBreakpoint;
    };
    struct SBreakpointEntry
    {
        uint32_t muWritePointer;
        uint8_t muIsFlip;
        uint8_t muReached;
    };
    // Push at the write index (both reset while empty), pop at the read index.
    template <typename T, uint32_t N>
    struct Ring
    {
        T maEntries[N];
        uint32_t muWrite = 0;
        uint32_t muRead = 0;
        uint32_t muCount = 0;
        bool IsFull() const { return muCount == N; }
        T& Head() { return maEntries[muRead]; }
        void Push(const T& entry)
        {
            if (muCount == 0)
                muWrite = muRead = 0;
            else
                muWrite = (muWrite + 1) % N;
            maEntries[muWrite] = entry;
            ++muCount;
        }
        T Pop()
        {
            T entry = maEntries[muRead];
            if (--muCount > 0)
                muRead = (muRead + 1) % N;
            return entry;
        }
        void Clear() { muWrite = muRead = muCount = 0; }
    };

    class InterruptsOff;
    friend class InterruptsOff;

    static bool _ready();
    static void _addSyncPoint(void (*callback)(void*), void* argument, bool withBreakpoint);
    static void _pushBreakpoint(bool isFlip);
    static void _makeRoom(uint32_t syncPoints, uint32_t breakpoints);
    static void _advance();
    static void _onDrawSync(uint16_t token);
    static void _onBreakPoint();
    static void _onPreRetrace(uint32_t retraceCount);
    static void _onPostRetrace();
    static void _deliverPending();
    static void _deliverRound();
    static void _frameStarted(void*);
    static void _frameFinished(void*);
    static void _gpuFrameDone(void*);

    static FrameSyncDevice* spDevice;
    static void* saXFB[2];
    static void* spDisplayedXFB;
    static void* spCopyXFB;
    static uint32_t suFlipRetraceInterval;
    static uint32_t suLastRetraceFlippedOn;
    static bool sbCanFlip;
    static bool sbJustFlipped;
    static bool sbHeldForFreeBuffer;
    static bool sbIsBreakpointEnabled;
    static uint16_t suNextSyncToken;
    static uint16_t suLastProcessedToken;
    static uint16_t suNextFlipToken;
    static uint32_t suNumCPUFrames;
    static uint32_t suNumGPUFrames;
    static uint32_t suCriticalSectionDepth;
    static SBreakpointEntry* spActiveCriticalSection;
    static StopWatch sFrameTimer;
    static float sfLastFrameTime;
    static Ring<SFrameEntry, kFrameQueueSize> sFrameQueue;
    static Ring<SSyncEntry, kSyncQueueSize> sSyncQueue;
    static Ring<SBreakpointEntry, kBreakpointQueueSize> sBreakpointQueue;
    static uint32_t suWakeups; // bumped by every flip entry's advance
};

// The name the rest of the engine knows it by.
using FrameSync = WiiFrameSync;

} // namespace Qorv
