#pragma once
// The render context: whichever thread holds it is the graphics thread. The
// main thread tries to take it once per frame; the error and loading screens
// take it from their own threads. The lock is recursive: BeginFrame takes it
// once more and SwapBuffers gives that level back, so a thread that draws a
// frame holds it from BeginFrame to SwapBuffers even without taking it first.
//
// The GPU context can be current on one thread at a time, and only that thread
// can let it go. The thread that created the context (the frame loop's) keeps
// it between frames, so a frame costs no context switch. Another thread that
// takes the lock waits until the keeper hands it over, which the keeper does
// when it finds the lock taken, before it blocks on the lock, when it sees the
// request at its next release, and by HandOverGpu. The other threads let the
// GPU context go whenever they give back their last level.
//
// Drawing goes into the graphics FIFO (platform/gx); SwapBuffers runs it and
// shows the frame.
#include "engine/gfx/device/Color.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Qorv {

struct RenderContextInit;

class RenderContext
{
public:
    // Null until the graphics system starts; the kernel monitor thread reads it.
    static std::atomic<RenderContext*> smpCurrent;

    // The one context of the program, with its command FIFO; makes it current.
    static RenderContext* Create();

    bool _tryAcquire(); // without waiting; true when taken (also by the thread that holds it)
    void _acquire();
    void _release();
    // Lets the GPU context go if the calling thread keeps it between frames; for
    // the frame loop before it stops drawing for long (a level load, whose
    // loading screen draws from its own threads). Not while holding the lock.
    void HandOverGpu();

    // The colour the frame is cleared to by the next display copy (at EndFrame).
    void Clear(const Color& colour);
    void BeginFrame();  // takes the lock
    void EndFrame();    // copies the frame for display and clears it
    void SwapBuffers(); // runs the recorded commands, shows the frame, gives the lock back
    static void GetFrameBufferDimensions(unsigned int& width, unsigned int& height);
    bool IsSetUp() const; // a picture is being shown

    // The last frame shown, RGBA8 rows from the top, width x height of the frame
    // buffer. Only by the holder of the lock; false without video.
    bool ReadLastFrame(uint8_t* rgba, unsigned int width, unsigned int height);

    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

private:
    RenderContext() = default;

    bool _takeGpu(bool wait); // by the holder of the first level; false when another thread keeps it

    std::recursive_mutex mMutex;
    unsigned int muDepth = 0; // levels held; written only by the holder
    std::thread::id mKeeper;  // keeps the GPU context between frames: the creating thread

    std::mutex mGpuMutex; // guards the two below
    std::condition_variable mGpuFree;
    std::thread::id mGpuOwner; // the GPU context is current there; none when not current anywhere
    bool mbGpuWanted = false;  // a thread holding the lock waits for the owner to let go

public:
    // What a clear leaves behind; only the colour acts, at the next display copy.
    struct ClearValues
    {
        Color mColor;
        float mfDepth;
        uint32_t muStencil;
    };
    static constexpr uint32_t kClearColor = 0x1;
    static constexpr uint32_t kClearDepth = 0x2;
    static constexpr uint32_t kClearStencil = 0x4;

    // Device set-up from the settings: the flip interval so far.
    void Init(const RenderContextInit& settings);
    bool IsInitialized() const { return mbInitialized; }
    static void SetCurrent(RenderContext* context);
    static RenderContext* GetCurrent() { return smpCurrent; }
    void Clear(uint32_t flags, const ClearValues& values);
    // Sends the dirty render states; no state is kept yet.
    void DispatchState(bool);
    // Unbinds the texture units and releases the DMA resources; none are kept yet.
    void Cleanup();

private:
    bool mbInitialized = false;
};

// The settings a render context is set up from. Sizes in KB.
struct RenderContextInit
{
    uint32_t muWidth = 640;
    uint32_t muHeight = 480;
    uint32_t muWord = 0;
    bool mbCullingEnabled = false;
    uint32_t muFifoSize = 256;
    uint32_t muDmaArenaSize = 512;
    uint32_t muFlipRetraceInterval = 2;
};

} // namespace Qorv
