/*
 * Draws single textured quads and fits glares to the camera distance. A billboard copies its scale
 * into width and height at each update, then BillboardDraw builds two axes, offsets the world
 * position along them and writes six vertices into space claimed from the shared effect buffer. A
 * glare does its sizing at draw time instead: UpdateDistance sets the size, alpha and texture turn
 * that BillboardDraw reads, so it must run first.
 */
#include "engine/effects/BillboardSprite.h"

#include <cmath>

#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/device/FloatColor.h"
#include "engine/gfx/view/Camera.h"
#include "engine/gfx/view/Frustum.h"

namespace Qorv {

bool IsVisible(const Vector3&)
{
    return true;
}

bool BillboardSprite::Update(float dt)
{
    mfWidth = mScale.x;
    mfHeight = mScale.y;
    return UpdateSprite(dt);
}

void BillboardSprite::BillboardDraw(Camera* camera, Frustum* frustum)
{
    if (!IsActive() || !IsVisible() || !camera)
        return;
    if (isOutside(frustum))
        return;
    SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance();
    if (!buffer)
        return;
    // The vertex colour is the word 0xRRGGBBAA.
    const uint32_t colour =
        FloatColor::Pack(FloatColor(mafColor[0], mafColor[1], mafColor[2], mafColor[3]), ColorFormat::kR8G8B8A8);
    const float s = mfRotation != 0.0f ? std::sin(mfRotation) : 0.0f;
    const float c = mfRotation != 0.0f ? std::cos(mfRotation) : 1.0f;
    Vector3 left;
    Vector3 up;
    if (mbCameraFacing)
    {
        left = VectorNormalisedOrZ(camera->GetLeft());
        up = VectorNormalisedOrZ(camera->GetUp());
    }
    else
    {
        const Vector3& d = mWorldDirection;
        // Show the front to the camera whichever way the direction points.
        const Vector3 axis = Dot(camera->GetAt(), d) < 0.0f ? d : -d;
        const float xx = axis.x * axis.x, yy = axis.y * axis.y, zz = axis.z * axis.z;
        // The reference axis must not be parallel to the direction, or the cross product would
        // vanish. For (0, 1, 0) y is largest, so z is taken; y serves when it is not the largest.
        const bool yLargest = yy > xx && yy >= zz;
        const Vector3 reference = yLargest ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f);
        left = VectorNormalisedOrZ(Cross(reference, d));
        up = VectorNormalisedOrZ(Cross(axis, left));
    }
    left = left * (0.5f * mfWidth);
    up = up * (0.5f * mfHeight);
    // Vertices are claimed only after the visibility and frustum tests, so a culled sprite takes
    // no room in the buffer.
    SfxVertexLocker locker;
    if (!buffer->ClaimVertices(6, &locker))
        return;
    const Vector3& p = mWorldPosition;
    const Vector3 corners[6] = {p - left + up, p - left - up, p + left - up,
                                p + left - up, p + left + up, p - left + up};
    const float uv[6][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    SfxVertex* out = static_cast<SfxVertex*>(locker.mpVertices);
    for (int i = 0; i < 6; ++i)
    {
        float u = uv[i][0];
        float v = uv[i][1];
        // Turns the texture about its centre, not the quad: for a quarter turn s is 1 and c is 0,
        // so (0, 1) becomes (0, 0).
        if (mfRotation != 0.0f)
        {
            const float du = u - 0.5f, dv = v - 0.5f;
            u = du * c - dv * s + 0.5f;
            v = du * s + dv * c + 0.5f;
        }
        PutSfxVertex(out[i], corners[i], colour, u, v);
    }
    drawClaimed(locker, 6, PRIMITIVE_TRIANGLES);
}

void GlareSprite::SetScale(float x, float y, float z)
{
    // The set size is kept apart because UpdateDistance overwrites mScale; scaling from mScale
    // itself would compound from draw to draw.
    SpriteEffect::SetScale(x, y, z);
    mfGlareWidth = x;
    mfGlareHeight = y;
}

void GlareSprite::SetColor(float r, float g, float b, float a)
{
    SpriteEffect::SetColor(r, g, b, a);
    mfGlareAlpha = a;
}

void GlareSprite::Draw(Camera* camera, Frustum* frustum)
{
    if (camera && UpdateDistance(camera))
        BillboardDraw(camera, frustum);
}

bool GlareSprite::UpdateDistance(Camera* camera)
{
    const Vector3& p = mWorldPosition;
    if (mpVisibilityTest && !mpVisibilityTest(p))
        return false;
    const Vector3 toGlare = p - camera->GetPosition();
    float facing = 1.0f;
    if (mbBackfaceCull && !mbCameraFacing)
    {
        // With a unit direction, k is the cosine between it and the line from camera to glare.
        // Above 0 the glare faces away; at -1 it looks straight at the camera and facing is 1.
        const float k = Dot(mWorldDirection, VectorNormalisedOrZ(toGlare));
        if (k > 0.0f)
            return false;
        facing = -k;
    }
    const float distance = VectorLength(toGlare);
    if (distance < mfMinGlareDistance)
        return false;
    const float excess = distance - mfMinGlareDistance;
    float rotation = kTwoPiShort * (excess / 100.0f) * mfDistanceRotationFactor;
    if (rotation >= kTwoPiShort)
    {
        // Keeps only the fraction of a turn: with a factor of 1, an excess of 250 gives 2.5 turns,
        // stored as half a turn.
        const float turns = rotation / kTwoPiShort;
        rotation = kTwoPiShort * (turns - std::floor(turns));
    }
    mfRotation = rotation;
    if (mfDistanceScaleFactor != 0.0f)
    {
        // Size grows with the excess up to 50 and then holds, so an excess of 25 gives half the
        // full size.
        const float k = (excess < 50.0f ? excess : 50.0f) / 50.0f;
        mScale.x = facing * mfDistanceScaleFactor * k * mfGlareWidth;
        mScale.y = facing * mfDistanceScaleFactor * k * mfGlareHeight;
    }
    mfWidth = mScale.x;
    mfHeight = mScale.y;
    const float fade = Clamp01(excess * mfDistanceFadeFactor);
    mafColor[3] = mfGlareAlpha * fade * facing;
    return true;
}

} // namespace Qorv
