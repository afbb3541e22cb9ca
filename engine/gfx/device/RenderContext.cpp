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
    // Starting leaves the GPU context current on this thread, which keeps it.
    if (!Platform::GpuIsUp() && Platform::GpuStartup())
    {
        std::lock_guard<std::mutex> lock(spContext->mGpuMutex);
        spContext->mGpuOwner = std::this_thread::get_id();
    }
    spContext->mKeeper = std::this_thread::get_id();
    smpCurrent = spContext;
    return smpCurrent;
}

bool RenderContext::_takeGpu(bool wait)
{
    if (!Platform::GpuIsUp())
        return true;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mGpuMutex);
    if (mGpuOwner == self)
        return true;
    if (mGpuOwner != std::thread::id())
    {
        mbGpuWanted = true;
        if (!wait)
            return false;
        mGpuFree.wait(lock, [this] { return mGpuOwner == std::thread::id(); });
    }
    mbGpuWanted = false;
    Platform::GpuMakeCurrent();
    mGpuOwner = self;
    return true;
}

void RenderContext::HandOverGpu()
{
    std::lock_guard<std::mutex> lock(mGpuMutex);
    if (mGpuOwner != std::this_thread::get_id())
        return;
    Platform::GpuReleaseCurrent();
    mGpuOwner = std::thread::id();
    mGpuFree.notify_all();
}

bool RenderContext::_tryAcquire()
{
    if (!mMutex.try_lock())
    {
        // The holder is about to draw and may be waiting for the GPU context.
        HandOverGpu();
        return false;
    }
    if (muDepth == 0 && !_takeGpu(false))
    {
        mMutex.unlock();
        return false;
    }
    ++muDepth;
    return true;
}

void RenderContext::_acquire()
{
    if (!mMutex.try_lock())
    {
        // Never wait for the lock while keeping what its holder may be waiting for.
        HandOverGpu();
        mMutex.lock();
    }
    if (muDepth == 0)
        _takeGpu(true);
    ++muDepth;
}

void RenderContext::_release()
{
    if (--muDepth == 0)
    {
        bool keep = std::this_thread::get_id() == mKeeper;
        if (keep)
        {
            std::lock_guard<std::mutex> lock(mGpuMutex);
            keep = !mbGpuWanted;
        }
        if (!keep)
            HandOverGpu();
    }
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

void RenderContext::Init(const RenderContextInit& settings)
{
    FrameSync::SetFlipRetraceInterval(settings.muFlipRetraceInterval);
    mbInitialized = true;
}

void RenderContext::SetCurrent(RenderContext* context)
{
    smpCurrent = context;
}

void RenderContext::Clear(uint32_t flags, const ClearValues& values)
{
    if (flags & kClearColor)
        Clear(values.mColor);
}

void RenderContext::DispatchState(bool)
{}

void RenderContext::Cleanup()
{}

} // namespace Qorv
