/*
 * Runs full-screen colour fades, one record per view, in a fixed array whose first suCount entries
 * are in use. Both Fade forms go through _fade, which restarts the view's existing record or takes
 * the next free one. Update and Render then walk the used entries, and Flush gives them all up at
 * once, so the used part has no gaps.
 */
#include "engine/gfx/view/ViewFadeManager.h"

#include "engine/core/system/Agent.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/view/CViewFade.h"
#include "platform/Log.h"

unsigned int ViewFadeManager::suCount = 0;
bool ViewFadeManager::sbInitialized = false;

namespace {

CViewFade saFades[ViewFadeManager::kMaxFades];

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
    // The null start colour marks that the caller gave none.
    _fade(view, nullptr, to, seconds, agent);
}

void ViewFadeManager::_fade(CView* view, const Qorv::Color* from, const Qorv::Color& to, float seconds,
                            Qorv::Agent* agent)
{
    // Looking for the view first keeps it to one record, so a repeated fade still works when the
    // array is full.
    if (CViewFade* fade = findFade(view))
    {
        fade->Init(view, from, to, seconds, agent);
        return;
    }
    if (suCount == kMaxFades)
    {
        // The manager takes over the agent, so a dropped fade still runs it, letting whoever waits
        // for the end of the fade carry on, and then deletes it. Callers must not use the agent
        // after the call.
        Qorv::Log::Warning("ViewFadeManager", "all %u fade records are in use; fade dropped", kMaxFades);
        if (agent)
            agent->Do(nullptr);
        delete agent;
        return;
    }
    CViewFade& fade = saFades[suCount++];
    // The entry may hold a fade from before a Flush, hence the Reset ahead of Init.
    fade.Reset();
    fade.Init(view, from, to, seconds, agent);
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
    // The search stops at the first fade that is neither suspended nor fully transparent; with
    // none, the orthographic setup is skipped altogether.
    for (unsigned int i = 0; i < suCount && !visible; ++i)
        visible = !saFades[i].IsSuspended() && !saFades[i].BelowAlphaThreshold(0.0f);
    if (!visible)
        return;
    Qorv::FullscreenEffects::BeginOrthographic();
    for (unsigned int i = 0; i < suCount; ++i)
        saFades[i].Render();
    Qorv::FullscreenEffects::EndOrthographic();
}

bool ViewFadeManager::IsFading()
{
    // Before Init the answer is false, whatever the records hold.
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
    // Shutdown has to come before the count is zeroed, since the loop reaches only entries below
    // it.
    for (unsigned int i = 0; i < suCount; ++i)
        saFades[i].Shutdown();
    suCount = 0;
}

const CViewFade* ViewFadeManager::GetFade(const CView* view)
{
    return findFade(view);
}
