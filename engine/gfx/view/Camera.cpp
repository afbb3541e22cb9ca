/*
 * Holds a reference-counted camera that loads its view, projection, viewport and scissor for
 * rendering, builds culling volumes and converts between world and screen positions. Begin makes
 * it current and sends its settings to the render context and the hardware; End only clears the
 * current mark. The position, the left, up and at axes, the clip values and the field of view feed
 * all of these results. ComputeFrustum stores its planes, so it has to run again after any of its
 * inputs change.
 */
#include "engine/gfx/view/Camera.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/texture/Raster.h"
#include "platform/gx/Gx.h"

#include <cmath>
#include <new>

namespace Qorv {

Camera* Camera::spCurrent = nullptr;

namespace {

// A zero-length vector becomes (0, 0, 1) instead of causing a division by zero.
Vector3 Normalised(const Vector3& v)
{
    const float length = VectorLength(v);
    return length > 0.0f ? v * (1.0f / length) : Vector3(0.0f, 0.0f, 1.0f);
}

} // namespace

// The scissor starts out equal to the default viewport, and SetViewport keeps the two equal from
// then on.
Camera::Camera()
{
    mScissor.mbEnabled = true;
    mScissor.mRect = mViewport;
    mScissor.mbModified = true;
}

// Construction is in place on a 16-byte aligned block, which is why RemoveRef calls the destructor
// and Memory::Free itself instead of using delete.
Camera* Camera::Create()
{
    void* block = Memory::Malloc(sizeof(Camera), &GfxOsMemTokenDefault, 16);
    return block ? new (block) Camera() : nullptr;
}

void Camera::RemoveRef()
{
    if (--miRefCount > 0)
        return;
    // Begin gives the context the address of the scissor member and End does not take it back, so
    // it is replaced here before the memory is freed.
    RenderContext* context = RenderContext::GetCurrent();
    if (context && context->GetScissorTestState() == &mScissor)
        context->SetDefaultScissorTestState();
    if (spCurrent == this)
        spCurrent = nullptr;
    SetRaster(nullptr);
    this->~Camera();
    Memory::Free(this);
}

void Camera::SetRaster(Raster* raster)
{
    if (raster)
        raster->AddRef();
    if (mpRaster)
        mpRaster->RemoveRef();
    mpRaster = raster;
}

// Each axis is normalised by itself and not made perpendicular to the others. Callers must supply
// perpendicular axes, because GetWorldCoords reverses GetScreenCoords only under that condition.
void Camera::SetLeft(const Vector3& left)
{
    mLeft = Normalised(left);
}

void Camera::SetUp(const Vector3& up)
{
    mUp = Normalised(up);
}

void Camera::SetAt(const Vector3& at)
{
    mAt = Normalised(at);
}

void Camera::SetClipPlanes(float left, float right, float bottom, float top, float nearClip, float farClip)
{
    mafClip[Left] = left;
    mafClip[Right] = right;
    mafClip[Bottom] = bottom;
    mafClip[Top] = top;
    mafClip[Near] = nearClip;
    mafClip[Far] = farClip;
}

void Camera::SetViewport(const Vector4& viewport)
{
    mViewport = viewport;
    mScissor.mRect = viewport;
    mScissor.mbModified = true;
}

void Camera::GetViewMatrix(Matrix4& out) const
{
    MatrixView(out, mPosition, mLeft, mUp, mAt);
}

// For a mode outside the three cases the result is false and the matrix is left unwritten, so it
// must not be used then.
bool Camera::GetProjectionMatrix(Matrix4& out) const
{
    switch (meMode)
    {
        case Perspective:
            MatrixPerspective(out, mfFov, mfAspect, mafClip[Near], mafClip[Far], true);
            return true;
        case Parallel:
            MatrixParallel(out, mfFov, mfAspect, mafClip[Near], mafClip[Far], true);
            return true;
        case Orthographic:
            MatrixOrtho(out, mafClip[Left], mafClip[Right], mafClip[Bottom], mafClip[Top], mafClip[Near], mafClip[Far],
                        true);
            return true;
    }
    return false;
}

void Camera::Begin()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (context)
    {
        // The view matrix has to be in place before SetWorldMatrix, which combines the world
        // matrix with it. Setting the context's own world matrix again is what refreshes the
        // product for this camera.
        context->SetRenderTarget(mpRaster);
        GetViewMatrix(context->GetMatrix(RenderContext::kMatrixView));
        // Loads world x view as position matrix 0 and its inverse transpose
        // as normal matrix 0.
        context->SetWorldMatrix(context->GetMatrix(RenderContext::kMatrixWorld));
    }
    // The hardware projection is loaded even without a context; only the context's copy is
    // skipped.
    Matrix4 projection;
    // Another mode keeps whatever projection was loaded before.
    if (GetProjectionMatrix(projection))
    {
        if (context)
            context->GetMatrix(RenderContext::kMatrixProjection) = projection;
        Matrix4 hardware;
        // The hardware takes the transposed layout, so the engine's own form is kept apart for the
        // context and for the test below.
        MatrixTranspose(hardware, projection);
        // Row 2, column 3 of the engine form is 0 only for a parallel
        // projection; the hardware's perspective depth is offset by one.
        const bool orthographic = projection(2, 3) == 0.0f;
        if (!orthographic)
            hardware(2, 2) += 1.0f;
        Gx::SetProjectionHw(hardware.m, orthographic ? Gx::kProjOrthographic : Gx::kProjPerspective);
    }
    if (context)
    {
        context->ComputeInverseFocalDistance(mfFov);
        context->SetViewport(mViewport);
        context->SetScissorTestState(&mScissor);
    }
    spCurrent = this;
    mbBegun = true;
    RenderInternals::SetCurrentCamera(true, mafClip[Near], mafClip[Far]);
}

void Camera::End()
{
    spCurrent = nullptr;
    mbBegun = false;
}

// Uses none of this camera's members: the call goes to the current context, whose render target is
// this camera's raster only after Begin.
void Camera::Clear(uint32_t flags, const RenderContext::ClearValues& values)
{
    if (RenderContext* context = RenderContext::GetCurrent())
        context->Clear(flags, values);
}

namespace {

// A plane through position + n * s with n pointing out of the volume.
Plane MakePlane(const Vector3& n, float s, const Vector3& position)
{
    const Vector3 p = position + n * s;
    return Plane(n.x, n.y, n.z, -Dot(n, p));
}

} // namespace

// Builds the six planes of the view volume in world space with normals pointing outwards. Only the
// perspective case also builds the guard band, a wider volume around the same axis with the same
// near and far planes.
void Camera::ComputeFrustum()
{
    const float nearClip = mafClip[Near];
    const float farClip = mafClip[Far];
    // The field of view is the full horizontal angle in radians; the vertical extent follows from
    // the aspect ratio. A near distance of 1, 90 degrees and an aspect of 4/3 give half sizes of 1
    // and 0.75.
    const float hw = nearClip * std::tan(mfFov * 0.5f);
    const float hh = hw / mfAspect;
    switch (meMode)
    {
        case Perspective:
        {
            const float va = std::atan(hh / nearClip);
            // How many times wider and higher the guard band is than the view: a viewport 640 wide
            // gives about 6.4.
            const float gx = 4095.0f / mViewport.z;
            const float gy = 4095.0f / mViewport.w;
            // Multiplied by a depth, this is the distance from the guard band's edge at that depth
            // to the matching side plane of the view. The smaller of the horizontal and vertical
            // values is kept, so it holds for both directions.
            mfGuardFactor = (gx - 1.0f) * std::sin(mfFov * 0.5f);
            const float vertical = (gy - 1.0f) * std::sin(va);
            if (vertical < mfGuardFactor)
                mfGuardFactor = vertical;
            // Sine of the angle between a side plane of the view and the same side of the guard
            // band.
            mfGuardBandSine = std::sin(std::atan(gx * std::tan(mfFov * 0.5f)) - mfFov * 0.5f);
            const auto world = [this](float a, float b, float c) { return Normalised(mLeft * a + mUp * b + mAt * c); };
            Frustum* frustums[2] = {&mFrustum, &mGuardBand};
            const float scaleX[2] = {1.0f, gx};
            const float scaleY[2] = {1.0f, gy};
            for (int f = 0; f < 2; ++f)
            {
                const float w = hw * scaleX[f];
                const float h = hh * scaleY[f];
                Frustum& out = *frustums[f];
                // The side planes pass through the camera position, hence the 0 distance. For a
                // point on the left edge, w along left and nearClip along at, the product with
                // this normal is nearClip * w - w * nearClip = 0.
                out.SetClipPlane(Frustum::Left, MakePlane(world(nearClip, 0.0f, -w), 0.0f, mPosition));
                out.SetClipPlane(Frustum::Right, MakePlane(world(-nearClip, 0.0f, -w), 0.0f, mPosition));
                out.SetClipPlane(Frustum::Bottom, MakePlane(world(0.0f, -nearClip, -h), 0.0f, mPosition));
                out.SetClipPlane(Frustum::Top, MakePlane(world(0.0f, nearClip, -h), 0.0f, mPosition));
                out.SetClipPlane(Frustum::Near, MakePlane(world(0.0f, 0.0f, -1.0f), -nearClip, mPosition));
                out.SetClipPlane(Frustum::Far, MakePlane(world(0.0f, 0.0f, 1.0f), farClip, mPosition));
            }
            break;
        }
        case Parallel:
        case Orthographic:
        {
            const bool parallel = meMode == Parallel;
            // The left and bottom clip values are signed coordinates, so they are negated to
            // become distances along the outward normal: a left value of -320 puts the plane 320
            // units along mLeft. The parallel mode is symmetric and uses the half sizes.
            mFrustum.SetClipPlane(Frustum::Left, MakePlane(mLeft, parallel ? hw : -mafClip[Left], mPosition));
            mFrustum.SetClipPlane(Frustum::Right, MakePlane(-mLeft, parallel ? hw : mafClip[Right], mPosition));
            mFrustum.SetClipPlane(Frustum::Bottom, MakePlane(-mUp, parallel ? hh : -mafClip[Bottom], mPosition));
            mFrustum.SetClipPlane(Frustum::Top, MakePlane(mUp, parallel ? hh : mafClip[Top], mPosition));
            mFrustum.SetClipPlane(Frustum::Near, MakePlane(-mAt, -nearClip, mPosition));
            mFrustum.SetClipPlane(Frustum::Far, MakePlane(mAt, farClip, mPosition));
            break;
        }
    }
    // Must follow the plane setup, since the accelerators are derived from the planes.
    mFrustum.ComputeCullingAccelerators();
    mGuardBand.ComputeCullingAccelerators();
}

// Gives x and y as fractions of the view, with (0, 0) at the upper left, and the depth along the
// at axis in z. With 90 degrees, a point 5 to the left at depth 10 gives x = 0.5 - 0.5 * 5 / 10 =
// 0.25. Points outside the view are not rejected; they fall outside 0 to 1.
bool Camera::GetScreenCoords(Vector3& out, const Vector3& world) const
{
    const float t = std::tan(mfFov * 0.5f);
    const float ta = t / mfAspect;
    const Vector3 d = world - mPosition;
    const float depth = Dot(mAt, d);
    // Written as negated comparisons so that NaN fails too. A point at or behind the camera has no
    // projection, and the output is left untouched.
    if (!(depth > 0.0f) || !(t > 0.0f) || !(ta > 0.0f))
        return false;
    out.x = 0.5f - 0.5f * Dot(mLeft, d) / (t * depth);
    out.y = 0.5f - 0.5f * Dot(mUp, d) / (ta * depth);
    out.z = depth;
    return true;
}

// The inverse of GetScreenCoords, with screen.z as the depth along the at axis. Continuing its
// example, x = 0.25 gives sx = 0.5, and 0.5 * 1 * 10 leads back to 5 units to the left.
bool Camera::GetWorldCoords(Vector3& out, const Vector3& screen) const
{
    const float t = std::tan(mfFov * 0.5f);
    const float ta = t / mfAspect;
    if (!(screen.z > 0.0f) || !(t > 0.0f) || !(ta > 0.0f))
        return false;
    const float z = screen.z;
    const float sx = -2.0f * (screen.x - 0.5f);
    const float sy = -2.0f * (screen.y - 0.5f);
    out = mPosition + mLeft * (sx * t * z) + mUp * (sy * ta * z) + mAt * z;
    return true;
}

} // namespace Qorv
