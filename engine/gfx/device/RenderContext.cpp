#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/DeferredSkinning.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/GfxDebug.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/texture/Raster.h"
#include "platform/GpuBackend.h"
#include "platform/Log.h"
#include "platform/gx/Gx.h"
#include "platform/gx/Vi.h"

#include <new>
#include <utility>

namespace Qorv {

namespace {

// Retraces a display takes to settle on progressive output.
constexpr unsigned int kProgressiveSettleRetraces = 100;

// The frame-buffer rasters live as long as the context, whatever region is
// current when Init runs (a level's is emptied at the next flush).
Memory::Token gBufferToken(Memory::kPermanent, "Gfx frame buffers", Memory::kCategoryNone, 0);

// The one command FIFO of the device, allocated by the first Init.
void* gpFifo = nullptr;
// The display buffers live in the GPU backend; these only name them.
unsigned char gaDisplayBuffers[2];
uint32_t guFifoBytes = 0;

} // namespace

std::atomic<RenderContext*> RenderContext::smpCurrent{nullptr};
uint32_t RenderContext::muVerticalBlankInterval = 60;

RenderContext::RenderContext()
{
    for (Matrix4& matrix : maMatrices)
        matrix = Matrix4::IDENTITY;
    mWriteMask.mpCurrent = &mDefaultWriteMask;
    mAlphaTest.mpCurrent = &mDefaultAlphaTest;
    mColorTest.mpCurrent = &mDefaultColorTest;
    mDepthTest.mpCurrent = &mDefaultDepthTest;
    mScissorTest.mpCurrent = &mDefaultScissorTest;
    mStencilTest.mpCurrent = &mDefaultStencilTest;
    mBlend.mpCurrent = &mDefaultBlend;
    mLogicOp.mpCurrent = &mDefaultLogicOp;
    mDither.mpCurrent = &mDefaultDither;
    mFog.mpCurrent = &mDefaultFog;
    mTextureGlobal.mpCurrent = &mDefaultTextureGlobal;
    for (uint32_t unit = 0; unit < kTextureUnits; ++unit)
    {
        maTexture[unit].mpCurrent = &mDefaultTexture;
        maTextureLod[unit].mpCurrent = &mDefaultTextureLod;
        maTextureStage[unit].mpCurrent = &mDefaultTextureStage;
        maTextureTransform[unit].mpCurrent = &mDefaultTextureTransform;
    }
    mLightingGlobal.mpCurrent = &mDefaultLightingGlobal;
    for (SSlot<LightState>& light : maLight)
        light.mpCurrent = &mDefaultLight;
    mMaterial.mpCurrent = &mDefaultMaterial;
    mAntialiasing.mpCurrent = &mDefaultAntialiasing;
    mNormal.mpCurrent = &mDefaultNormal;
    mCulling.mpCurrent = &mDefaultCulling;
    mShadeMode.mpCurrent = &mDefaultShadeMode;
    mClip.mpCurrent = &mDefaultClip;
    mSkin.mpCurrent = &mDefaultSkin;
}

RenderContext::~RenderContext()
{
    for (Raster*& raster : mapBuffers)
    {
        if (raster)
            raster->RemoveRef();
        raster = nullptr;
    }
}

// The context lives for the whole run, so it is not taken from a memory
// region: the first caller may run while a level's region is current, which
// the next flush empties.
RenderContext* RenderContext::Create()
{
    alignas(16) static unsigned char sStorage[sizeof(RenderContext)];
    static RenderContext* spContext = nullptr;
    if (!spContext)
        spContext = new (sStorage) RenderContext();
    return spContext;
}

void RenderContext::SetCurrent(RenderContext* context)
{
    RenderContext* previous = GetCurrent();
    if (previous)
        previous->_acquire();
    RasterBinder::SetCurrent(context ? &context->mRasterBinder : nullptr);
    smpCurrent = context;
    if (previous)
        previous->_release();
}

// Waiting for the GPU runs the FIFO: only while holding the context. A
// thread that did not have the GPU gives it back (a loading screen may be
// waiting for it while this thread goes on to join it).
void RenderContext::Cleanup()
{
    bool had;
    {
        std::lock_guard<std::mutex> lock(mGpuMutex);
        had = mGpuOwner == std::this_thread::get_id();
    }
    _acquire();
    for (uint32_t unit = 0; unit < kTextureUnits; ++unit)
        mRasterBinder.BindAsTexture(unit, nullptr);
    WiiDmaResourceManager::FlushAllDmaResources();
    _release();
    if (!had)
        HandOverGpu();
}

// The mode follows the television format, with progressive output when the
// console's setting asks for it and a component cable is present.
void RenderContext::_setupVideo(uint32_t& width, uint32_t& efbHeight)
{
    Vi::Init();
    const bool progressive = Vi::GetProgressiveSetting() == 1 && Vi::GetDtvStatus() == 1;
    // A display that was not showing progressive output needs time to lock on to it.
    bool settle = false;
    const Vi::RenderMode* mode = &Vi::kNtsc480IntDf;
    muVerticalBlankInterval = 60;
    switch (Vi::GetTvFormat())
    {
        case Vi::kTvNtsc:
        case Vi::kTvMpal:
            mode = progressive ? &Vi::kNtsc480Prog : &Vi::kNtsc480IntDf;
            settle = progressive;
            break;
        case Vi::kTvPal:
        case Vi::kTvEurgb60:
            settle = progressive;
            if (progressive)
                mode = &Vi::kEurgb60Hz480Prog;
            else if (Vi::GetTvFormat() == Vi::kTvEurgb60)
                mode = &Vi::kEurgb60Hz480IntDf;
            else
            {
                mode = &Vi::kPal528IntDf;
                muVerticalBlankInterval = 50;
            }
            break;
        default:
            break;
    }
    settle = settle && Vi::GetScanMode() != Vi::kScanProgressive;
    width = mode->muFbWidth;
    efbHeight = mode->muEfbHeight;
    SetViewport(Vector4(0.0f, 0.0f, float(width), float(efbHeight)));
    Gx::SetScissor(0, 0, width, efbHeight);
    Gx::SetDispCopySrc(0, 0, width, efbHeight);
    const uint32_t lines = Gx::SetDispCopyYScale(Gx::GetYScaleFactor(efbHeight, mode->muXfbHeight));
    Gx::SetDispCopyDst(width, lines);
    Gx::SetCopyFilter(mode->mbAntialias, true);
    if (mode->mbAntialias)
    {
        Gx::SetPixelFormat(Gx::kPixelRgb565Z16);
        muColorDepth = 16;
    }
    else
    {
        Gx::SetPixelFormat(Gx::kPixelRgb8Z24);
        muColorDepth = 24;
    }
    Gx::SetColorUpdate(true);
    Gx::SetCopyClear(0, 0, 0, 255, 0xFFFFFF);
    // Both display buffers start cleared, the back one first.
    Gx::CopyDisp(true);
    Gx::CopyDisp(true);
    Gx::DrawDone();
    Vi::Configure(*mode);
    if (settle)
        Platform::GpuWaitForRetraces(kProgressiveSettleRetraces);
}

// The display rasters wrap display buffers 0 (front) and 1 (back), whose
// pixels live in the GPU backend; the third stands for the depth buffer.
void RenderContext::_setupBuffers(uint32_t width, uint32_t efbHeight)
{
    std::lock_guard<std::mutex> lock(mBufferMutex);
    const BufferHandle order[kBufferCount] = {kBufferFront, kBufferBack, kBufferDepth};
    for (BufferHandle handle : order)
    {
        Raster*& raster = mapBuffers[handle];
        if (!raster)
            raster = Raster::Create(&gBufferToken);
        if (!raster)
            continue;
        if (handle == kBufferDepth)
            raster->SetupAsZBuffer(width, efbHeight);
        else
            raster->SetupAsFramebuffer(nullptr, width, efbHeight);
    }
}

Raster* RenderContext::GetFrameBuffer(BufferHandle handle)
{
    if (handle >= kBufferCount)
        return nullptr;
    std::lock_guard<std::mutex> lock(mBufferMutex);
    Raster* raster = mapBuffers[handle];
    if (raster)
        raster->AddRef();
    return raster;
}

bool RenderContext::Init(const RenderContextInit& settings)
{
    if (!gpFifo)
    {
        const uint32_t bytes = settings.muFifoSizeKB * 1024;
        gpFifo = bytes ? Memory::Malloc(bytes, &GfxOsMemTokenWiiMEM1, 32) : nullptr;
        if (!gpFifo)
        {
            Log::Error("Gfx", "RenderContext::Init: no room for a command FIFO of %u KB", settings.muFifoSizeKB);
            return false;
        }
        guFifoBytes = bytes;
    }
    if (!WiiDmaResourceManager::AllocArena(settings.muDmaArenaSizeKB * 1024))
        Log::Warning("Gfx", "RenderContext::Init: no per-frame arena of %u KB", settings.muDmaArenaSizeKB);
    WiiFrameSync::Shutdown(); // a second Init starts the protocol over on the new FIFO
    if (Gx::IsInitialized())
        Gx::Flush();
    Gx::Init(gpFifo, guFifoBytes);
    // Starting leaves the GPU context current on this thread, which keeps it.
    if (!Platform::GpuIsUp() && Platform::GpuStartup())
    {
        std::lock_guard<std::mutex> lock(mGpuMutex);
        mGpuOwner = std::this_thread::get_id();
    }
    mKeeper = std::this_thread::get_id();
    RenderInternals::Reset();
    uint32_t width = 0, efbHeight = 0;
    _setupVideo(width, efbHeight);
    _setupBuffers(width, efbHeight);
    muDisplayIndex = 0;
    WiiFrameSync::Init(&gaDisplayBuffers[0], &gaDisplayBuffers[1], settings.muFlipRetraceInterval);
    // Culling state mode 0 culls the hardware's front faces.
    mDefaultCulling.mbModified = false;
    mDefaultCulling.mbEnabled = settings.mbCullingEnabled;
    if (!mDefaultCulling.mbEnabled)
        RenderInternals::sBackfaceCullingMode = kCullingNone;
    else
        RenderInternals::sBackfaceCullingMode = mDefaultCulling.muMode == 1 ? kCullingBack : kCullingFront;
    Gx::SetCullMode(!mDefaultCulling.mbEnabled ? Gx::kCullNone
                                               : (mDefaultCulling.muMode == 1 ? Gx::kCullBack : Gx::kCullFront));
    Gx::SetNumChans(1);
    mbInitialised = true;
    return true;
}

void RenderContext::SetViewport(const Vector4& viewport)
{
    mViewport = viewport;
    Gx::SetViewport(viewport.x, viewport.y, viewport.z, viewport.w, 0.0f, 1.0f);
}

namespace {

// The hardware's column-vector form: the first three rows of the transpose.
void toRows(const Matrix4& m, float rows[3][4])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = m(c, r);
}

} // namespace

void RenderContext::_loadMatrices(const Matrix4& normalWorld, const Matrix4& world)
{
    Matrix4 modelView;
    MatrixMult(modelView, world, maMatrices[kMatrixView]);
    float rows[3][4];
    toRows(modelView, rows);
    Gx::LoadPosMtxImm(rows, 0);
    if (&normalWorld != &world)
    {
        MatrixMult(modelView, normalWorld, maMatrices[kMatrixView]);
        toRows(modelView, rows);
    }
    float inverse[3][4];
    // A singular matrix keeps the previous normal matrix rather than loading garbage.
    if (!Gx::MtxInvXpose(rows, inverse))
        return;
    float normal[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            normal[r][c] = inverse[r][c];
    Gx::LoadNrmMtxImm(normal, 0);
}

void RenderContext::SetWorldMatrix(const Matrix4& world)
{
    maMatrices[kMatrixWorld] = world;
    _loadMatrices(maMatrices[kMatrixWorld], maMatrices[kMatrixWorld]);
}

void RenderContext::SetWorldMatrix(const Matrix4& normalWorld, const Matrix4& world)
{
    maMatrices[kMatrixWorld] = world;
    _loadMatrices(normalWorld, maMatrices[kMatrixWorld]);
}

void RenderContext::_dispatchTextureUnit(uint64_t mask, uint32_t unit)
{
    if ((mask & (kDirtyTexture0 << unit)) && maTexture[unit].mpCurrent)
    {
        maTexture[unit].mpCurrent->Dispatch(unit);
        maTexture[unit].mpLast = maTexture[unit].mpCurrent;
    }
    if ((mask & (kDirtyTextureStage0 << unit)) && maTextureStage[unit].mpCurrent)
    {
        maTextureStage[unit].mpCurrent->Dispatch(unit);
        maTextureStage[unit].mpLast = maTextureStage[unit].mpCurrent;
    }
    if ((mask & (kDirtyTextureTransform0 << unit)) && maTextureTransform[unit].mpCurrent)
    {
        maTextureTransform[unit].mpCurrent->Dispatch();
        maTextureTransform[unit].mpLast = maTextureTransform[unit].mpCurrent;
    }
}

namespace {

template <typename T>
void send(T& slot, uint64_t mask, uint64_t bit)
{
    if (!(mask & bit))
        return;
    slot.mpCurrent->Dispatch();
    slot.mpLast = slot.mpCurrent;
}

} // namespace

// Bit order, except that each texture unit's texture, stage and transform go together.
void RenderContext::_dispatch()
{
    const uint64_t mask = muDirtyMask;
    send(mWriteMask, mask, kDirtyWriteMask);
    send(mAlphaTest, mask, kDirtyAlphaTest);
    send(mColorTest, mask, kDirtyColorTest);
    send(mDepthTest, mask, kDirtyDepthTest);
    send(mScissorTest, mask, kDirtyScissorTest);
    send(mStencilTest, mask, kDirtyStencilTest);
    send(mBlend, mask, kDirtyBlend);
    send(mLogicOp, mask, kDirtyLogicOp);
    send(mDither, mask, kDirtyDither);
    send(mFog, mask, kDirtyFog);
    send(mTextureGlobal, mask, kDirtyTextureGlobal);
    for (uint32_t unit = 0; unit < kTextureUnits; ++unit)
        _dispatchTextureUnit(mask, unit);
    send(mLightingGlobal, mask, kDirtyLightingGlobal);
    for (uint32_t unit = 0; unit < kLightUnits; ++unit)
        if ((mask & (kDirtyLight0 << unit)) && maLight[unit].mpCurrent)
        {
            maLight[unit].mpCurrent->Dispatch(unit, maMatrices[kMatrixView]);
            maLight[unit].mpLast = maLight[unit].mpCurrent;
        }
    send(mMaterial, mask, kDirtyMaterial);
    send(mAntialiasing, mask, kDirtyAntialiasing);
    send(mNormal, mask, kDirtyNormal);
    send(mCulling, mask, kDirtyCulling);
    send(mShadeMode, mask, kDirtyShadeMode);
    send(mClip, mask, kDirtyClip);
    send(mSkin, mask, kDirtySkin);
    muDirtyMask = 0;
}

void RenderContext::Clear(uint32_t flags, const ClearValues& values)
{
    if (flags & kClearColor)
        Gx::SetCopyClear(values.mColor.r, values.mColor.g, values.mColor.b, values.mColor.a, 0xFFFFFF);
}

void RenderContext::Clear(const Color& colour)
{
    ClearValues values;
    values.mColor = colour;
    Clear(kClearColor, values);
}

uint32_t RenderContext::BeginOcclusionQuery()
{
    uint32_t slot = 0;
    while (slot < kMaxOcclusionQueries && maQueries[slot].muState != kQueryFree &&
           maQueries[slot].muState != kQueryAbandoned)
        ++slot;
    if (slot == kMaxOcclusionQueries)
        return muCurrentQuery;
    maQueries[slot].muState = kQueryOpen;
    muCurrentQuery = slot;
    // Count what the geometry would cover without drawing it.
    RenderInternals::SetZCompLoc(1);
    Gx::SetColorUpdate(false);
    Gx::SetNumTevStages(1);
    Gx::SetTevOrder(0, Gx::kTexCoordNull, Gx::kTexMapNull, Gx::kChannelColor0A0);
    Gx::SetTevOp(0, Gx::kTevPassClr);
    RenderInternals::suNumTevStages = 1;
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicNoOp);
    RenderInternals::SetBackfaceCulling(kCullingNone);
    RenderInternals::sbZTest = true;
    RenderInternals::seZCompareFunc = Gx::kCompareLEqual;
    RenderInternals::sbZUpdate = false;
    RenderInternals::UpdateZMode();
    Gx::ClearPixMetric();
    Gx::PixModeSync();
    return slot;
}

// Without an open query there is nothing to end (a Begin that found every slot busy).
void RenderContext::EndOcclusionQuery()
{
    if (muCurrentQuery >= kMaxOcclusionQueries)
        return;
    maQueries[muCurrentQuery].muState = kQueryPending;
    FrameSync::AddSyncPoint(&_onQueryComplete, &maQueries[muCurrentQuery], true);
    Gx::SetColorUpdate(true);
    muCurrentQuery = kNoQuery;
}

void RenderContext::_onQueryComplete(void* argument)
{
    SQuery* query = static_cast<SQuery*>(argument);
    if (query->muState == kQueryAbandoned)
        return;
    Gx::PixMetric metric;
    Gx::ReadPixMetric(metric);
    query->mfResult = metric.muTopIn ? float(metric.muTopOut) / float(metric.muTopIn) : 0.0f;
    query->muState = kQueryComplete;
}

void RenderContext::AbandonOcclusionQuery(uint32_t query)
{
    if (query >= kMaxOcclusionQueries)
        return;
    maQueries[query].muState = kQueryAbandoned;
    maQueries[query].mfResult = 0.0f;
}

RenderContext::EQueryState RenderContext::GetOcclusionQueryResults(uint32_t query, float& result)
{
    if (query >= kMaxOcclusionQueries)
        return kQueryFree;
    result = 0.0f;
    SQuery& slot = maQueries[query];
    const EQueryState found = static_cast<EQueryState>(slot.muState);
    if (found == kQueryComplete)
    {
        result = slot.mfResult;
        slot.muState = kQueryFree;
    }
    return found;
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

void RenderContext::BeginFrame()
{
    _acquire();
    WiiFrameSync::WaitForGPUToBeReady();
    Gx::InvalidateTexAll();
    Gx::InvalidateVtxCache();
    WiiFrameSync::SignalCPUFrameStarted();
    // Screens that draw without a camera expect the whole frame.
    unsigned int width, height;
    GetFrameBufferDimensions(width, height);
    SetViewport(Vector4(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    // Skinned meshes queued while the frame was prepared deform before any draw.
    WiiDeferredSkinningManager::ProcessDeferredSkinning();
}

void RenderContext::EndFrame()
{
    RenderInternals::sbZTest = true;
    RenderInternals::seZCompareFunc = Gx::kCompareLEqual;
    RenderInternals::sbZUpdate = true;
    RenderInternals::UpdateZMode();
    Gx::SetColorUpdate(true);
    GfxDebug::WiiCommitStrings();
    if (WiiFrameSync::IsInitialised())
        WiiFrameSync::SignalCPUFrameFinished(); // issues the display copy
    else
        Gx::CopyDisp(true);
}

void RenderContext::SwapBuffers()
{
    Gx::Flush();
    // The picture is shown by the flip at a retrace; without the protocol, now.
    if (!WiiFrameSync::IsInitialised())
        Platform::GpuSwap();
    WiiFrameSync::Poll();
    WiiDmaResourceManager::OnBufferSwap();
    muDisplayIndex ^= 1;
    {
        std::lock_guard<std::mutex> lock(mBufferMutex);
        std::swap(mapBuffers[kBufferFront], mapBuffers[kBufferBack]);
    }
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

// The frames still queued are let through first, retraces and flips included,
// so the picture is the last frame ended, whatever the host's timing.
bool RenderContext::ReadLastFrame(uint8_t* rgba, unsigned int width, unsigned int height)
{
    Gx::Flush();
    WiiFrameSync::WaitForGPUIdle();
    return Platform::GpuReadLastFrame(rgba, width, height);
}

} // namespace Qorv
