/*
 * Draws each particle as a triangle or quad whose direction comes from its movement in the last
 * update. Update saves the positions before the base class moves them, and WriteStreaks later
 * takes the difference between the two. Draw claims space in the common effects buffer for each
 * visible instance, has WriteStreaks fill it, then releases and draws it.
 */
#include "engine/effects/StreakParticle.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/FloatColor.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/view/Camera.h"

namespace Qorv {

namespace {

void SetVertex(SfxVertex& out, const Vector3& p, uint32_t color, float u, float v)
{
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    out.muColor = color;
    out.u = u;
    out.v = v;
}

} // namespace

StreakParticle::StreakParticle(unsigned rate, float lifetime, float lifespan, Texture* texture, float ringScale)
    : ParticleSystem(rate, lifetime, lifespan, texture, ringScale)
{
    muKind = kKindStreak;
    allocateStorage(ringScale);
}

// Scales the highest speed by 0.0333 and the larger maximum scale: speed 10, half randomness 5 and
// scale 2 give about 1.
float StreakParticle::GetMaxParticleSize() const
{
    return 0.0333f * (mfSpeed + mfHalfSpeedRandomness) *
           (mafMaxScale[0] > mafMaxScale[1] ? mafMaxScale[0] : mafMaxScale[1]);
}

bool StreakParticle::Update(float dt)
{
    if (!IsAnyInstanceEnabled())
        return true;
    // An empty ring would make the modulo operations below divide by zero.
    if (muRingSize == 0)
        return false;
    for (uint32_t i = 0; i < muCount; ++i)
    {
        ParticleState& p = GetParticle((muHead + i) % muRingSize);
        p.mPrevPosition = p.mPosition;
    }
    // The slot after the newest particle must be taken before UpdateState changes the ring. With a
    // ring of 8, head 6 and count 3 it is 1, so two spawned particles are looked up in slots 1 and
    // 2.
    const uint32_t end = (muHead + muCount) % muRingSize;
    const bool alive = UpdateState(dt);
    if (mbFirstUpdate)
    {
        for (uint32_t i = 0; i < muCount; ++i)
            GetParticle(i).mPrevPosition = GetParticle(i).mPosition;
        mbFirstUpdate = false;
        return alive;
    }
    // Particles spawned in this step start with a streak of zero length.
    for (uint32_t i = 0; i < muLastSpawned; ++i)
    {
        // A reused slot still holds the previous position of its former particle, which would
        // otherwise give the new one a false movement.
        ParticleState& p = GetParticle((end + i) % muRingSize);
        p.mPrevPosition = p.mPosition;
    }
    return alive;
}

// The movement sets only direction and length: the tail-coloured end lies at the current position,
// and the other end at that point plus d times mScale.y. The caller must provide muCount *
// GetVerticesPerParticle() vertices.
void StreakParticle::WriteStreaks(SfxVertex* out, const Vector3& at, const Vector3& base) const
{
    const unsigned perParticle = GetVerticesPerParticle();
    for (uint32_t i = 0; i < muCount; ++i)
    {
        const ParticleState& p = GetParticle((muHead + i) % muRingSize);
        const Vector3 head = base + p.mPosition;
        const Vector3 tail = base + p.mPrevPosition;
        const FloatColor headColour(p.mafColor[0], p.mafColor[1], p.mafColor[2], p.mafColor[3]);
        const FloatColor tailColour(Clamp01(p.mafColor[0]), Clamp01(p.mafColor[1]), Clamp01(p.mafColor[2]),
                                    Clamp01(p.mafColor[3]) * mfTailFade);
        // Words 0xRRGGBBAA, as the vertex fetch reads RGBA8.
        const uint32_t hc = FloatColor::Pack(headColour, ColorFormat::kR8G8B8A8);
        const uint32_t tc = FloatColor::Pack(tailColour, ColorFormat::kR8G8B8A8);
        // With stretch on, length grows with the distance moved: a move of 3 with mScale.y of 2
        // gives 6. With it off, d has unit length and the result is 2.
        Vector3 d = head - tail;
        if (!mbStretch)
            d = VectorNormalisedOrZ(d);
        // Perpendicular to both the streak and the look direction, so the width is turned to the
        // camera. The factor 0.5 is there because s is applied to both sides.
        const Vector3 s = VectorNormalisedOrZ(Cross(d, at)) * (0.5f * mfLineWidth * p.mScale.x);
        const Vector3 dy = d * p.mScale.y;
        SfxVertex* q = out + size_t(muCount - 1 - i) * perParticle;
        SetVertex(q[0], head + s + dy, hc, 0.0f, 0.0f);
        SetVertex(q[1], head - s + dy, hc, 1.0f, 0.0f);
        if (meType == kStreakQuad)
        {
            SetVertex(q[2], head - s, tc, 1.0f, 1.0f);
            SetVertex(q[3], head - s, tc, 1.0f, 1.0f);
            SetVertex(q[4], head + s, tc, 0.0f, 1.0f);
            SetVertex(q[5], head + s + dy, hc, 0.0f, 0.0f);
        }
        else
            SetVertex(q[2], head, tc, 0.0f, 1.0f);
    }
}

void StreakParticle::Draw(Camera* camera, Frustum*)
{
    if (!camera || muCount == 0 || (!mbShared && !(mOwn.mbEnabled && mOwn.mbVisible)))
        return;
    SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance();
    if (!buffer)
        return;
    // The streak vertices are already in world space, so no world transform may remain set.
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetWorldMatrix(Matrix4::IDENTITY);
    SetupRenderState();
    const unsigned count = muCount * GetVerticesPerParticle();
    auto drawOne = [&](const Vector3& base) {
        SfxVertexLocker locker;
        // A failed claim skips this instance only.
        if (!buffer->ClaimVertices(count, &locker))
            return;
        WriteStreaks(static_cast<SfxVertex*>(locker.mpVertices), camera->GetAt(), base);
        buffer->Release(&locker);
        buffer->Draw(PRIMITIVE_TRIANGLES, locker.muFirst, count);
    };
    if (!mbShared)
    {
        drawOne(Vector3());
        return;
    }
    for (int i = 0; i < GetInstHandleCount(); ++i)
    {
        const SParticlePlacement* placement = record(GetInstHandle(i));
        if (placement && placement->mbEnabled && placement->mbVisible)
            drawOne(mOffset + placement->mPosition);
    }
}

} // namespace Qorv
