#include "framework/visual/ViewFadeManager.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/system/Agent.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "framework/visual/CViewFade.h"
#include "platform/Log.h"

unsigned int ViewFadeManager::suCount = 0;
bool ViewFadeManager::sbInitialized = false;

namespace {

CViewFade saFades[ViewFadeManager::kMaxFades];
Qorv::VertexFormat* spVertexFormat = nullptr; // released by Flush, made again by the next fade

// Blended, untextured and unlit, over everything.
struct SFadeStates
{
    Qorv::BlendState mBlend;
    Qorv::AlphaTestState mAlphaTest;
    Qorv::DepthTestState mDepthTest;
    Qorv::CullingState mCulling;
    Qorv::TextureStageState mTextureStage;
    Qorv::LightingGlobalState mLighting;

    SFadeStates()
    {
        mBlend.mbEnabled = true;
        mAlphaTest.mbEnabled = false;
        mDepthTest.mbEnabled = false;
        mCulling.mbEnabled = false;
        mTextureStage.mbEnabled = false;
    }
};
SFadeStates sStates;

// Positions as three floats and one RGBA8 colour, made by the first fade after
// start-up or a flush; null when memory ran out.
Qorv::VertexFormat* fadeFormat()
{
    if (spVertexFormat)
        return spVertexFormat;
    Qorv::VertexFormat* format = Qorv::VertexFormat::Create();
    if (!format)
        return nullptr;
    format->ConfigAttr(Qorv::VERTEX_ATTR_POS, Qorv::VERTEX_DATA_FLOAT, 3, Qorv::VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(Qorv::VERTEX_ATTR_COLOR, Qorv::VERTEX_DATA_RGBA8, 1, Qorv::VERTEX_ACCESS_INDEX16, false);
    format = Qorv::VertexFormatManager::Share(format);
    if (format && !format->IsResolved())
        format->Resolve(nullptr);
    spVertexFormat = format;
    return format;
}

CViewFade* findFade(const CView* view)
{
    for (unsigned int i = 0; i < ViewFadeManager::GetCount(); ++i)
    {
        if (saFades[i].GetView() == view)
            return &saFades[i];
    }
    return nullptr;
}

} // namespace

// The vertex format waits for the first fade, so that a game that never fades
// holds none.
void ViewFadeManager::Init()
{
    sbInitialized = true;
}

void ViewFadeManager::Fade(CView* view, const Qorv::Color& from, const Qorv::Color& to, float seconds,
                           Qorv::Agent* agent)
{
    _fade(view, &from, to, seconds, agent);
}

void ViewFadeManager::Fade(CView* view, const Qorv::Color& to, float seconds, Qorv::Agent* agent)
{
    _fade(view, nullptr, to, seconds, agent);
}

void ViewFadeManager::_fade(CView* view, const Qorv::Color* from, const Qorv::Color& to, float seconds,
                            Qorv::Agent* agent)
{
    bool started = false;
    if (CViewFade* fade = findFade(view))
        started = fade->Init(view, fadeFormat(), from, to, seconds, agent);
    else if (suCount == kMaxFades)
    {
        // Checked before a record is touched, so no record is set up only to be dropped.
        Qorv::Log::Warning("ViewFadeManager", "all %u fade records are in use; fade dropped", kMaxFades);
    }
    else
    {
        // In use before Init: an instant fade tells its agent inside Init,
        // and the agent may fade this target again.
        CViewFade& fade = saFades[suCount++];
        fade.Reset();
        started = fade.Init(view, fadeFormat(), from, to, seconds, agent);
        if (!started)
        {
            --suCount; // a failed Init told no agent, so the record is still the last
            fade.Reset();
        }
    }
    if (started)
        return;
    if (suCount < kMaxFades)
        Qorv::Log::Error("ViewFadeManager", "no memory to draw a fade; fade dropped");
    // The caller's next step must not stall on a fade that will never run.
    if (agent)
        agent->Do(nullptr);
    delete agent;
}

void ViewFadeManager::Update(float runTime)
{
    // An agent may start a fade of another target: the count is read each pass.
    for (unsigned int i = 0; i < suCount; ++i)
        saFades[i].Update(runTime);
}

void ViewFadeManager::Render()
{
    bool visible = false;
    for (unsigned int i = 0; i < suCount && !visible; ++i)
        visible = !saFades[i].IsSuspended() && !saFades[i].BelowAlphaThreshold(0.0f);
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    if (!visible || !context)
        return;
    context->SetBlendState(&sStates.mBlend);
    context->SetAlphaTestState(&sStates.mAlphaTest);
    context->SetDepthTestState(&sStates.mDepthTest);
    context->SetCullingState(&sStates.mCulling);
    context->SetTextureStageState(0, &sStates.mTextureStage);
    context->SetLightingGlobalState(&sStates.mLighting);
    context->SetDefaultSkinState();
    context->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
    context->DispatchState(false);
    for (unsigned int i = 0; i < suCount; ++i)
        saFades[i].Render();
    context->SetDefaultAlphaTestState();
    context->SetDefaultBlendState();
    context->SetDefaultDepthTestState();
    context->SetDefaultCullingState();
    context->SetDefaultTextureStageState(0);
    context->SetDefaultTextureState(0);
    context->SetDefaultLightingGlobalState();
    // The cameras pointed the context at their own scissor and a view's
    // viewport; a flushed record's camera must not stay referenced.
    context->SetDefaultScissorTestState();
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    context->SetViewport(Qorv::Vector4(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

bool ViewFadeManager::IsFading()
{
    if (!sbInitialized)
        return false;
    for (unsigned int i = 0; i < suCount; ++i)
    {
        if (saFades[i].IsFading())
            return true;
    }
    return false;
}

void ViewFadeManager::Suspend()
{
    for (unsigned int i = 0; i < suCount; ++i)
        saFades[i].Suspend();
}

void ViewFadeManager::Resume()
{
    for (unsigned int i = 0; i < suCount; ++i)
        saFades[i].Resume();
}

void ViewFadeManager::Flush()
{
    for (unsigned int i = 0; i < suCount; ++i)
        saFades[i].Shutdown();
    suCount = 0;
    // A level flush leaves no format of its own behind in the shared table.
    if (spVertexFormat)
        spVertexFormat->RemoveRef();
    spVertexFormat = nullptr;
}

const CViewFade* ViewFadeManager::GetFade(const CView* view)
{
    return findFade(view);
}
