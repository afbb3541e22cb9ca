/*
 * Draws a beam between two points as a camera-facing strip of four vertices, either as a laser or
 * as a scrolling fire beam. Init makes the textures, Update moves the scroll, PerCameraPreRender
 * records the viewpoint, and Render then builds and draws the strip for it. The muDrawFireBeam
 * switch picks texture, colour and width together.
 */
#include "framework/effect/CEffectFireBeam.h"

#include <cmath>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Camera.h"

namespace {

Qorv::Texture* MakeTexture(Qorv::Raster* raster)
{
    Qorv::Texture* texture = Qorv::Texture::Create();
    if (texture)
        texture->SetRaster(raster);
    return texture;
}

} // namespace

CEffectFireBeam::~CEffectFireBeam()
{
    // Each texture made by Init holds one reference, which is given back here.
    if (mpLaserTexture)
        mpLaserTexture->RemoveRef();
    if (mpFireBeamTexture)
        mpFireBeamTexture->RemoveRef();
    mVertexBuffer.Free();
}

bool CEffectFireBeam::Init(Qorv::Raster* laser, Qorv::Raster* fireBeam)
{
    // A repeated call keeps the textures that already exist and ignores the new rasters.
    if (!mpLaserTexture)
        mpLaserTexture = MakeTexture(laser);
    if (!mpFireBeamTexture)
        mpFireBeamTexture = MakeTexture(fireBeam);
    // Without the effects vertex format yet, the buffer is made at the first draw.
    mVertexBuffer.Allocate(kVertices, nullptr);
    return true;
}

void CEffectFireBeam::SetLaserColor(const Qorv::Color& colour)
{
    mLaserColor = Qorv::FloatColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
}

void CEffectFireBeam::SetFireBeamColor(const Qorv::Color& colour)
{
    mFireBeamColor = Qorv::FloatColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
}

void CEffectFireBeam::Update(float dt)
{
    // Only the fire beam scrolls; the laser uses the same offset but holds it still. With a
    // velocity of 2 and a dt of 0.5 the offset falls by 1.
    if (muEnabled && muDrawFireBeam)
        mfTextureScroll -= dt * mfTextureVelocity;
}

void CEffectFireBeam::PerCameraPreRender(Qorv::Camera& camera)
{
    // Must run before Render for the same camera, or the strip would face an earlier viewpoint.
    mCameraPosition = camera.GetPosition();
}

bool CEffectFireBeam::FillVertices(Qorv::SfxVertex* out) const
{
    const bool fire = muDrawFireBeam != 0;
    const uint32_t colour = Qorv::FloatColor::Pack(fire ? mFireBeamColor : mLaserColor, Qorv::ColorFormat::kR8G8B8A8);
    const float width = fire ? mfFireBeamWidth : mfLaserWidth;
    const Qorv::Vector3 along = mEnd - mStart;
    // The cross product is perpendicular to both the line of sight and the beam. With the camera
    // at the origin, start (0,0,10) and end (4,0,10), it is (0,40,0). A width of 0.5 scales that
    // to (0,0.5,0), so the beam is 1 across: the width is a half extent.
    Qorv::Vector3 side = Qorv::Cross(mStart - mCameraPosition, along);
    const float lengthSquared = Qorv::Dot(side, side);
    // Seen along its own line the beam has no side: it collapses to a line.
    if (lengthSquared > 0.0f)
        side = side * (width / std::sqrt(lengthSquared));
    else
        side = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    const float length = std::sqrt(Qorv::Dot(along, along));
    const float v0 = mfTextureScroll;
    // The texture repeats by length instead of stretching: a beam of twice kTextureRepeatLength
    // spans 2 in V.
    const float v1 = mfTextureScroll + length / kTextureRepeatLength;
    // Both start corners come before both end corners, the order a triangle strip needs to form
    // the quad.
    Qorv::PutSfxVertex(out[0], mStart - side, colour, 0.0f, v0);
    Qorv::PutSfxVertex(out[1], mStart + side, colour, 1.0f, v0);
    Qorv::PutSfxVertex(out[2], mEnd - side, colour, 0.0f, v1);
    Qorv::PutSfxVertex(out[3], mEnd + side, colour, 1.0f, v1);
    return true;
}

void CEffectFireBeam::Render()
{
    if (!muEnabled)
        return;
    if (mVertexBuffer.GetCapacity() == 0 && !mVertexBuffer.Allocate(kVertices, nullptr))
        return;
    mVertexBuffer.FrameSync();
    mDrawStates.Set(muDrawFireBeam ? mpFireBeamTexture : mpLaserTexture);
    _drawBeam();
    SEffectDrawStates::Restore();
}

void CEffectFireBeam::_drawBeam()
{
    Qorv::SfxVertexLocker locker;
    // When no room can be claimed nothing is drawn, but Render still restores the draw states.
    if (!mVertexBuffer.ClaimVertices(4, &locker))
        return;
    FillVertices(static_cast<Qorv::SfxVertex*>(locker.mpVertices));
    // The claimed vertices are handed back before the draw call reads them.
    mVertexBuffer.Release(&locker);
    // The vertices are in world space.
    if (Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent())
        context->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
    mVertexBuffer.Draw(Qorv::PRIMITIVE_TRIANGLE_STRIP, locker.muFirst, 4);
}
