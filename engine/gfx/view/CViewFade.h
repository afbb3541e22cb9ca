#pragma once
// One fade record: a flat colour over one view's viewport, or over the whole
// frame buffer, whose colour blends over time. The agent (owned) is told once
// when the blend ends; it stays with the record until the record is started
// again or shut down. A finished fade keeps drawing its colour while its alpha
// is above 0.
#include "engine/gfx/device/CColorInterpolator.h"
#include "engine/gfx/device/Color.h"

#include <memory>

class CView;
namespace Qorv {
class Agent;
}

class CViewFade
{
public:
    CViewFade() = default;
    ~CViewFade();
    CViewFade(const CViewFade&) = delete;
    CViewFade& operator=(const CViewFade&) = delete;

    // Starts the fade on the record (a null view is the whole screen); without
    // from, the blend starts at the current colour. A time of 0 or less sets
    // the colour and tells the agent at once. Always succeeds.
    bool Init(CView* view, const Qorv::Color* from, const Qorv::Color& to, float seconds, Qorv::Agent* agent);
    // Back to transparent black, no view, no agent.
    void Reset();
    void Update(float dt);
    void Render() const;
    // Deletes the agent untold and clears the suspension.
    void Shutdown();

    bool IsFading() const { return mColour.IsActive(); }
    bool BelowAlphaThreshold(float threshold) const { return mColour.GetCurrent().a <= threshold; }
    void Suspend() { mbSuspended = true; }
    void Resume() { mbSuspended = false; }
    bool IsSuspended() const { return mbSuspended; }
    CView* GetView() const { return mpView; }
    const CColorInterpolator& GetColour() const { return mColour; }

private:
    void _tellAgent();

    CView* mpView = nullptr; // not owned
    std::unique_ptr<Qorv::Agent> mpAgent;
    CColorInterpolator mColour;
    unsigned int muStarts = 0; // counts Init calls, so an agent that restarts its record is noticed
    bool mbSuspended = false;
};
