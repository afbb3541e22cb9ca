/*
 * Runs a timed colour blend and draws it as one untextured quad. Init starts the blend, Update
 * advances it and tells the agent on the step that ends it, and Render draws the current colour.
 * Suspending stops both the blend and the drawing.
 */
#include "engine/gfx/view/CViewFade.h"

#include "engine/core/system/Agent.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/view/CView.h"

CViewFade::~CViewFade()
{
    Shutdown();
}

bool CViewFade::Init(CView* view, const Qorv::Color* from, const Qorv::Color& to, float seconds, Qorv::Agent* agent)
{
    if (from)
        mColour.Start(*from, to, seconds);
    else
        mColour.Fade(to, seconds);
    ++muStarts;
    mpAgent.reset(agent);
    mpView = view;
    mbSuspended = false;
    // Update skips a blend that is not active, so an instant fade must tell its agent here. This
    // comes last because the agent may call Init again on this record.
    if (seconds <= 0.0f)
        _tellAgent();
    return true;
}

void CViewFade::Reset()
{
    Shutdown();
    mpView = nullptr;
    mColour.Init(Qorv::FloatColor(0.0f, 0.0f, 0.0f, 0.0f));
}

// The agent may start a new fade of this record while it runs: it is detached
// during the call and only kept if the record was not started again.
void CViewFade::_tellAgent()
{
    if (!mpAgent)
        return;
    // If the count is 3 and the agent calls Init, it becomes 4 and the old agent is deleted on
    // return. Checking for a null agent alone would miss a restart that passed none.
    const unsigned int starts = muStarts;
    std::unique_ptr<Qorv::Agent> agent = std::move(mpAgent);
    agent->Do(nullptr);
    if (muStarts == starts && !mpAgent)
        mpAgent = std::move(agent);
}

void CViewFade::Update(float dt)
{
    if (!mColour.IsActive() || mbSuspended)
        return;
    mColour.Update(dt);
    if (!mColour.IsActive())
        _tellAgent();
}

void CViewFade::Render() const
{
    if (mbSuspended || mColour.GetCurrent().a <= 0.0f)
        return;
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    float x = 0.0f, y = 0.0f, w = static_cast<float>(width), h = static_cast<float>(height);
    if (mpView)
    {
        const Qorv::Vector4& viewport = mpView->GetViewport();
        // A viewport without a positive width and height falls back to the whole frame buffer.
        if (viewport.z > 0.0f && viewport.w > 0.0f)
        {
            x = viewport.x;
            y = viewport.y;
            w = viewport.z;
            h = viewport.w;
        }
    }
    Qorv::Color colour;
    mColour.GetCurrentAsInt(colour);
    Qorv::FullscreenEffects::RenderScreenQuadUntextured(x, y, w, h, &colour);
}

// The colour and the view stay as they are, so a running blend goes on, but with no agent to tell.
void CViewFade::Shutdown()
{
    mpAgent.reset();
    mbSuspended = false;
}
