/*
 * Turns the live particles of a system into coloured triangles and draws them once per visible
 * instance. Draw picks one of two paths: view-space quads under a world matrix that undoes the
 * view, or world-space quads spanned by a facing basis. Both meet in _drawInstances, which claims
 * room in the static vertex buffer, has a quad writer fill it, then releases and draws it.
 * AllocateVertices must have succeeded first, because nothing is drawn without that buffer.
 */
#include "engine/effects/SpriteParticle.h"

#include <cmath>
#include <new>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/FloatColor.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/view/Camera.h"

namespace Qorv {

// These start at the values AllocateVertices later computes, so the quad writers give the same
// coordinates before it has run.
uint16_t ParticleVertex::uv0 = 0;
uint16_t ParticleVertex::uv1 = 16384; // 1.0 in 2.14
SfxVertexBuffer* SpriteParticle::spVertices = nullptr;
VertexFormat* SpriteParticle::spFormat = nullptr;

namespace {

Memory::Token sSpriteParticlesToken(Memory::kScope, "SpriteParticles", Memory::kCategoryNone, 0);

// Truncates to 2.14 fixed point, so 0.5 becomes 8192. The value must be at least 0 and below 4 to
// fit 16 bits.
uint16_t PackUnit(float value)
{
    return static_cast<uint16_t>(value * 16384.0f);
}

void SetVertex(ParticleVertex& out, const Vector3& p, uint32_t color, uint16_t u, uint16_t v)
{
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    out.muColor = color;
    out.u = u;
    out.v = v;
}

} // namespace

SpriteParticle::SpriteParticle(unsigned rate, float lifetime, float lifespan, Texture* texture, float ringScale)
    : ParticleSystem(rate, lifetime, lifespan, texture, ringScale)
{
    muKind = kKindSprite;
    allocateStorage(ringScale);
}

// With no instance enabled the state is not advanced, yet the answer is true: the system is
// paused, not finished.
bool SpriteParticle::Update(float dt)
{
    if (!IsAnyInstanceEnabled())
        return true;
    return UpdateState(dt);
}

float SpriteParticle::GetMaxParticleSize() const
{
    return mfSizeHigh * (mafMaxScale[0] > mafMaxScale[1] ? mafMaxScale[0] : mafMaxScale[1]);
}

// Walks the ring from muHead and asks corners for four points per particle, which become the
// triangles tl, bl, br and br, tr, tl. The caller must provide room for muCount * 6 vertices.
template <typename Corners>
void SpriteParticle::_writeQuads(ParticleVertex* out, float alpha, Corners corners) const
{
    const uint16_t u0 = ParticleVertex::uv0;
    const uint16_t u1 = ParticleVertex::uv1;
    uint32_t ring = muHead;
    for (uint32_t i = 0; i < muCount; ++i, ring = ring + 1 == muRingSize ? 0 : ring + 1)
    {
        const ParticleState& p = GetParticle(ring);
        // Clamping comes before the instance alpha is applied: a particle alpha of 1.5 under an
        // instance alpha of 0.5 gives 0.5, not 0.75.
        const FloatColor colour(Clamp01(p.mafColor[0]), Clamp01(p.mafColor[1]), Clamp01(p.mafColor[2]),
                                Clamp01(p.mafColor[3]) * alpha);
        // The vertex fetch reads RGBA8 as the word 0xRRGGBBAA.
        const uint32_t packed = FloatColor::Pack(colour, ColorFormat::kR8G8B8A8);
        Vector3 tl, bl, br, tr;
        corners(p, tl, bl, br, tr);
        // Filled from the back: with three particles, i = 0 lands at vertex 12 and i = 2 at vertex
        // 0.
        ParticleVertex* q = out + size_t(muCount - 1 - i) * 6;
        SetVertex(q[0], tl, packed, u0, u1);
        SetVertex(q[1], bl, packed, u0, u0);
        SetVertex(q[2], br, packed, u1, u0);
        SetVertex(q[3], br, packed, u1, u0);
        SetVertex(q[4], tr, packed, u1, u1);
        SetVertex(q[5], tl, packed, u0, u1);
    }
}

void SpriteParticle::WriteViewQuads(ParticleVertex* out, const Matrix4& view, const Vector3& base, float alpha) const
{
    const bool rotate = mbRandomAngle || mbSpin;
    _writeQuads(out, alpha, [&](const ParticleState& p, Vector3& tl, Vector3& bl, Vector3& br, Vector3& tr) {
        const float hx = 0.5f * p.mScale.x * p.mfSizeFactor;
        const float hy = 0.5f * p.mScale.y * p.mfSizeFactor;
        Vector3 centre;
        MatrixTransformPoint(centre, base + p.mPosition, view);
        const float s = rotate ? std::sin(p.mfSpinAngle) : 0.0f;
        const float c = rotate ? std::cos(p.mfSpinAngle) : 1.0f;
        // Rotates within the view plane: at a quarter turn (-hx, hy) becomes (hy, hx). Depth stays
        // that of the centre, which keeps the quad parallel to the screen.
        auto corner = [&](float lx, float ly) {
            return Vector3(centre.x + lx * c + ly * s, centre.y - lx * s + ly * c, centre.z);
        };
        tl = corner(-hx, hy);
        bl = corner(-hx, -hy);
        br = corner(hx, -hy);
        tr = corner(hx, hy);
    });
}

void SpriteParticle::WriteWorldQuads(ParticleVertex* out, const Vector3& u, const Vector3& v, const Vector3& n,
                                     const Vector3& base, float alpha) const
{
    const bool rotate = mbRandomAngle || mbSpin;
    _writeQuads(out, alpha, [&](const ParticleState& p, Vector3& tl, Vector3& bl, Vector3& br, Vector3& tr) {
        Vector3 ru = u, rv = v;
        if (rotate)
        {
            // Both axes turn about n by the same angle, so the quad spins without leaving its
            // plane.
            VectorRotateAxis(ru, u, n, -p.mfSpinAngle);
            VectorRotateAxis(rv, v, n, -p.mfSpinAngle);
        }
        const Vector3 su = ru * (0.5f * p.mScale.x * p.mfSizeFactor);
        const Vector3 sv = rv * (0.5f * p.mScale.y * p.mfSizeFactor);
        const Vector3 centre = base + p.mPosition;
        tl = centre - su + sv;
        bl = centre - su - sv;
        br = centre + su - sv;
        tr = centre + su + sv;
    });
}

void SpriteParticle::GetFacingBasis(const Vector3& cameraPosition, const Vector3& cameraAt, Vector3& u, Vector3& v,
                                    Vector3& n) const
{
    const Vector3& d = mWorldDirection;
    if (muFacingMode == 1)
    {
        // The quad's length follows d, and its width is perpendicular to both d and the line from
        // the camera. With d = (0, 1, 0) and w = (0, 0, 5), a is (5, 0, 0) and b is (0, 0, 5), so
        // u, v and n are the y, x and z axes.
        const Vector3 w = mOwn.mPosition - cameraPosition;
        const Vector3 a = Cross(d, w);
        const Vector3 b = Cross(a, d);
        u = VectorNormalisedOrZero(d);
        v = VectorNormalisedOrZero(a);
        n = VectorNormalisedOrZero(b);
        return;
    }
    // The normal is whichever of d and -d does not point along the camera's look direction.
    n = Dot(cameraAt, d) < 0.0f ? d : -d;
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The helper axis must not be parallel to n, or the cross product would vanish, so z replaces
    // y when y dominates. For d = (0, -1, 0) seen along itself, n is (0, 1, 0), u is (1, 0, 0) and
    // v is (0, 0, -1).
    const bool yLargest = ay > ax && ay >= az;
    const Vector3 h = yLargest ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f);
    u = VectorNormalisedOrZ(Cross(h, d));
    v = VectorNormalisedOrZ(Cross(n, u));
}

void SpriteParticle::_drawInstances(Camera* camera, bool viewSpace)
{
    if (!spVertices)
        return;
    Matrix4 view = Matrix4::IDENTITY;
    Vector3 u, v, n;
    if (viewSpace)
        camera->GetViewMatrix(view);
    else
        GetFacingBasis(camera->GetPosition(), camera->GetAt(), u, v, n);
    auto drawOne = [&](const Vector3& base, float alpha) {
        SfxVertexLocker locker;
        // Each instance claims its own range, so a failed claim drops that instance and the loop
        // still tries the others.
        if (!spVertices->ClaimVertices(muCount * 6, &locker))
            return;
        ParticleVertex* out = static_cast<ParticleVertex*>(locker.mpVertices);
        if (viewSpace)
            WriteViewQuads(out, view, base, alpha);
        else
            WriteWorldQuads(out, u, v, n, base, alpha);
        spVertices->Release(&locker);
        spVertices->Draw(PRIMITIVE_TRIANGLES, locker.muFirst, muCount * 6);
    };
    if (!mbShared)
    {
        drawOne(Vector3(), mOwn.mfAlpha);
        return;
    }
    for (int i = 0; i < GetInstHandleCount(); ++i)
    {
        const SParticlePlacement* placement = record(GetInstHandle(i));
        if (placement && placement->mbEnabled && placement->mbVisible)
            drawOne(mOffset + placement->mPosition, placement->mfAlpha);
    }
}

void SpriteParticle::Draw(Camera* camera, Frustum* frustum)
{
    if (muFacingMode != 0 && muEmitterType == 0)
    {
        IMDraw(camera, frustum);
        return;
    }
    // A shared system's visibility is tested per instance in _drawInstances, so only an unshared
    // one is rejected here.
    if (!camera || muCount == 0 || (!mbShared && !(mOwn.mbEnabled && mOwn.mbVisible)))
        return;
    RenderContext* context = RenderContext::GetCurrent();
    SetupRenderState();
    // Vertices are given in view space: the world matrix undoes the view.
    Matrix4 view, world = Matrix4::IDENTITY;
    camera->GetViewMatrix(view);
    MatrixInverse4x3(world, view);
    if (context)
        context->SetWorldMatrix(world);
    _drawInstances(camera, true);
    // Put back to identity so that the inverse view does not carry over into later draws.
    if (context)
        context->SetWorldMatrix(Matrix4::IDENTITY);
}

void SpriteParticle::IMDraw(Camera* camera, Frustum*)
{
    if (!camera || muCount == 0 || (!mbShared && !(mOwn.mbEnabled && mOwn.mbVisible)))
        return;
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetWorldMatrix(Matrix4::IDENTITY);
    SetupRenderState();
    _drawInstances(camera, false);
}

// Can be called again at any time: an existing buffer is kept, and a format left from an attempt
// that ran out of memory is reused.
bool SpriteParticle::AllocateVertices()
{
    if (spVertices)
        return true;
    if (!spFormat)
    {
        VertexFormat* format = VertexFormat::Create();
        if (!format)
            return false;
        // The attributes follow the layout of ParticleVertex: 12 bytes of position, 4 of colour
        // and 4 of texture coordinates.
        format->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_FLOAT, 3, VERTEX_ACCESS_INDEX16, false);
        format->ConfigAttr(VERTEX_ATTR_COLOR, VERTEX_DATA_RGBA8, 1, VERTEX_ACCESS_INDEX16, false);
        format->ConfigAttr(VERTEX_ATTR_TEXCOORD, VERTEX_DATA_U16, 2, VERTEX_ACCESS_INDEX16, false);
        spFormat = VertexFormatManager::Share(format);
        if (!spFormat)
            return false;
        if (!spFormat->IsResolved())
            spFormat->Resolve(nullptr);
    }
    void* block = Memory::Malloc(sizeof(SfxVertexBuffer), &sSpriteParticlesToken, 16);
    if (!block)
        return false;
    spVertices = new (block) SfxVertexBuffer();
    if (!spVertices->Allocate(kVertexCount, spFormat))
    {
        FreeVertices();
        return false;
    }
    ParticleVertex::uv0 = PackUnit(0.0f);
    ParticleVertex::uv1 = PackUnit(1.0f);
    return true;
}

// The buffer was built by placement new, so its destructor is called by hand before the block is
// freed. The format came from the sharing manager and only loses a reference. Both pointers are
// cleared, so a second call does nothing.
void SpriteParticle::FreeVertices()
{
    if (spVertices)
    {
        spVertices->Free();
        spVertices->~SfxVertexBuffer();
        Memory::Free(spVertices);
        spVertices = nullptr;
    }
    if (spFormat)
    {
        spFormat->RemoveRef();
        spFormat = nullptr;
    }
}

void SpriteParticle::FrameSyncVB()
{
    if (spVertices)
        spVertices->FrameSync();
}

} // namespace Qorv
