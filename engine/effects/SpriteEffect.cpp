/*
 * Ages a sprite, works out its colour, scale and world placement, and draws the vertices a kind
 * has claimed. Placement setters store local values and mark the transform as changed;
 * UpdateSprite resolves them, evaluates the curves, applies fade and pulse, and reports when the
 * life is over. For drawing, drawClaimed releases the claim, applies the sprite's own render
 * states, draws and puts the defaults back. Culling reads the world position of the last
 * UpdateSprite, so an update has to come before a draw.
 */
#include "engine/effects/SpriteEffect.h"

#include <cmath>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Frustum.h"

namespace Qorv {

namespace {

// The render-context categories a sprite's draw replaces.
constexpr uint64_t kPoppedStates = 0x8849;

} // namespace

SpriteEffect::SpriteEffect(int type) : miType(type)
{}

void SpriteEffect::SetScale(float x, float y, float z)
{
    mScale = Vector3(x, y, z);
    mfBoundingRadius = VectorMax(mScale);
}

void SpriteEffect::SetColor(float r, float g, float b, float a)
{
    mafColor[0] = r;
    mafColor[1] = g;
    mafColor[2] = b;
    mafColor[3] = a;
    // Without an alpha curve, fade and pulse scale this kept value rather than the current alpha,
    // so their factors do not pile up from update to update.
    mfBaseAlpha = a;
}

void SpriteEffect::SetPosition(float x, float y, float z)
{
    mLocalPosition = Vector3(x, y, z);
    muCurveFlags |= kTransformChanged;
}

void SpriteEffect::SetOffset(float x, float y, float z)
{
    mOffset = Vector3(x, y, z);
    muCurveFlags |= kTransformChanged;
}

void SpriteEffect::SetOrientation(const Quat& q)
{
    mOrientation = q;
    muCurveFlags |= kTransformChanged;
}

void SpriteEffect::SetDirection(float x, float y, float z)
{
    const Vector3 d(x, y, z);
    const float length = VectorLength(d);
    // (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero vector would divide by zero, so it
    // turns into +Z.
    mDirection = length == 0.0f ? Vector3(0.0f, 0.0f, 1.0f) : d * (1.0f / length);
    muCurveFlags |= kTransformChanged;
}

void SpriteEffect::_setColorCurve(int channel, uint8_t flag, float c0, float c1, float c2, float c3)
{
    float* curve = mafColorCurves[channel];
    curve[0] = c0;
    curve[1] = c1;
    curve[2] = c2;
    curve[3] = c3;
    mafColor[channel] = c0;
    // Four equal points need no evaluation: the channel already holds c0, and the clear flag makes
    // UpdateSprite skip the curve.
    _setFlag(muState, flag, !(c0 == c1 && c0 == c2 && c0 == c3));
}

void SpriteEffect::_setScaleCurve(int axis, uint8_t flag, float c0, float c1, float c2, float c3)
{
    float* curve = mafScaleCurves[axis];
    curve[0] = c0;
    curve[1] = c1;
    curve[2] = c2;
    curve[3] = c3;
    (axis == 0 ? mScale.x : axis == 1 ? mScale.y : mScale.z) = c0;
    _setFlag(muCurveFlags, flag, !(c0 == c1 && c0 == c2 && c0 == c3));
}

void SpriteEffect::SetTimeScaleCurve(float c0, float c1, float c2, float c3)
{
    mafTimeScale[0] = c0;
    mafTimeScale[1] = c1;
    mafTimeScale[2] = c2;
    mafTimeScale[3] = c3;
    // With four equal values the remap is off, and the normalised age runs straight through
    // instead of standing at that value.
    _setFlag(muState, kTimeScaleCurve, !(c0 == c1 && c0 == c2 && c0 == c3));
}

bool SpriteEffect::UpdateSprite(float dt)
{
    mfAge += dt;
    muState |= kActive;
    // The position is rotated before the offset is added, so the offset itself stays unrotated.
    if (muCurveFlags & kTransformChanged)
    {
        Vector3 rotated;
        QuatTransformVector(rotated, mLocalPosition, mOrientation);
        mWorldPosition = rotated + mOffset;
        QuatTransformVector(mWorldDirection, mDirection, mOrientation);
        muCurveFlags &= static_cast<uint8_t>(~kTransformChanged);
    }
    if (mfLifespan >= 0.0f)
    {
        // A lifespan of 0 is at its end at once.
        float t = mfLifespan > 0.0f ? Clamp01(mfAge / mfLifespan) : 1.0f;
        auto weigh = [](const float* c, float u) {
            const float s = 1.0f - u;
            // Cubic Bezier weights: at u = 0.5 they are 0.125, 0.375, 0.375 and 0.125, so the
            // points 0, 1, 1, 0 give 0.75.
            return s * s * s * c[0] + 3.0f * u * s * s * c[1] + 3.0f * u * u * s * c[2] + u * u * u * c[3];
        };
        if (muState & kTimeScaleCurve)
            t = Clamp01(weigh(mafTimeScale, t));
        const uint8_t colourFlags[4] = {kRedCurve, kGreenCurve, kBlueCurve, kAlphaCurve};
        for (int c = 0; c < 4; ++c)
            if (muState & colourFlags[c])
                mafColor[c] = Clamp01(weigh(mafColorCurves[c], t));
        // With a lifespan of 2 and a fade time of 0.5 the fade starts at age 1.5, and steps of 0.1
        // take 0.2 off the factor each time. An alpha curve takes the place of this fade.
        if (!(muState & kAlphaCurve) && mfFadeOutTime != 0.0f && mfAge >= mfLifespan - mfFadeOutTime)
        {
            mfFadeFactor -= dt / mfFadeOutTime;
            if (mfFadeFactor < 0.0f)
                mfFadeFactor = 0.0f;
            mafColor[3] = mfBaseAlpha * mfFadeFactor;
        }
        if (muCurveFlags & kScaleXCurve)
            mScale.x = weigh(mafScaleCurves[0], t);
        if (muCurveFlags & kScaleYCurve)
            mScale.y = weigh(mafScaleCurves[1], t);
        if (muCurveFlags & kScaleZCurve)
            mScale.z = weigh(mafScaleCurves[2], t);
        // Strictly greater: an update that lands exactly on the lifespan still returns true, with
        // t at 1.
        if (mfAge > mfLifespan)
        {
            muState &= static_cast<uint8_t>(~kActive);
            return false;
        }
    }
    if (mfPulseFrequency > 0.0f)
    {
        const float x = mfAge * mfPulseFrequency;
        const float f = x - std::floor(x);
        // A triangle wave that starts at 1, reaches 0 at half a period and climbs back: f = 0.25
        // gives 0.5, f = 0.5 gives 0 and f = 0.75 gives 0.5.
        const float p = f <= 0.5f ? 1.0f - 2.0f * f : 2.0f * (f - 0.5f);
        mafColor[3] = (muState & kAlphaCurve) ? mafColor[3] * p : mfBaseAlpha * p;
    }
    return true;
}

void SpriteEffect::SetupRenderState()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    if (mpTexture)
        Texture::Bind(mpTexture, 0);
    mStageState.muFunction = TextureFunction::kModulate;
    mStageState.mbEnabled = mpTexture != nullptr; // without a texture the vertex colour passes alone
    mStageState.mbModified = true;
    mBlendState.mbEnabled = true;
    mBlendState.muOperation = BlendOperation::kAdd;
    mBlendState.muSourceFactor = BlendFactor::kSrcAlpha;
    // Source 0.8 with alpha 0.25 over a destination of 0.4 blends to 0.2 + 0.3 = 0.5, or
    // accumulates to 0.2 + 0.4 = 0.6.
    mBlendState.muDestinationFactor = (muState & kColorAccum) ? BlendFactor::kOne : BlendFactor::kInvSrcAlpha;
    mBlendState.mbModified = true;
    // Depth writes are off so that a translucent sprite does not hide what is drawn behind it
    // later.
    mWriteMaskState.mbDepthWrite = false;
    mWriteMaskState.mbModified = true;
    mDepthState.mbEnabled = (muCurveFlags & kDepthTest) != 0;
    mDepthState.mbModified = true;
    context->SetTextureStageState(0, &mStageState);
    context->SetBlendState(&mBlendState);
    context->SetWriteMaskState(&mWriteMaskState);
    context->SetDepthTestState(&mDepthState);
    context->DispatchState(false);
}

void SpriteEffect::PopRenderState()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    // The states belong to this sprite, which may be gone by the next draw.
    context->SetDefaultWriteMaskState();
    context->SetDefaultDepthTestState();
    context->SetDefaultBlendState();
    context->SetDefaultTextureState(0);
    context->SetDefaultTextureStageState(0);
    context->SetDirtyStates(kPoppedStates);
}

bool SpriteEffect::isOutside(Frustum* frustum) const
{
    if (!frustum)
        return false;
    Sphere sphere;
    sphere.mCenter = mWorldPosition;
    sphere.mfRadius = mfBoundingRadius;
    return frustum->TestSphere(sphere) == Frustum::Outside;
}

void SpriteEffect::drawClaimed(SfxVertexLocker& locker, unsigned count, PrimitiveType type)
{
    SfxVertexBuffer* buffer = SfxVertexBuffer::GetInstance();
    if (!buffer)
        return;
    // The buffer has to be unlocked before the draw reads it. The first index stays valid in the
    // locker, as Release ignores the pointer it is given.
    buffer->Release(&locker);
    SetupRenderState();
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetWorldMatrix(Matrix4::IDENTITY);
    buffer->Draw(type, locker.muFirst, count);
    PopRenderState();
}

} // namespace Qorv
