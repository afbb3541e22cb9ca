#pragma once
// One fade record: a flat colour over one view's viewport, or over the whole
// frame buffer, whose colour blends over time. Each record draws two triangles
// of its own six-vertex buffer through its own orthographic camera, and
// rewrites their colour only when the blend changed it. The agent (owned) is
// told once when the blend ends; it stays with the record until the record is
// started again or shut down. A finished fade keeps drawing its colour while
// its alpha is above 0.
#include "engine/gfx/device/CColorInterpolator.h"
#include "engine/gfx/device/Color.h"

#include <cstdint>
#include <memory>

class CView;
namespace Qorv {
class Agent;
class Camera;
class VertexBuffer;
class VertexFormat;
} // namespace Qorv

class CViewFade
{
public:
    CViewFade() = default;
    ~CViewFade();
    CViewFade(const CViewFade&) = delete;
    CViewFade& operator=(const CViewFade&) = delete;

    // Starts the fade on the record (a null view is the whole screen); without
    // from, the blend starts at the current colour. A time of 0 or less sets
    // the colour and tells the agent at once. False, with the agent not taken,
    // when the camera or the vertex buffer cannot be made.
    bool Init(CView* view, Qorv::VertexFormat* format, const Qorv::Color* from, const Qorv::Color& to, float seconds,
              Qorv::Agent* agent);
    // Back to transparent black, no view, no agent.
    void Reset();
    void Update(float dt);
    void Render() const;
    // Deletes the agent untold, releases the camera and the quad and clears
    // the suspension.
    void Shutdown();

    bool IsFading() const { return mColour.IsActive(); }
    bool BelowAlphaThreshold(float threshold) const { return mColour.GetCurrent().a <= threshold; }
    void Suspend() { mbSuspended = true; }
    void Resume() { mbSuspended = false; }
    bool IsSuspended() const { return mbSuspended; }
    CView* GetView() const { return mpView; }
    const CColorInterpolator& GetColour() const { return mColour; }
    const Qorv::Camera* GetCamera() const { return mpCamera; }
    const Qorv::VertexBuffer* GetQuad() const { return mpQuad; }

private:
    bool _setUpDrawing(CView* view, Qorv::VertexFormat* format);
    void _writeColour(uint32_t lockFlags);
    void _tellAgent();

    CView* mpView = nullptr;              // not owned
    Qorv::Camera* mpCamera = nullptr;     // one reference
    Qorv::VertexBuffer* mpQuad = nullptr; // one reference
    std::unique_ptr<Qorv::Agent> mpAgent;
    CColorInterpolator mColour;
    unsigned int muStarts = 0; // counts Init calls, so an agent that restarts its record is noticed
    bool mbSuspended = false;
};
