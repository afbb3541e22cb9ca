#pragma once
// The render context: whichever thread holds it is the graphics thread. The
// main thread tries to take it once per frame; the error and loading screens
// take it from their own threads. Taking it makes the GPU context current on
// the taking thread.
#include <mutex>

namespace Qorv {

class RenderContext {
public:
    static RenderContext* smpCurrent; // null until the graphics system starts

    static RenderContext* Create(); // the one context of the program; makes it current

    bool _tryAcquire(); // without waiting; true when taken
    void _acquire();
    void _release();

    void BeginFrame(); // clears the frame to black
    void EndFrame();
    void SwapBuffers();
    void GetFrameBufferDimensions(unsigned int& width, unsigned int& height);
    bool IsSetUp() const; // a picture is being shown

    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

private:
    RenderContext() = default;

    std::mutex mMutex;
};

} // namespace Qorv
