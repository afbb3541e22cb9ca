/*
 * Holds the renderer's settings as static state and creates the render context they depend on.
 * CreateRenderContext derives the pixel scale from the frame buffer, and GetLogicalScreenSize
 * later divides by that scale, so the context has to exist before sizes are asked for. Texture
 * dictionary handles are collected in a fixed array for a later release.
 */
#include "framework/render/RenderSys.h"

#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/RenderContext.h"
#include "platform/Log.h"

using Qorv::CallTrace::Record;

bool g_bBloomEnabled = true;
bool g_bBlurEnabled = true;

unsigned int RenderSys::uCurrentView = 0;
bool RenderSys::sbStandardRenderingEnabled = true;
bool RenderSys::sbDrawsSkipped = false;
float RenderSys::sfScreenAspectRatio = RenderSys::kAspectRatioStandard;
float RenderSys::s_fPixelScaleX = 1.0f;
float RenderSys::s_fPixelScaleY = 1.0f;
int RenderSys::siNumShadowsCast = 8;
int RenderSys::siNumHighDefShadows = 2;
unsigned int RenderSys::sahDictionaryHandles[kMaxDictionaries] = {};
unsigned int RenderSys::suDictionaryHandleCount = 0;

void RenderSys::OnTextureDictionaryLoaded(unsigned int handle)
{
    // Guards the array: with 16 handles recorded, the 17th is logged and dropped.
    if (suDictionaryHandleCount >= kMaxDictionaries)
    {
        Qorv::Log::Error("RenderSys",
                         "texture dictionary %u not recorded: the record holds %u; it stays loaded past the next "
                         "full flush",
                         handle, kMaxDictionaries);
        return;
    }
    // Handles are kept in load order and not checked for duplicates, so one passed twice is
    // recorded twice.
    sahDictionaryHandles[suDictionaryHandleCount++] = handle;
}

void RenderSys::FillScreen(const Qorv::Color& colour)
{
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    Qorv::FullscreenEffects::BeginOrthographic();
    // The quad is measured in frame buffer pixels, so the logical pixel scale plays no part.
    Qorv::FullscreenEffects::RenderScreenQuadUntextured(0.0f, 0.0f, static_cast<float>(width),
                                                        static_cast<float>(height), &colour);
    Qorv::FullscreenEffects::EndOrthographic();
}

void RenderSys::SetShadowLimits(int casters, int highDetail)
{
    Record("RenderSys::SetShadowLimits", casters, highDetail);
    siNumShadowsCast = casters;
    siNumHighDefShadows = highDetail;
}

bool RenderSys::CreateRenderContext(const Qorv::RenderContextInit& settings)
{
    Qorv::RenderContext* context = Qorv::RenderContext::Create();
    // On failure the current context and the pixel scale stay as they were.
    if (!context)
        return false;
    context->Init(settings);
    Qorv::RenderContext::SetCurrent(context);
    // Read only once the new context is initialised and current, so the size belongs to it.
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    // A frame buffer of 1280 x 960 gives a scale of 2, 2; one of 640 x 528 gives 1, 1.1.
    SetLogicalPixelScale(static_cast<float>(width) / 640.0f, static_cast<float>(height) / 480.0f);
    return true;
}

void RenderSys::SetLogicalPixelScale(float x, float y)
{
    s_fPixelScaleX = x;
    s_fPixelScaleY = y;
}

void RenderSys::GetLogicalPixelScale(float& x, float& y)
{
    x = s_fPixelScaleX;
    y = s_fPixelScaleY;
}

void RenderSys::GetLogicalScreenSize(float& width, float& height)
{
    unsigned int w = 0, h = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(w, h);
    // The scale must not be zero. Right after CreateRenderContext the answer is about 640 x 480
    // for any frame buffer, as 1280 / 2 is 640; a later SetLogicalPixelScale changes it.
    width = static_cast<float>(w) / s_fPixelScaleX;
    height = static_cast<float>(h) / s_fPixelScaleY;
}
