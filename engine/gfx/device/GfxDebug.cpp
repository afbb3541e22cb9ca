/*
 * Draws wire lines, boxes and spheres from one shared vertex buffer that is created on first use.
 * Each shape asks _reserve for room, writes its vertices behind those already used, draws them and
 * only then advances uDebugVertexCount. The count goes back to zero when the frame that last drew
 * has finished, so vertices still being read are not overwritten. SetupState and RestoreState
 * bracket the drawing and share one set of saved pointers.
 */
#include "engine/gfx/device/GfxDebug.h"

#include "engine/core/text/ErrorFrameText.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"

#include <cmath>

namespace Qorv {

VertexBuffer* GfxDebug::pDebugVB = nullptr;
uint32_t GfxDebug::uDebugVertexCount = 0;
uint32_t GfxDebug::uDebugFrame = 0;
// Copied into the vertices as a shape is drawn, so a change affects later shapes only.
Color GfxDebug::cDebugColor(255, 255, 255, 255);
LightingGlobalState* GfxDebug::spSavedLightingGlobal = nullptr;
TextureStageState* GfxDebug::spSavedTextureStage = nullptr;
SkinState* GfxDebug::spSavedSkin = nullptr;

namespace {

VertexBuffer* createBuffer()
{
    VertexFormat* format = VertexFormat::Create();
    if (!format)
        return nullptr;
    format->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_FLOAT, 3, VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(VERTEX_ATTR_COLOR, VERTEX_DATA_RGBA8, 1, VERTEX_ACCESS_INDEX16, false);
    format = VertexFormatManager::Share(format);
    if (!format)
        return nullptr;
    // Share may hand back a format that is already in use and resolved, so resolving is done only
    // when still needed.
    if (!format->IsResolved())
        format->Resolve(nullptr);
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    if (buffer && !buffer->Allocate(int(GfxDebug::uDebugVertexAllocation), format, 0))
    {
        buffer->RemoveRef();
        buffer = nullptr;
    }
    // Our own reference to the format is given up on both paths, whether or not the buffer could
    // be allocated.
    format->RemoveRef();
    return buffer;
}

} // namespace

void GfxDebug::SetupState()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    // There is one slot for each state, so calls must not nest: a second SetupState would save the
    // defaults over the caller's states.
    spSavedLightingGlobal = context->GetLightingGlobalState();
    spSavedTextureStage = context->GetTextureStageState(0);
    spSavedSkin = context->GetSkinState();
    context->SetDefaultLightingGlobalState();
    context->SetDefaultTextureGlobalState();
    context->SetDefaultTextureStageState(0);
    context->SetDefaultSkinState();
    context->DispatchState(false);
}

void GfxDebug::RestoreState()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    // Needs an earlier SetupState, whose saved pointers it sets again. Nothing is dispatched here,
    // unlike in SetupState.
    context->SetLightingGlobalState(spSavedLightingGlobal);
    context->SetTextureStageState(0, spSavedTextureStage);
    context->SetSkinState(spSavedSkin);
}

// Room for this many more vertices (strictly below the allocation), taken
// from the start again once every frame that drew from the buffer finished.
bool GfxDebug::_reserve(uint32_t vertices)
{
    // After a failed creation the pointer stays null, so the next shape tries again.
    if (!pDebugVB)
        pDebugVB = createBuffer();
    if (!pDebugVB)
        return false;
    // Within one frame the count only grows, as earlier shapes of that frame still need their
    // vertices. In a later frame it restarts only if the last drawing frame has finished;
    // otherwise new shapes go on behind the old ones.
    const uint32_t frame = WiiFrameSync::GetCurrentFrame();
    if (frame != uDebugFrame && WiiFrameSync::IsFrameFinished(uDebugFrame))
        uDebugVertexCount = 0;
    // The sum is taken in 64 bits so that it cannot wrap. At most 255 vertices are ever in use:
    // with 254 taken, a line would make 256 and is refused, so an empty buffer holds 127 lines.
    if (uint64_t(uDebugVertexCount) + vertices >= uDebugVertexAllocation)
        return false;
    // Only the frame is recorded here. The caller must advance uDebugVertexCount itself once it
    // has drawn.
    uDebugFrame = frame;
    return true;
}

void GfxDebug::_line(const Vector3& a, const Vector3& b)
{
    if (!_reserve(2))
        return;
    const uint32_t first = uDebugVertexCount;
    pDebugVB->Lock(int(first), 2, 6);
    pDebugVB->SetPosition(first, a);
    pDebugVB->SetPosition(first + 1, b);
    pDebugVB->SetColor(first, cDebugColor);
    pDebugVB->SetColor(first + 1, cDebugColor);
    pDebugVB->Unlock();
    pDebugVB->RenderPrimitive(PRIMITIVE_LINES, int(first), 2);
    uDebugVertexCount += 2;
}

void GfxDebug::DrawLine(const Vector3& a, const Vector3& b)
{
#ifndef NDEBUG
    _line(a, b);
#else
    (void)a;
    (void)b;
#endif
}

void GfxDebug::DrawBox(const Vector3& minimum, const Vector3& maximum, const Matrix4* transform)
{
#ifndef NDEBUG
    if (transform)
        if (RenderContext* context = RenderContext::GetCurrent())
            context->SetWorldMatrix(*transform);
    // The corner's index spells its position: bit 2 picks the maximum x, bit 1 the maximum y, bit
    // 0 the maximum z. Corner 5 (binary 101) is maximum x, minimum y, maximum z. kEdges depends on
    // this order.
    const Vector3 c[8] = {
        {minimum.x, minimum.y, minimum.z}, {minimum.x, minimum.y, maximum.z}, {minimum.x, maximum.y, minimum.z},
        {minimum.x, maximum.y, maximum.z}, {maximum.x, minimum.y, minimum.z}, {maximum.x, minimum.y, maximum.z},
        {maximum.x, maximum.y, minimum.z}, {maximum.x, maximum.y, maximum.z},
    };
    // Each pair differs in exactly one bit, so it runs along one axis.
    static const uint8_t kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {1, 5}, {0, 4},
                                          {2, 6}, {3, 7}, {4, 5}, {5, 7}, {7, 6}, {6, 4}};
    // Every edge reserves its own two vertices, so a box can be cut off part way. Ten boxes take
    // 240 vertices, and an eleventh gets only seven edges before the buffer counts as full.
    for (const uint8_t(&edge)[2] : kEdges)
        _line(c[edge[0]], c[edge[1]]);
#else
    (void)minimum;
    (void)maximum;
    (void)transform;
#endif
}

void GfxDebug::DrawSphere(const Vector3& centre, float radius, uint32_t segments)
{
#ifndef NDEBUG
    // No segments would be a circle of one point at an angle of infinity.
    if (segments == 0 || segments > uDebugVertexAllocation || !_reserve(3 * (segments + 1)))
        return;
    // The extra vertex repeats the starting point at a full turn, which closes the strip. With 16
    // segments each circle has 17 vertices and the sphere 51; 84 segments (255 vertices) is the
    // most an empty buffer takes.
    const uint32_t n = segments + 1;
    const uint32_t first = uDebugVertexCount;
    pDebugVB->Lock(int(first), int(3 * n), 6);
    const float step = 6.2831855f / float(segments);
    float angle = 0.0f;
    for (uint32_t i = 0; i < n; ++i, angle += step)
    {
        const float c = radius * std::cos(angle);
        const float s = radius * std::sin(angle);
        // The circles lie in three blocks of n vertices, one behind the other: in the xy plane,
        // then yz, then xz. With 8 segments they start at first, first + 9 and first + 18.
        pDebugVB->SetPosition(first + i, Vector3(centre.x + c, centre.y + s, centre.z));
        pDebugVB->SetPosition(first + n + i, Vector3(centre.x, centre.y + c, centre.z + s));
        pDebugVB->SetPosition(first + 2 * n + i, Vector3(centre.x + c, centre.y, centre.z + s));
    }
    for (uint32_t i = 0; i < 3 * n; ++i)
        pDebugVB->SetColor(first + i, cDebugColor);
    pDebugVB->Unlock();
    // One strip for each circle, since a single strip would also join the end of one circle to the
    // start of the next.
    for (uint32_t circle = 0; circle < 3; ++circle)
        pDebugVB->RenderPrimitive(PRIMITIVE_LINE_STRIP, int(first + circle * n), int(n));
    uDebugVertexCount += 3 * n;
#else
    (void)centre;
    (void)radius;
    (void)segments;
#endif
}

// Unlike the shapes, the text calls also work in builds with NDEBUG.
void GfxDebug::WiiCommitStrings()
{
    ErrorFrameText::CommitStrings();
}

void GfxDebug::WiiSetTextScaleFactor(int scale)
{
    ErrorFrameText::SetTextScaleFactor(scale);
}

void GfxDebug::Shutdown()
{
    if (pDebugVB)
        pDebugVB->RemoveRef();
    pDebugVB = nullptr;
    // The count and frame describe the dropped buffer's contents, so they must start afresh with
    // the next one.
    uDebugVertexCount = 0;
    uDebugFrame = 0;
}

} // namespace Qorv
