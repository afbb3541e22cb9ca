/*
 * Keeps a ring of a sprite's recent positions and draws them as a textured triangle strip that
 * fades towards the oldest point. Update records the position and widens the bounding radius; Draw
 * measures the segments first, then emits one vertex pair per point. The ring is filled backwards,
 * so slots after miHead run from newest to oldest.
 */
#include "engine/effects/StreakSprite.h"

#include "engine/core/math/VectorMath.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/device/FloatColor.h"
#include "engine/gfx/view/Camera.h"
#include "engine/gfx/view/Frustum.h"

namespace Qorv {

// Shared by all streak sprites and indexed like maHistory, so two draws must not run at once.
Vector3 gUp[StreakSprite::kHistory];
float gSegmentLength[StreakSprite::kHistory];

namespace {

constexpr float kSecondsPerSegment = 0.0333f;

// Valid for indices from 0 up; a negative one would stay negative.
int Wrap(int i)
{
    return i % StreakSprite::kHistory;
}

Vector3 NormalisedOrZero(const Vector3& v)
{
    const float length = VectorLength(v);
    return length > 0.000001f ? v * (1.0f / length) : Vector3();
}

// The vertex colour is the word 0xRRGGBBAA.
uint32_t PackColour(float r, float g, float b, float a)
{
    return FloatColor::Pack(FloatColor(r, g, b, a), ColorFormat::kR8G8B8A8);
}

} // namespace

// With age 2.0 and 10 tail segments the lifespan becomes 2.333.
void StreakSprite::Kill()
{
    mfLifespan = mfAge + kSecondsPerSegment * static_cast<float>(miTailSegments);
}

bool StreakSprite::Update(float dt)
{
    if (!UpdateSprite(dt))
        return false;
    if (mbFirstUpdate)
    {
        // Filling every slot with the start position keeps the ribbon from stretching back to
        // unset points.
        for (Vector3& point : maHistory)
            point = mWorldPosition;
        miHead = 0;
        mbFirstUpdate = false;
    }
    maHistory[miHead] = mWorldPosition;
    // The first update writes slot 0 and moves the head to 19, so Wrap(19 + 1) finds the newest
    // point again.
    miHead = miHead == 0 ? kHistory - 1 : miHead - 1;
    Vector3 lo(100000.0f, 100000.0f, 100000.0f);
    Vector3 hi(-100000.0f, -100000.0f, -100000.0f);
    for (const Vector3& p : maHistory)
    {
        lo = Vector3(p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z);
        hi = Vector3(p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z);
    }
    // The radius only grows.
    const float extents[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    // The largest full side of the box is used, not half of it: a 4 by 2 by 1 box gives 4.
    for (float e : extents)
        if (e > mfBoundingRadius)
            mfBoundingRadius = e;
    return true;
}

void StreakSprite::Draw(Camera* camera, Frustum* frustum)
{
    if (!IsActive() || !IsVisible() || mbFirstUpdate || !camera)
        return;
    if (isOutside(frustum))
        return;
    SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance();
    if (!buffer)
        return;
    const Vector3& p0 = mWorldPosition;
    const Vector3& eye = camera->GetPosition();
    int i = Wrap(miHead + 1);
    int prev = -1;
    float total = 0.0f;
    // The total length must be known before any vertex is written, because the fade is a share of
    // it. Each direction points from the older point to the newer.
    for (int k = 0; k < miTailSegments; ++k)
    {
        const Vector3 segment = (k == 0 ? p0 : maHistory[prev]) - maHistory[i];
        const float length = VectorLength(segment);
        gSegmentLength[i] = length;
        total += length;
        gUp[i] = length > 0.000001f ? segment * (1.0f / length) : Vector3();
        prev = i;
        i = Wrap(i + 1);
    }
    const float halfWidth = 0.5f * mScale.x;
    Vector3 side = NormalisedOrZero(Cross(p0 - eye, p0 - maHistory[Wrap(miHead + 2)])) * halfWidth;
    // One pair at the sprite and one per segment: 4 segments need 10 vertices.
    const unsigned count = 2u * static_cast<unsigned>(miTailSegments) + 2u;
    SfxVertexLocker locker;
    if (!buffer->ClaimVertices(count, &locker))
        return;
    SfxVertex* out = static_cast<SfxVertex*>(locker.mpVertices);
    const uint32_t headColour = PackColour(mafColor[0], mafColor[1], mafColor[2], mafColor[3]);
    PutSfxVertex(out[0], p0 - side, headColour, 0.0f, 0.0f);
    PutSfxVertex(out[1], p0 + side, headColour, 1.0f, 0.0f);
    // Slot miHead + 1 is the position recorded last, which the pair at the sprite stands for, so
    // the tail starts one slot later.
    i = Wrap(miHead + 2);
    float v = 0.0f;
    float acc = 0.0f;
    for (int k = 0; k < miTailSegments; ++k)
    {
        const Vector3& p = maHistory[i];
        v = v == 0.0f ? 1.0f : 0.0f;
        // A very short segment has no reliable direction, so the previous side is kept.
        if (gSegmentLength[i] > 0.01f)
            side = NormalisedOrZero(Cross(p - eye, gUp[i])) * halfWidth;
        acc += gSegmentLength[i];
        // Fades by distance, not by point count: 2.5 along a ribbon of 10 leaves three quarters of
        // the alpha.
        const float alpha = total > 0.0f ? mafColor[3] * (total - acc) / total : 0.0f;
        const uint32_t colour = PackColour(mafColor[0], mafColor[1], mafColor[2], alpha < 0.0f ? 0.0f : alpha);
        PutSfxVertex(out[2 + 2 * k], p - side, colour, 0.0f, v);
        PutSfxVertex(out[3 + 2 * k], p + side, colour, 1.0f, v);
        i = Wrap(i + 1);
    }
    drawClaimed(locker, count, PRIMITIVE_TRIANGLE_STRIP);
}

} // namespace Qorv
