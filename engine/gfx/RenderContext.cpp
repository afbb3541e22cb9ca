#include "engine/gfx/RenderContext.h"

#include "platform/GpuBackend.h"

namespace Qorv {

RenderContext* RenderContext::smpCurrent = nullptr;

RenderContext* RenderContext::Create()
{
    static RenderContext sContext;
    Platform::GpuStartup();
    // The starting thread holds the GPU context until it first acquires the
    // render context; drop it so that acquiring is the only way in.
    Platform::GpuReleaseCurrent();
    smpCurrent = &sContext;
    return smpCurrent;
}

bool RenderContext::_tryAcquire()
{
    if (!mMutex.try_lock())
        return false;
    Platform::GpuMakeCurrent();
    return true;
}

void RenderContext::_acquire()
{
    mMutex.lock();
    Platform::GpuMakeCurrent();
}

void RenderContext::_release()
{
    Platform::GpuReleaseCurrent();
    mMutex.unlock();
}

void RenderContext::BeginFrame()
{
    Platform::GpuClear(0, 0, 0, 255);
}

void RenderContext::EndFrame()
{
}

void RenderContext::SwapBuffers()
{
    Platform::GpuSwap();
}

void RenderContext::GetFrameBufferDimensions(unsigned int& width, unsigned int& height)
{
    Platform::GpuGetFrameSize(width, height);
}

bool RenderContext::IsSetUp() const
{
    return Platform::GpuIsUp();
}

} // namespace Qorv
