/*
 * Runs a timed blend between two cameras: Start takes the view's data as a snapshot, Update writes
 * the output until it returns false, and End lets go of both cameras. A duration of -1 marks the
 * hand-off as idle, so IsRunning turns false as soon as the blend finishes, before End is called.
 */
#include "framework/camera/CCameraHandoff.h"

#include "engine/core/math/Scalar.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CameraManager.h"

#include <cmath>

namespace {
float lerp(float a, float b, float t)
{
    return a + t * (b - a);
}

Qorv::Vector3 lerp(const Qorv::Vector3& a, const Qorv::Vector3& b, float t)
{
    return a + (b - a) * t;
}

// The up vector is not blended: the result keeps a's.
SCameraData blend(const SCameraData& a, const SCameraData& b, float t)
{
    SCameraData out = a;
    out.mPosition = lerp(a.mPosition, b.mPosition, t);
    out.mLookAt = lerp(a.mLookAt, b.mLookAt, t);
    out.mfFieldOfView = lerp(a.mfFieldOfView, b.mfFieldOfView, t);
    out.mfNear = lerp(a.mfNear, b.mfNear, t);
    out.mfFar = lerp(a.mfFar, b.mfFar, t);
    return out;
}

} // namespace

void CCameraHandoff::StartCameraHandoff(unsigned int context, float seconds, unsigned int flags, CCamera* from,
                                        CCamera* to, const SCameraData& viewData, void*)
{
    muFlags = flags;
    // Without the live flag the old camera goes inactive at once, since the blend needs only the
    // snapshot; with it, that waits for End.
    if (!(flags & kFlagKeepOldLive) && from)
        CameraManager::SetInactiveInContext(from, context);
    mfElapsed = 0.0f;
    mfDuration = seconds;
    mpFrom = from;
    mpTo = to;
    mOutput = viewData;
    mStart = viewData;
}

void CCameraHandoff::_finish()
{
    mfElapsed = -1.0f;
    mfDuration = -1.0f;
    if (mpTo)
        mOutput = mpTo->mData;
}

bool CCameraHandoff::UpdateCameraHandoff(float dt)
{
    // A zero duration finishes on the first update and never reaches the division below.
    if (mfDuration <= 0.0f)
    {
        _finish();
        return false;
    }
    mfElapsed += dt;
    float t = mfElapsed / mfDuration;
    if (t >= 1.0f)
    {
        _finish();
        return false;
    }
    // Eases both ends: a t of 0.25 becomes about 0.146, while 0.5 stays 0.5.
    if (muFlags & kFlagEaseInOut)
        t = 0.5f * (1.0f - std::cos(Qorv::kPi * t));
    // With both the live and interrupt flags the snapshot fades into the old camera while that
    // fades into the new: at t = 0.5 the weights are 0.25, 0.25 and 0.5.
    const SCameraData& to = mpTo ? mpTo->mData : mStart;
    // A missing old camera blends from the snapshot, as without the live flag.
    if (!(muFlags & kFlagKeepOldLive) || !mpFrom)
        mOutput = blend(mStart, to, t);
    else if (!(muFlags & kFlagInterrupt))
        mOutput = blend(mpFrom->mData, to, t);
    else
        mOutput = blend(blend(mStart, mpFrom->mData, t), to, t);
    return true;
}

void CCameraHandoff::EndCameraHandoff(unsigned int context, unsigned int)
{
    if ((muFlags & kFlagKeepOldLive) && mpFrom)
        CameraManager::SetInactiveInContext(mpFrom, context);
    mpTo = nullptr;
    mfElapsed = -1.0f;
    mfDuration = -1.0f;
    mpFrom = nullptr;
}

bool CCameraHandoff::OnCameraRemove(const CCamera* camera) const
{
    return camera && (camera == mpFrom || camera == mpTo);
}
