#pragma once
// The render context: the device. It owns the command FIFO, the three
// transform matrices, the viewport, the occlusion queries, the lock that
// serialises all drawing and the render-state machine. Drawing code points
// the context at state objects (RenderState.h) and calls DispatchState before
// drawing; only kinds marked in the 64-bit dirty mask are sent, and a kind is
// marked only when its object differs from the one last sent or is modified,
// so setting an unchanged state again costs nothing at dispatch. The
// program's one context is made by Create and Init and made current with
// SetCurrent (the game's start-up hook does this).
//
// Whichever thread holds the context is the graphics thread. The main thread
// tries to take it once per frame; the error and loading screens take it from
// their own threads. The lock is recursive: BeginFrame takes it once more and
// SwapBuffers gives that level back, so a thread that draws a frame holds it
// from BeginFrame to SwapBuffers even without taking it first.
//
// The GPU context can be current on one thread at a time, and only that thread
// can let it go. The thread that set the context up (the frame loop's) keeps
// it between frames, so a frame costs no context switch. Another thread that
// takes the lock waits until the keeper hands it over, which the keeper does
// when it finds the lock taken, before it blocks on the lock, when it sees the
// request at its next release, and by HandOverGpu. The other threads let the
// GPU context go whenever they give back their last level.
//
// Drawing goes into the graphics FIFO (platform/gx); SwapBuffers runs it and
// shows the frame.
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContextInit.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/texture/RasterBinder.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Qorv {

class Raster;

class RenderContext
{
public:
    enum MatrixHandle : uint32_t
    {
        kMatrixProjection = 0,
        kMatrixWorld = 1,
        kMatrixView = 2,
    };

    enum BufferHandle : uint32_t
    {
        kBufferBack = 0,  // filled by the next frame copy
        kBufferFront = 1, // the last frame copied
        kBufferDepth = 2,
    };

    // Clear flags; only the colour acts on this device.
    enum : uint32_t
    {
        kClearColor = 1,
        kClearDepth = 2,
        kClearStencil = 4,
    };

    struct ClearValues
    {
        Color mColor;
        float mfDepth = 1.0f;
        uint32_t muStencil = 0;
    };

    enum EQueryState : uint32_t
    {
        kQueryFree = 0,
        kQueryOpen = 1,
        kQueryPending = 2,
        kQueryComplete = 3,
        kQueryAbandoned = 5,
    };
    static constexpr uint32_t kBufferCount = 3;
    static constexpr uint32_t kNoQuery = 0xFFFFFFFFu;
    static constexpr uint32_t kMaxOcclusionQueries = 4;

    static constexpr uint32_t kTextureUnits = 2;
    static constexpr uint32_t kLightUnits = 4;

    // Dirty-mask bits. The bits between and above these name no kind and send nothing.
    static constexpr uint64_t kDirtyWriteMask = 1ull << 0;
    static constexpr uint64_t kDirtyAlphaTest = 1ull << 1;
    static constexpr uint64_t kDirtyColorTest = 1ull << 2;
    static constexpr uint64_t kDirtyDepthTest = 1ull << 3;
    static constexpr uint64_t kDirtyScissorTest = 1ull << 4;
    static constexpr uint64_t kDirtyStencilTest = 1ull << 5;
    static constexpr uint64_t kDirtyBlend = 1ull << 6;
    static constexpr uint64_t kDirtyLogicOp = 1ull << 7;
    static constexpr uint64_t kDirtyDither = 1ull << 8;
    static constexpr uint64_t kDirtyFog = 1ull << 9;
    static constexpr uint64_t kDirtyTextureGlobal = 1ull << 10;
    static constexpr uint64_t kDirtyTexture0 = 1ull << 11; // unit 1 the next bit
    static constexpr uint64_t kDirtyTextureStage0 = 1ull << 15;
    static constexpr uint64_t kDirtyTextureTransform0 = 1ull << 19;
    static constexpr uint64_t kDirtyLightingGlobal = 1ull << 23;
    static constexpr uint64_t kDirtyLight0 = 1ull << 24; // lights 1 to 3 the next bits
    static constexpr uint64_t kDirtyMaterial = 1ull << 28;
    static constexpr uint64_t kDirtyAntialiasing = 1ull << 29;
    static constexpr uint64_t kDirtyNormal = 1ull << 30;
    static constexpr uint64_t kDirtyCulling = 1ull << 31;
    static constexpr uint64_t kDirtyShadeMode = 1ull << 32;
    static constexpr uint64_t kDirtyClip = 1ull << 33;
    static constexpr uint64_t kDirtySkin = 1ull << 34;

    // The current context; null until the graphics system starts. The kernel
    // monitor thread reads it.
    static std::atomic<RenderContext*> smpCurrent;
    static uint32_t muVerticalBlankInterval; // retraces a second: 60, 50 in the PAL 528-line mode

    // The program's one context: built by the first call, returned by later ones.
    static RenderContext* Create();
    // Device set-up: command FIFO, video mode, display copy, pixel format,
    // the frame-buffer rasters, culling from the settings. False, with the
    // context left unusable, when the FIFO cannot be allocated. A second Init
    // keeps the first FIFO and the rasters (resized to the new mode). Switching
    // to progressive output waits 100 retraces for the display to settle.
    bool Init(const RenderContextInit& settings);
    bool IsInitialised() const { return mbInitialised; }
    // Swaps in a context while holding the previous one's lock, so no thread is drawing with it.
    static void SetCurrent(RenderContext* context);
    static RenderContext* GetCurrent() { return smpCurrent.load(std::memory_order_relaxed); }
    // Unbinds textures and releases the DMA resources (a level flush).
    void Cleanup();

    // State: a setter stores the object as current and marks its kind dirty
    // when it is not the object last sent or is modified. Per-unit textures
    // and lights may be null: their dispatch is skipped.
    void SetWriteMaskState(WriteMaskState* state) { _set(mWriteMask, state, kDirtyWriteMask); }
    void SetDefaultWriteMaskState() { _set(mWriteMask, &mDefaultWriteMask, kDirtyWriteMask); }
    WriteMaskState* GetWriteMaskState() const { return mWriteMask.mpCurrent; }
    WriteMaskState* GetDefaultWriteMaskState() { return &mDefaultWriteMask; }
    const WriteMaskState* GetDefaultWriteMaskState() const { return &mDefaultWriteMask; }
    void SetAlphaTestState(AlphaTestState* state) { _set(mAlphaTest, state, kDirtyAlphaTest); }
    void SetDefaultAlphaTestState() { _set(mAlphaTest, &mDefaultAlphaTest, kDirtyAlphaTest); }
    AlphaTestState* GetAlphaTestState() const { return mAlphaTest.mpCurrent; }
    AlphaTestState* GetDefaultAlphaTestState() { return &mDefaultAlphaTest; }
    const AlphaTestState* GetDefaultAlphaTestState() const { return &mDefaultAlphaTest; }
    void SetColorTestState(ColorTestState* state) { _set(mColorTest, state, kDirtyColorTest); }
    void SetDefaultColorTestState() { _set(mColorTest, &mDefaultColorTest, kDirtyColorTest); }
    ColorTestState* GetColorTestState() const { return mColorTest.mpCurrent; }
    ColorTestState* GetDefaultColorTestState() { return &mDefaultColorTest; }
    const ColorTestState* GetDefaultColorTestState() const { return &mDefaultColorTest; }
    void SetDepthTestState(DepthTestState* state) { _set(mDepthTest, state, kDirtyDepthTest); }
    void SetDefaultDepthTestState() { _set(mDepthTest, &mDefaultDepthTest, kDirtyDepthTest); }
    DepthTestState* GetDepthTestState() const { return mDepthTest.mpCurrent; }
    DepthTestState* GetDefaultDepthTestState() { return &mDefaultDepthTest; }
    const DepthTestState* GetDefaultDepthTestState() const { return &mDefaultDepthTest; }
    void SetScissorTestState(ScissorTestState* state) { _set(mScissorTest, state, kDirtyScissorTest); }
    void SetDefaultScissorTestState() { _set(mScissorTest, &mDefaultScissorTest, kDirtyScissorTest); }
    ScissorTestState* GetScissorTestState() const { return mScissorTest.mpCurrent; }
    ScissorTestState* GetDefaultScissorTestState() { return &mDefaultScissorTest; }
    const ScissorTestState* GetDefaultScissorTestState() const { return &mDefaultScissorTest; }
    void SetStencilTestState(StencilTestState* state) { _set(mStencilTest, state, kDirtyStencilTest); }
    void SetDefaultStencilTestState() { _set(mStencilTest, &mDefaultStencilTest, kDirtyStencilTest); }
    StencilTestState* GetStencilTestState() const { return mStencilTest.mpCurrent; }
    StencilTestState* GetDefaultStencilTestState() { return &mDefaultStencilTest; }
    const StencilTestState* GetDefaultStencilTestState() const { return &mDefaultStencilTest; }
    void SetBlendState(BlendState* state) { _set(mBlend, state, kDirtyBlend); }
    void SetDefaultBlendState() { _set(mBlend, &mDefaultBlend, kDirtyBlend); }
    BlendState* GetBlendState() const { return mBlend.mpCurrent; }
    BlendState* GetDefaultBlendState() { return &mDefaultBlend; }
    const BlendState* GetDefaultBlendState() const { return &mDefaultBlend; }
    void SetLogicOpState(LogicOpState* state) { _set(mLogicOp, state, kDirtyLogicOp); }
    void SetDefaultLogicOpState() { _set(mLogicOp, &mDefaultLogicOp, kDirtyLogicOp); }
    LogicOpState* GetLogicOpState() const { return mLogicOp.mpCurrent; }
    LogicOpState* GetDefaultLogicOpState() { return &mDefaultLogicOp; }
    const LogicOpState* GetDefaultLogicOpState() const { return &mDefaultLogicOp; }
    void SetDitherState(DitherState* state) { _set(mDither, state, kDirtyDither); }
    void SetDefaultDitherState() { _set(mDither, &mDefaultDither, kDirtyDither); }
    DitherState* GetDitherState() const { return mDither.mpCurrent; }
    DitherState* GetDefaultDitherState() { return &mDefaultDither; }
    const DitherState* GetDefaultDitherState() const { return &mDefaultDither; }
    void SetFogState(FogState* state) { _set(mFog, state, kDirtyFog); }
    void SetDefaultFogState() { _set(mFog, &mDefaultFog, kDirtyFog); }
    FogState* GetFogState() const { return mFog.mpCurrent; }
    FogState* GetDefaultFogState() { return &mDefaultFog; }
    const FogState* GetDefaultFogState() const { return &mDefaultFog; }
    void SetTextureGlobalState(TextureGlobalState* state) { _set(mTextureGlobal, state, kDirtyTextureGlobal); }
    void SetDefaultTextureGlobalState() { _set(mTextureGlobal, &mDefaultTextureGlobal, kDirtyTextureGlobal); }
    TextureGlobalState* GetTextureGlobalState() const { return mTextureGlobal.mpCurrent; }
    TextureGlobalState* GetDefaultTextureGlobalState() { return &mDefaultTextureGlobal; }
    const TextureGlobalState* GetDefaultTextureGlobalState() const { return &mDefaultTextureGlobal; }
    void SetLightingGlobalState(LightingGlobalState* state) { _set(mLightingGlobal, state, kDirtyLightingGlobal); }
    void SetDefaultLightingGlobalState() { _set(mLightingGlobal, &mDefaultLightingGlobal, kDirtyLightingGlobal); }
    LightingGlobalState* GetLightingGlobalState() const { return mLightingGlobal.mpCurrent; }
    LightingGlobalState* GetDefaultLightingGlobalState() { return &mDefaultLightingGlobal; }
    const LightingGlobalState* GetDefaultLightingGlobalState() const { return &mDefaultLightingGlobal; }
    void SetMaterialState(MaterialState* state) { _set(mMaterial, state, kDirtyMaterial); }
    void SetDefaultMaterialState() { _set(mMaterial, &mDefaultMaterial, kDirtyMaterial); }
    MaterialState* GetMaterialState() const { return mMaterial.mpCurrent; }
    MaterialState* GetDefaultMaterialState() { return &mDefaultMaterial; }
    const MaterialState* GetDefaultMaterialState() const { return &mDefaultMaterial; }
    void SetAntialiasingState(AntialiasingState* state) { _set(mAntialiasing, state, kDirtyAntialiasing); }
    void SetDefaultAntialiasingState() { _set(mAntialiasing, &mDefaultAntialiasing, kDirtyAntialiasing); }
    AntialiasingState* GetAntialiasingState() const { return mAntialiasing.mpCurrent; }
    AntialiasingState* GetDefaultAntialiasingState() { return &mDefaultAntialiasing; }
    const AntialiasingState* GetDefaultAntialiasingState() const { return &mDefaultAntialiasing; }
    void SetNormalState(NormalState* state) { _set(mNormal, state, kDirtyNormal); }
    void SetDefaultNormalState() { _set(mNormal, &mDefaultNormal, kDirtyNormal); }
    NormalState* GetNormalState() const { return mNormal.mpCurrent; }
    NormalState* GetDefaultNormalState() { return &mDefaultNormal; }
    const NormalState* GetDefaultNormalState() const { return &mDefaultNormal; }
    void SetCullingState(CullingState* state) { _set(mCulling, state, kDirtyCulling); }
    void SetDefaultCullingState() { _set(mCulling, &mDefaultCulling, kDirtyCulling); }
    CullingState* GetCullingState() const { return mCulling.mpCurrent; }
    CullingState* GetDefaultCullingState() { return &mDefaultCulling; }
    const CullingState* GetDefaultCullingState() const { return &mDefaultCulling; }
    void SetShadeModeState(ShadeModeState* state) { _set(mShadeMode, state, kDirtyShadeMode); }
    void SetDefaultShadeModeState() { _set(mShadeMode, &mDefaultShadeMode, kDirtyShadeMode); }
    ShadeModeState* GetShadeModeState() const { return mShadeMode.mpCurrent; }
    ShadeModeState* GetDefaultShadeModeState() { return &mDefaultShadeMode; }
    const ShadeModeState* GetDefaultShadeModeState() const { return &mDefaultShadeMode; }
    void SetClipState(ClipState* state) { _set(mClip, state, kDirtyClip); }
    void SetDefaultClipState() { _set(mClip, &mDefaultClip, kDirtyClip); }
    ClipState* GetClipState() const { return mClip.mpCurrent; }
    ClipState* GetDefaultClipState() { return &mDefaultClip; }
    const ClipState* GetDefaultClipState() const { return &mDefaultClip; }
    void SetSkinState(SkinState* state) { _set(mSkin, state, kDirtySkin); }
    void SetDefaultSkinState() { _set(mSkin, &mDefaultSkin, kDirtySkin); }
    SkinState* GetSkinState() const { return mSkin.mpCurrent; }
    SkinState* GetDefaultSkinState() { return &mDefaultSkin; }
    const SkinState* GetDefaultSkinState() const { return &mDefaultSkin; }
    void SetTextureState(uint32_t unit, TextureState* state)
    {
        _set(maTexture[_unit(unit, kTextureUnits)], state, kDirtyTexture0 << unit);
    }
    void SetDefaultTextureState(uint32_t unit)
    {
        _set(maTexture[_unit(unit, kTextureUnits)], &mDefaultTexture, kDirtyTexture0 << unit);
    }
    TextureState* GetTextureState(uint32_t unit) const { return maTexture[_unit(unit, kTextureUnits)].mpCurrent; }
    TextureState* GetDefaultTextureState() { return &mDefaultTexture; }
    void SetTextureLodState(uint32_t unit, TextureLodState* state)
    {
        _set(maTextureLod[_unit(unit, kTextureUnits)], state, 0);
    }
    void SetDefaultTextureLodState(uint32_t unit)
    {
        _set(maTextureLod[_unit(unit, kTextureUnits)], &mDefaultTextureLod, 0);
    }
    TextureLodState* GetTextureLodState(uint32_t unit) const
    {
        return maTextureLod[_unit(unit, kTextureUnits)].mpCurrent;
    }
    TextureLodState* GetDefaultTextureLodState() { return &mDefaultTextureLod; }
    void SetTextureStageState(uint32_t unit, TextureStageState* state)
    {
        _set(maTextureStage[_unit(unit, kTextureUnits)], state, kDirtyTextureStage0 << unit);
    }
    void SetDefaultTextureStageState(uint32_t unit)
    {
        _set(maTextureStage[_unit(unit, kTextureUnits)], &mDefaultTextureStage, kDirtyTextureStage0 << unit);
    }
    TextureStageState* GetTextureStageState(uint32_t unit) const
    {
        return maTextureStage[_unit(unit, kTextureUnits)].mpCurrent;
    }
    TextureStageState* GetDefaultTextureStageState() { return &mDefaultTextureStage; }
    void SetTextureTransformState(uint32_t unit, TextureTransformState* state)
    {
        _set(maTextureTransform[_unit(unit, kTextureUnits)], state, kDirtyTextureTransform0 << unit);
    }
    void SetDefaultTextureTransformState(uint32_t unit)
    {
        _set(maTextureTransform[_unit(unit, kTextureUnits)], &mDefaultTextureTransform,
             kDirtyTextureTransform0 << unit);
    }
    TextureTransformState* GetTextureTransformState(uint32_t unit) const
    {
        return maTextureTransform[_unit(unit, kTextureUnits)].mpCurrent;
    }
    TextureTransformState* GetDefaultTextureTransformState() { return &mDefaultTextureTransform; }
    void SetLightState(uint32_t unit, LightState* state)
    {
        _set(maLight[_unit(unit, kLightUnits)], state, kDirtyLight0 << unit);
    }
    void SetDefaultLightState(uint32_t unit)
    {
        _set(maLight[_unit(unit, kLightUnits)], &mDefaultLight, kDirtyLight0 << unit);
    }
    LightState* GetLightState(uint32_t unit) const { return maLight[_unit(unit, kLightUnits)].mpCurrent; }
    LightState* GetDefaultLightState() { return &mDefaultLight; }

    void SetDirtyStates(uint64_t mask) { muDirtyMask |= mask; }
    uint64_t GetDirtyStates() const { return muDirtyMask; }
    // Sends every dirty kind in bit order and clears the mask. The flag changes nothing.
    void DispatchState(bool force)
    {
        (void)force;
        if (muDirtyMask)
            _dispatch();
    }

    // Also sets the hardware viewport with depth range 0 to 1.
    void SetViewport(const Vector4& viewport);
    const Vector4& GetViewport() const { return mViewport; }
    Matrix4& GetMatrix(MatrixHandle handle) { return maMatrices[handle]; }
    // Stores the world matrix and loads position matrix 0 with world x view and
    // normal matrix 0 with its inverse transpose (from normalWorld x view when given).
    void SetWorldMatrix(const Matrix4& world);
    void SetWorldMatrix(const Matrix4& normalWorld, const Matrix4& world);
    void SetRenderTarget(Raster*) {}
    void ComputeInverseFocalDistance(float) {}

    // The frame is cleared to the colour by the next display copy (at
    // EndFrame), with the deepest depth; only the colour flag acts.
    void Clear(uint32_t flags, const ClearValues& values);
    void Clear(const Color& colour); // the colour flag alone
    void BeginFrame();               // takes the lock
    void EndFrame();                 // copies the frame for display and clears it
    void SwapBuffers();              // runs the recorded commands, shows the frame, gives the lock back
    static void GetFrameBufferDimensions(unsigned int& width, unsigned int& height);
    // The raster of a buffer handle with one more reference, which the caller
    // releases (Raster::RemoveRef); null for another handle or before Init.
    // The two display rasters trade handles at every SwapBuffers. Reference
    // counts are not atomic: take and release them on the main thread.
    Raster* GetFrameBuffer(BufferHandle handle);
    uint32_t GetDisplayIndex() const { return muDisplayIndex; }
    uint32_t GetColorDepth() const { return muColorDepth; }
    bool IsSetUp() const; // a picture is being shown

    // Occlusion queries, four at a time. Begin returns the slot, or the open
    // query (kNoQuery when none) when all four are busy. The result is the
    // fraction of the tested pixels that passed the depth test; a query
    // completes once the GPU has passed its geometry. Results returns the
    // state it found: a complete query hands its result over and is freed.
    uint32_t BeginOcclusionQuery();
    void EndOcclusionQuery();
    void AbandonOcclusionQuery(uint32_t query);
    EQueryState GetOcclusionQueryResults(uint32_t query, float& result);

    // The last frame ended, once the GPU has copied it for display (this waits
    // for that): RGBA8 rows from the top, width x height of the frame buffer.
    // Only by the holder of the lock; false without video.
    bool ReadLastFrame(uint8_t* rgba, unsigned int width, unsigned int height);

    bool _tryAcquire(); // without waiting; true when taken (also by the thread that holds it)
    void _acquire();
    void _release();
    // Lets the GPU context go if the calling thread keeps it between frames; for
    // the frame loop before it stops drawing for long (a level load, whose
    // loading screen draws from its own threads). Not while holding the lock.
    void HandOverGpu();

    // The program's context comes from Create; tests build their own.
    RenderContext();
    ~RenderContext(); // releases the context's references to its rasters
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

private:
    template <typename T>
    struct SSlot
    {
        T* mpCurrent = nullptr;
        const T* mpLast = nullptr;
    };

    struct SQuery
    {
        float mfResult = 0.0f;
        uint32_t muState = kQueryFree;
    };

    template <typename T>
    void _set(SSlot<T>& slot, T* state, uint64_t bit)
    {
        slot.mpCurrent = state;
        if (state != slot.mpLast || (state && state->mbModified))
            muDirtyMask |= bit;
    }
    static uint32_t _unit(uint32_t unit, uint32_t count)
    {
        assert(unit < count);
        (void)count;
        return unit;
    }
    void _dispatch();
    void _dispatchTextureUnit(uint64_t mask, uint32_t unit);
    void _loadMatrices(const Matrix4& normalWorld, const Matrix4& world);
    void _setupVideo(uint32_t& width, uint32_t& efbHeight);
    void _setupBuffers(uint32_t width, uint32_t efbHeight);
    static void _onQueryComplete(void* query);

    bool _takeGpu(bool wait); // by the holder of the first level; false when another thread keeps it

    bool mbInitialised = false;
    RasterBinder mRasterBinder; // made current with the context
    std::recursive_mutex mMutex;
    unsigned int muDepth = 0; // levels held; written only by the holder
    std::thread::id mKeeper;  // keeps the GPU context between frames: the thread that ran Init

    std::mutex mGpuMutex; // guards the two below
    std::condition_variable mGpuFree;
    std::thread::id mGpuOwner; // the GPU context is current there; none when not current anywhere
    bool mbGpuWanted = false;  // a thread holding the lock waits for the owner to let go

    Matrix4 maMatrices[3];
    Vector4 mViewport;
    uint32_t muCurrentQuery = kNoQuery;
    SQuery maQueries[kMaxOcclusionQueries];

    WriteMaskState mDefaultWriteMask;
    AlphaTestState mDefaultAlphaTest;
    ColorTestState mDefaultColorTest;
    DepthTestState mDefaultDepthTest;
    ScissorTestState mDefaultScissorTest;
    StencilTestState mDefaultStencilTest;
    BlendState mDefaultBlend;
    LogicOpState mDefaultLogicOp;
    DitherState mDefaultDither;
    FogState mDefaultFog;
    TextureGlobalState mDefaultTextureGlobal;
    TextureState mDefaultTexture;
    TextureLodState mDefaultTextureLod;
    TextureStageState mDefaultTextureStage;
    TextureTransformState mDefaultTextureTransform;
    LightingGlobalState mDefaultLightingGlobal;
    LightState mDefaultLight;
    MaterialState mDefaultMaterial;
    AntialiasingState mDefaultAntialiasing;
    NormalState mDefaultNormal;
    CullingState mDefaultCulling;
    ShadeModeState mDefaultShadeMode;
    ClipState mDefaultClip;
    SkinState mDefaultSkin;

    // The state table: what is current and what the device was last given.
    SSlot<WriteMaskState> mWriteMask;
    SSlot<AlphaTestState> mAlphaTest;
    SSlot<ColorTestState> mColorTest;
    SSlot<DepthTestState> mDepthTest;
    SSlot<ScissorTestState> mScissorTest;
    SSlot<StencilTestState> mStencilTest;
    SSlot<BlendState> mBlend;
    SSlot<LogicOpState> mLogicOp;
    SSlot<DitherState> mDither;
    SSlot<FogState> mFog;
    SSlot<TextureGlobalState> mTextureGlobal;
    SSlot<LightingGlobalState> mLightingGlobal;
    SSlot<MaterialState> mMaterial;
    SSlot<AntialiasingState> mAntialiasing;
    SSlot<NormalState> mNormal;
    SSlot<CullingState> mCulling;
    SSlot<ShadeModeState> mShadeMode;
    SSlot<ClipState> mClip;
    SSlot<SkinState> mSkin;
    SSlot<TextureState> maTexture[kTextureUnits];
    SSlot<TextureLodState> maTextureLod[kTextureUnits];
    SSlot<TextureStageState> maTextureStage[kTextureUnits];
    SSlot<TextureTransformState> maTextureTransform[kTextureUnits];
    SSlot<LightState> maLight[kLightUnits];

    uint64_t muDirtyMask = 0;

    // By handle: back, front, depth. A loading screen's thread may swap them
    // while the main thread asks for one.
    std::mutex mBufferMutex;
    Raster* mapBuffers[kBufferCount] = {};

    uint32_t muDisplayIndex = 0;
    uint32_t muColorDepth = 24;
};

} // namespace Qorv
