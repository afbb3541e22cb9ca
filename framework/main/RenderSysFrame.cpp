// The render system's start-up and frame: the bodies of RenderSys that drive
// the views, the render world, the video player and the game's render steps.
// They sit with the orchestrator because they call rooms on every floor; the
// settings half stays in render/RenderSys.cpp.
#include "framework/render/RenderSys.h"

#include "engine/core/system/CallTrace.h"
#include "engine/core/system/MessageDialog.h"
#include "engine/core/system/StringDialog.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/shader/ShimmerShader.h"
#include "engine/gfx/shader/SurfaceShader.h"
#include "engine/gfx/texture/RasterBinder.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/TextureDictionaryHandler.h"
#include "framework/camera/CView.h"
#include "framework/camera/LCamera.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/Game.h"
#include "framework/media/VideoManager.h"
#include "framework/render/COverrideShaders.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/DynamicShadowManager.h"
#include "framework/visual/FadeSystem.h"
#include "platform/Log.h"
#include "platform/gx/Gx.h"

using Qorv::CallTrace::Record;

// A reference to the pointer itself, not a copy: assigning pRenderWorld in Init also sets
// CRenderWorld::spCurrent, and the reverse.
CRenderWorld*& RenderSys::pRenderWorld = CRenderWorld::spCurrent;

namespace {

constexpr unsigned int kRasterSlots = 32;
constexpr unsigned int kOpaqueQueue = 1200;
constexpr unsigned int kTransparentQueue = 600;
constexpr unsigned int kRenderedAfterQueue = 300;

const Qorv::Color kNoWorldBackground(20, 50, 100, 255);

// The full-screen camera of the clear and of the end-of-frame drawing.
LCamera& screenCamera()
{
    // Built on the first call rather than during static initialisation, so its constructor does
    // not depend on the order in which other globals are set up.
    static LCamera sCamera;
    return sCamera;
}

} // namespace

// The graphics come up before the render world is created. A world that already exists is kept,
// though the graphics start-up runs on each call.
void RenderSys::Init()
{
    _startupGraphics();
    if (!pRenderWorld)
        pRenderWorld = new CRenderWorld();
}

// Every step after the game's hook relies on the render context it made current.
void RenderSys::_startupGraphics()
{
    // A Record in this function comes before the call it names, so the latest entry tells which
    // step was under way.
    Record("GfxProperties::Init");
    Qorv::GfxProperties::Init(nullptr);
    Record("RasterManager::CreateInstance");
    Qorv::RasterManager* rasters = Qorv::RasterManager::CreateInstance();
    Record("RasterManager::Init", static_cast<int>(kRasterSlots));
    if (rasters)
        rasters->Init(kRasterSlots);
    Record("Shaders::Init");
    Qorv::Shaders::Init(nullptr);
    RegisterOverrideShaders();
    Record("AnimFactory::Init");
    Qorv::AnimFactory::Init(nullptr);
    Record("MeshRenderer::AllocQueues");
    Qorv::MeshRenderer::AllocQueues(kOpaqueQueue, kTransparentQueue, kRenderedAfterQueue);
    Record("GameSpecific::InitRenderContext");
    GameSpecific::InitRenderContext();
    Record("MeshRenderer::Init");
    Qorv::MeshRenderer::Init();
    Record("LightManager::Init");
    Qorv::LightManager::Init();
    // Number of valid entries in sahDictionaryHandles, which a full Flush releases. It goes to
    // zero before the callback is installed, so the list starts empty.
    suDictionaryHandleCount = 0;
    Record("TextureDictionaryHandler::SetTextureDictionaryCallback");
    Qorv::TextureDictionaryHandler::SetTextureDictionaryCallback(OnTextureDictionaryLoaded);
    // The bloom and the depth blur sample the copies set up here, so this comes before their Init
    // calls.
    _setupOffscreenBuffers();
    if (g_bBloomEnabled)
    {
        Record("Bloom::Init");
        Qorv::Bloom::Init();
    }
    if (g_bBlurEnabled)
    {
        Record("DepthBlur::Init");
        Qorv::DepthBlur::Init();
    }
    Record("DynamicShadowManager::Initialize", siNumShadowsCast, siNumHighDefShadows);
    DynamicShadowManager::Initialize(siNumShadowsCast, siNumHighDefShadows);
    Record("FadeSystem::Init");
    FadeSystem::Init();
}

// Bit 0 a colour copy of the frame (the bloom, the depth blur and the shimmer
// sample it), bit 1 a depth copy (the depth blur).
void RenderSys::_setupOffscreenBuffers()
{
    const Qorv::SurfaceShader* shimmer = Qorv::ShaderFactory::GetSurfaceShader(Qorv::ShimmerShader::kId);
    Record("ShimmerShader::IsEnabled");
    // A shader the factory does not have counts as disabled, so the later shimmer step needs no
    // null test of its own.
    const bool shimmerEnabled = shimmer && shimmer->IsEnabled();
    unsigned int flags = 0;
    // Bloom or shimmer alone asks for the colour copy only; the depth blur asks for both, the
    // colour copy here and the depth copy below.
    if (g_bBloomEnabled || g_bBlurEnabled || shimmerEnabled)
        flags |= Qorv::OffscreenBufferManager::kFlagFrameBufferCopy;
    if (g_bBlurEnabled)
        flags |= Qorv::OffscreenBufferManager::kFlagDepthBufferCopy;
    // With none of the three effects on, neither the offscreen buffers nor FullscreenEffects are
    // initialised.
    if (!flags)
        return;
    Record("OffscreenBufferManager::Init", static_cast<int>(flags));
    Qorv::OffscreenBufferManager::Init(flags);
    Record("FullscreenEffects::Init");
    Qorv::FullscreenEffects::Init();
    // The shimmer is handed the manager's frame copy, so this has to wait until
    // OffscreenBufferManager::Init has run.
    if (shimmerEnabled)
    {
        Record("ShimmerShader::SetFrameBufferTexture");
        Qorv::ShimmerShader::SetFrameBufferTexture(Qorv::OffscreenBufferManager::GetFrameBufferCopy());
    }
}

// Runs one whole frame: the game's hook and culling first, then clear, views, full-screen effects,
// video and the game's closing drawing, and last the buffer swap. The order decides what covers
// what, since later steps draw over earlier ones.
void RenderSys::Render()
{
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    // Without a context the frame is dropped before Game::PreRender, so the game's hooks do not
    // run either.
    if (!context)
        return;
    // Only this frame's own drawing is skipped: the loading and error screens draw on.
    if (sbDrawsSkipped)
        Qorv::Gx::SetDrawsSkipped(true);
    Record("Game::PreRender");
    Game::PreRender();
    // The views are walked twice: here to cull them before the frame begins, and again in
    // _renderViews to draw them.
    if (sbStandardRenderingEnabled)
        _cullViews();
    Record("RenderContext::BeginFrame");
    context->BeginFrame();
    _clear();
    // With standard rendering off, the frame is still cleared, the video and Game::EndRender still
    // draw, and the buffers still swap.
    if (sbStandardRenderingEnabled)
    {
        Record("DynamicShadowManager::Update");
        DynamicShadowManager::Update();
        _renderViews();
        // The effects run once all views are drawn and before the video and Game::EndRender, so
        // what those two draw is not yet in the frame that the effects work on.
        if (g_bBloomEnabled)
        {
            Record("Bloom::Render");
            Qorv::Bloom::Render();
        }
        if (g_bBlurEnabled)
        {
            Record("DepthBlur::Render");
            Qorv::DepthBlur::Render();
        }
    }
    Record("VideoManager::Render");
    VideoManager::Render();
    LCamera& screen = screenCamera();
    // Game::EndRender draws between this Begin and End, so its output goes through the full-screen
    // camera rather than through the last view's camera.
    screen.Begin();
    Record("Game::EndRender");
    Game::EndRender();
    screen.End();
    Record("RenderContext::EndFrame");
    context->EndFrame();
    Qorv::MessageDialog::Update();
    Qorv::StringDialog::Update();
    Record("RenderContext::SwapBuffers");
    context->SwapBuffers();
    // Draws come back on only after the swap, which itself runs whether or not they were skipped.
    if (sbDrawsSkipped)
        Qorv::Gx::SetDrawsSkipped(false);
    Qorv::RasterBinder::ResetBindCount();
}

void RenderSys::_cullViews()
{
    for (unsigned int n = 0;; ++n)
    {
        // Set before the view is looked up, so after the loop it holds the number of views: with
        // two views it takes 0, 1 and finally 2. Code called for a view can read it to learn which
        // one is current.
        uCurrentView = n;
        CView* view = ViewManager::GetNthView(n);
        if (!view)
            break;
        if (pRenderWorld)
        {
            Record("CRenderWorld::Cull", static_cast<int>(n));
            pRenderWorld->Cull(*view->GetLCamera());
        }
    }
}

// The clear takes effect at the frame's display copy, so what it leaves
// behind is the background of the next frame.
void RenderSys::_clear()
{
    // The size is asked for on each frame, so the viewport follows a change of the frame buffer's
    // dimensions.
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    Qorv::Camera* camera = screenCamera().GetEngineCamera();
    camera->SetViewport(Qorv::Vector4(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    camera->Begin();
    Qorv::RenderContext::ClearValues values;
    values.mColor = pRenderWorld ? pRenderWorld->mBackgroundColor : kNoWorldBackground;
    values.mfDepth = 1.0f;
    values.muStencil = 0;
    Record("Camera::Clear", values.mColor.r, values.mColor.b);
    camera->Clear(Qorv::RenderContext::kClearColor | Qorv::RenderContext::kClearDepth |
                      Qorv::RenderContext::kClearStencil,
                  values);
    camera->End();
}

// Draws each view in turn. Inside the camera's Begin and End, the fade pass encloses the
// per-camera hook and the render world, and Game::Render follows.
void RenderSys::_renderViews()
{
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    for (unsigned int n = 0;; ++n)
    {
        uCurrentView = n;
        CView* view = ViewManager::GetNthView(n);
        if (!view)
            break;
        LCamera& lcamera = *view->GetLCamera();
        Qorv::Camera* camera = lcamera.GetEngineCamera();
        // The context id is the view's own and need not equal n: the fade pass and the per-camera
        // hook take the id, while uCurrentView holds the index.
        const unsigned int contextId = view->GetContextID();
        Record("View::Begin", static_cast<int>(n));
        lcamera.Begin();
        context->DispatchState(false);
        FadeSystem::StartRenderPass(contextId);
        Record("Game::PerCameraPreRender", static_cast<int>(contextId));
        Game::PerCameraPreRender(static_cast<int>(contextId), camera);
        if (pRenderWorld)
        {
            Record("CRenderWorld::Render", static_cast<int>(n));
            pRenderWorld->PerCameraPreRender(lcamera);
            pRenderWorld->Render(lcamera);
        }
        // Closed before Game::Render, so what the game draws there lies outside the fade pass but
        // still under this view's camera.
        FadeSystem::EndRenderPass();
        Record("Game::Render");
        Game::Render();
        lcamera.End();
    }
}

void RenderSys::WallClockUpdate(float dt)
{
    if (pRenderWorld)
        pRenderWorld->WallClockUpdate(dt);
}

void RenderSys::EarlyUpdate(float dt)
{
    if (pRenderWorld)
        pRenderWorld->EarlyUpdate(dt);
}

void RenderSys::PreRenderUpdate(float dt)
{
    if (pRenderWorld)
        pRenderWorld->PreRenderUpdate(dt);
    // Shader data advances even when there is no render world.
    Qorv::ShaderData::UpdateAll(dt);
}

// A partial flush resets the bloom, purges the world's objects and cleans up the context; a full
// one also gives back the texture dictionaries.
void RenderSys::Flush(bool full)
{
    if (g_bBloomEnabled)
        Qorv::Bloom::Reset();
    if (pRenderWorld)
        pRenderWorld->PurgeAllObjects(full);
    if (Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent())
        context->Cleanup();
    if (!full)
        return;
    Qorv::RasterManager* rasters = Qorv::RasterManager::GetInstance();
    // Without a raster manager the loop body never runs, and the count below is still cleared.
    for (unsigned int i = 0; rasters && i < suDictionaryHandleCount; ++i)
    {
        Qorv::Log::Debug("RenderSys", "texture dictionary %u released", sahDictionaryHandles[i]);
        rasters->RemoveRef(sahDictionaryHandles[i], nullptr);
    }
    // Cleared so that a second full flush does not drop the same references again.
    suDictionaryHandleCount = 0;
}
