/*
 * Starts, advances and draws a colour fade. Init starts the blend, rebuilds the camera and quad
 * and takes the agent; Update then moves the blend on and rewrites the vertex colours, and Render
 * draws what the buffer holds. Shutdown is the shared way out, run by the destructor, by Reset and
 * at the start of each new setup, so a record can be started again without a Reset.
 */
#include "framework/visual/CViewFade.h"

#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/system/Agent.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/view/Camera.h"
#include "framework/camera/CView.h"

namespace {

constexpr int kQuadVertices = 6;

} // namespace

CViewFade::~CViewFade()
{
    Shutdown();
}

bool CViewFade::Init(CView* view, Qorv::VertexFormat* format, const Qorv::Color* from, const Qorv::Color& to,
                     float seconds, Qorv::Agent* agent)
{
    if (from)
        mColour.Start(*from, to, seconds);
    else
        mColour.Fade(to, seconds);
    ++muStarts;
    // Setup comes before the agent is taken because it runs Shutdown, which deletes the agent
    // held. On failure the previous agent is gone, while the new one still belongs to the caller.
    if (!_setUpDrawing(view, format))
        return false;
    mpAgent.reset(agent);
    // Update returns early for an inactive blend, so a fade without duration has to report its end
    // here.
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

bool CViewFade::_setUpDrawing(CView* view, Qorv::VertexFormat* format)
{
    Shutdown();
    if (!format)
        return false;
    mpCamera = Qorv::Camera::Create();
    if (!mpCamera)
        return false;
    mpCamera->SetProjectionMode(Qorv::Camera::Orthographic);
    mpCamera->SetPosition(Qorv::Vector3(0.0f, 0.0f, 6.0f));
    mpCamera->SetLeft(Qorv::Vector3(-1.0f, 0.0f, 0.0f));
    mpCamera->SetUp(Qorv::Vector3(0.0f, 1.0f, 0.0f));
    mpCamera->SetAt(Qorv::Vector3(0.0f, 0.0f, -1.0f));
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    Qorv::Raster* frame = context ? context->GetFrameBuffer(Qorv::RenderContext::kBufferFront) : nullptr;
    mpCamera->SetRaster(frame);
    if (frame)
        frame->RemoveRef();
    mpQuad = Qorv::VertexBuffer::Create(Qorv::VertexBuffer::kDynamic);
    if (!mpQuad || !mpQuad->Allocate(kQuadVertices, format, 0))
    {
        Shutdown();
        return false;
    }
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    float x = 0.0f, y = 0.0f, w = static_cast<float>(width), h = static_cast<float>(height);
    if (view)
    {
        const Qorv::Vector4& viewport = view->GetViewport();
        // A viewport without a positive width and height falls back to the whole frame buffer.
        if (viewport.z > 0.0f && viewport.w > 0.0f)
        {
            x = viewport.x;
            y = viewport.y;
            w = viewport.z;
            h = viewport.w;
        }
    }
    // The quad lies at z 0 and the camera at z 6 looking down the z axis, so its distance of 6
    // falls between the clip planes at 0.5 and 10.
    mpCamera->SetClipPlanes(x, x + w, y + h, y, 0.5f, 10.0f);
    mpCamera->SetViewport(Qorv::Vector4(x, y, w, h));
    const Qorv::Vector3 corners[kQuadVertices] = {{x, y, 0.0f}, {x + w, y, 0.0f},     {x + w, y + h, 0.0f},
                                                  {x, y, 0.0f}, {x + w, y + h, 0.0f}, {x, y + h, 0.0f}};
    // Positions are written only during setup, so both copies of the buffer need them; later
    // updates write colours alone.
    mpQuad->Lock(0, kQuadVertices, Qorv::DynamicVertexBuffer::kLockCopyToOther);
    for (uint32_t i = 0; i < kQuadVertices; ++i)
        mpQuad->SetPosition(i, corners[i]);
    mpQuad->Unlock();
    _writeColour(Qorv::DynamicVertexBuffer::kLockCopyToOther);
    mpView = view;
    return true;
}

void CViewFade::_writeColour(uint32_t lockFlags)
{
    if (!mpQuad)
        return;
    Qorv::Color colour;
    mColour.GetCurrentAsInt(colour);
    mpQuad->Lock(0, kQuadVertices, lockFlags);
    for (uint32_t i = 0; i < kQuadVertices; ++i)
        mpQuad->SetColor(i, colour);
    mpQuad->Unlock();
}

// The agent may start a new fade of this record while it runs: it is detached
// during the call and only kept if the record was not started again.
void CViewFade::_tellAgent()
{
    if (!mpAgent)
        return;
    const unsigned int starts = muStarts;
    std::unique_ptr<Qorv::Agent> agent = std::move(mpAgent);
    agent->Do(nullptr);
    // A changed muStarts means the agent called Init on this record, so the old agent is dropped
    // when the local pointer goes out of scope.
    if (muStarts == starts && !mpAgent)
        mpAgent = std::move(agent);
}

void CViewFade::Update(float dt)
{
    if (!mColour.IsActive() || mbSuspended)
        return;
    mColour.Update(dt);
    // The other copy of the buffer may still be read by a frame in flight.
    if (mColour.IsChanged())
        _writeColour(Qorv::DynamicVertexBuffer::kLockRotate);
    // Comes after the colour write because the agent may restart the record and replace the quad.
    // The next Update stops at its first test, so the agent is not told again.
    if (!mColour.IsActive())
        _tellAgent();
}

void CViewFade::Render() const
{
    if (mbSuspended || mColour.GetCurrent().a <= 0.0f || !mpCamera || !mpQuad)
        return;
    mpCamera->Begin();
    mpQuad->RenderPrimitive(Qorv::PRIMITIVE_TRIANGLES, 0, kQuadVertices);
    mpCamera->End();
}

void CViewFade::Shutdown()
{
    // Clearing the pointers below makes a repeated call harmless. muStarts is left alone, since
    // _tellAgent compares it across a restart.
    mpAgent.reset();
    if (mpCamera)
        mpCamera->RemoveRef();
    if (mpQuad)
        mpQuad->RemoveRef();
    mpCamera = nullptr;
    mpQuad = nullptr;
    mbSuspended = false;
}
