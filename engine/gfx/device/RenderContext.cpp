#include "engine/gfx/device/RenderContext.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/RenderInternals.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"

namespace Qorv {

namespace {

constexpr uint32_t kFifoBytes = 1280 * 1024;

Memory::Token gFifoToken(Memory::kPermanent, "Gfx MEM1", 2, 0);

} // namespace

std::atomic<RenderContext*> RenderContext::smpCurrent{nullptr};

RenderContext* RenderContext::Create()
{
    static RenderContext sContext;
    static RenderContext* spContext = nullptr;
    if (!spContext)
    {
        spContext = &sContext;
        void* fifo = Memory::Malloc(kFifoBytes, &gFifoToken, 32);
        Gx::Init(fifo, fifo ? kFifoBytes : 0);
    }
    if (!Platform::GpuIsUp() && Platform::GpuStartup())
    {
        // The starting thread holds the GPU context until it first acquires the
        // render context; drop it so that acquiring is the only way in.
        Platform::GpuReleaseCurrent();
    }
    smpCurrent = spContext;
    return smpCurrent;
}

bool RenderContext::_tryAcquire()
{
    if (!mMutex.try_lock())
        return false;
    if (muDepth++ == 0)
        Platform::GpuMakeCurrent();
    return true;
}

void RenderContext::_acquire()
{
    mMutex.lock();
    if (muDepth++ == 0)
        Platform::GpuMakeCurrent();
}

void RenderContext::_release()
{
    if (--muDepth == 0)
        Platform::GpuReleaseCurrent();
    mMutex.unlock();
}

void RenderContext::Clear(const Color& colour)
{
    Gx::SetCopyClear(colour.r, colour.g, colour.b, colour.a);
}

void RenderContext::BeginFrame()
{
    _acquire();
    unsigned int width, height;
    GetFrameBufferDimensions(width, height);
    Gx::SetViewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

void RenderContext::EndFrame()
{
    RenderInternals::EnableDepthTest(true);
    RenderInternals::EnableDepthWrite(true);
    Gx::CopyDisp(true);
}

void RenderContext::SwapBuffers()
{
    Gx::Flush();
    Platform::GpuSetFlipInterval(FrameSync::GetFlipRetraceInterval());
    Platform::GpuSwap();
    _release();
}

void RenderContext::GetFrameBufferDimensions(unsigned int& width, unsigned int& height)
{
    Platform::GpuGetFrameSize(width, height);
}

bool RenderContext::IsSetUp() const
{
    return Platform::GpuIsUp();
}

bool RenderContext::ReadLastFrame(uint8_t* rgba, unsigned int width, unsigned int height)
{
    Gx::Flush();
    return Platform::GpuReadLastFrame(rgba, width, height);
}

} // namespace Qorv
