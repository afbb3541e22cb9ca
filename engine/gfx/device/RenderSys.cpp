/*
 * Starts the graphics system and runs one frame as a fixed sequence of render context calls and
 * game hooks. Init creates the context, makes it current and then lets the game build its render
 * world. Render brackets the video and end hooks with BeginFrame and EndFrame, updates the dialogs
 * and swaps buffers last. Hooks and context are each optional, so either can be absent without
 * stopping the other.
 */
#include "engine/gfx/device/RenderSys.h"

#include "engine/core/system/MessageDialog.h"
#include "engine/core/system/StringDialog.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"

const RenderSys::SFrameHooks* RenderSys::spHooks = nullptr;
float RenderSys::sfScreenAspectRatio = RenderSys::kAspectRatioWide;
bool RenderSys::sbStandardRendering = true;
float RenderSys::sfPixelScaleX = 1.0f;
float RenderSys::sfPixelScaleY = 1.0f;
unsigned int RenderSys::uCurrentView = 0;

// Keeps the pointer, not a copy, so the table must outlive its use here. Install it before Init,
// or mpCreateRenderWorld is not called.
void RenderSys::SetFrameHooks(const SFrameHooks* hooks)
{
    spHooks = hooks;
}

void RenderSys::Init()
{
    Qorv::GfxProperties::Init(nullptr);
    Qorv::RenderContextInit settings;
    settings.muFifoSizeKB = 1280;
    settings.muDmaArenaSizeKB = 1536;
    Qorv::RenderContext* context = Qorv::RenderContext::Create();
    context->Init(settings);
    // The context becomes current before the hook runs, so the game can already use it while
    // creating its world.
    Qorv::RenderContext::SetCurrent(context);
    if (spHooks && spHooks->mpCreateRenderWorld)
        spHooks->mpCreateRenderWorld();
}

// No views are drawn yet: a frame is the game's hooks over a black picture.
void RenderSys::Render()
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    // Unlike mpCreateRenderWorld, the per-frame hooks are called without a null test: an installed
    // table must fill in mpPreRender, mpVideoRender and mpEndRender.
    if (spHooks)
        spHooks->mpPreRender();
    if (context)
    {
        context->BeginFrame();
        // Takes effect at this frame's display copy: the next frame starts black.
        context->Clear(Qorv::Color(0, 0, 0, 255));
    }
    if (spHooks)
    {
        spHooks->mpVideoRender();
        spHooks->mpEndRender();
    }
    if (context)
        context->EndFrame();
    Qorv::MessageDialog::Update();
    Qorv::StringDialog::Update();
    if (context)
        context->SwapBuffers();
}

void RenderSys::FillScreen(const Qorv::Color& colour)
{
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    // The quad's corners are frame buffer pixels, so it is drawn between the orthographic begin
    // and end calls.
    Qorv::FullscreenEffects::BeginOrthographic();
    Qorv::FullscreenEffects::RenderScreenQuadUntextured(0.0f, 0.0f, static_cast<float>(width),
                                                        static_cast<float>(height), &colour);
    Qorv::FullscreenEffects::EndOrthographic();
}

void RenderSys::Flush(bool)
{}

void RenderSys::GetLogicalPixelScale(float& x, float& y)
{
    x = sfPixelScaleX;
    y = sfPixelScaleY;
}

void RenderSys::SetLogicalPixelScale(float x, float y)
{
    sfPixelScaleX = x;
    sfPixelScaleY = y;
}

void RenderSys::WallClockUpdate(float)
{}

void RenderSys::PreRenderUpdate(float)
{}

void RenderSys::EarlyUpdate(float)
{}
