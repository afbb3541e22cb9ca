#pragma once
// The render context: whichever thread holds it is the graphics thread. The
// main thread tries to take it once per frame; the error and loading screens
// take it from their own threads. The lock is recursive: BeginFrame takes it
// once more and SwapBuffers gives that level back, so a thread that draws a
// frame holds it from BeginFrame to SwapBuffers even without taking it first.
// Taking the first level makes the GPU context current on the taking thread;
// giving back the last level releases it.
//
// Drawing goes into the graphics FIFO (platform/gx); SwapBuffers runs it and
// shows the frame.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace Qorv {

struct Color;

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

    std::recursive_mutex mMutex;
    unsigned int muDepth = 0; // levels held; written only by the holder
};

} // namespace Qorv
