/*
 * Works out the alpha and the ground-aligned axes of a shadow quad and queues it for drawing. The
 * owner reports altitude and normal, PreRenderUpdate advances a running fade, and AddToRenderList
 * builds the quad and hands it to ShadowBlobManager. Both alpha paths go through
 * AlphaFromAltitude.
 */
#include "framework/visual/CShadowBlob.h"

#include <algorithm>
#include <cmath>

#include "framework/visual/ShadowBlobManager.h"

namespace {

float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

float length(const Qorv::Vector3& v)
{
    return std::sqrt(Qorv::Dot(v, v));
}

} // namespace

CShadowBlob::~CShadowBlob()
{
    // The manager's list holds plain pointers, so a blob must not outlive its entry.
    ShadowBlobManager::Remove(this);
}

void CShadowBlob::SetAltitudeAndNormal(float altitude, const Qorv::Vector3& normal)
{
    if (meFadeState == kFadeOut || meFadeState == kFadedOut)
        return;
    mfNegatedAltitude = -altitude;
    mNormal = normal;
    // During a fade-in the colour is left to PreRenderUpdate, which also applies the fade factor.
    if (meFadeState == kFadeNone)
        mColor = Qorv::FloatColor(1.0f, 1.0f, 1.0f, clamp01(AlphaFromAltitude(altitude)));
}

void CShadowBlob::SetAlphaLimits(float altitudeLimit, float maximumAlpha, float minimumAlpha)
{
    // AlphaFromAltitude divides by the limit, so it must stay above 0.
    if (altitudeLimit > 0.0f)
        mfAltitudeLimit = altitudeLimit;
    mfMaximumAlpha = maximumAlpha;
    mfMinimumAlpha = minimumAlpha;
}

float CShadowBlob::AlphaFromAltitude(float altitude) const
{
    // With limit 6 and maximum 0.3, altitude 3 gives 0.15. A negative altitude exceeds the
    // maximum, so callers clamp the result.
    return std::max(mfMinimumAlpha, (1.0f - altitude / mfAltitudeLimit) * mfMaximumAlpha);
}

void CShadowBlob::PreRenderUpdate(float dt)
{
    if (meFadeState != kFadeIn && meFadeState != kFadeOut)
        return;
    mfFadeTimer = std::min(mfFadeTimer + dt, mfFadeDuration);
    const float alpha = AlphaFromAltitude(-mfNegatedAltitude);
    // A duration of 0 completes on the first update.
    float f = mfFadeDuration > 0.0f ? clamp01(mfFadeTimer / mfFadeDuration) : 1.0f;
    const bool done = mfFadeTimer >= mfFadeDuration;
    if (meFadeState == kFadeOut)
    {
        if (done)
            meFadeState = kFadedOut;
        // A quarter of the way through, a fade-in has factor 0.25 and a fade-out 0.75.
        f = 1.0f - f;
    }
    else if (done)
    {
        meFadeState = kFadeNone;
    }
    mColor = Qorv::FloatColor(1.0f, 1.0f, 1.0f, clamp01(alpha * f));
}

void CShadowBlob::AddToRenderList(const Qorv::Vector3& position, const Qorv::Vector3& forward)
{
    if (ShadowBlobManager::IsFull())
        return;
    Qorv::Vector3 side = Qorv::Cross(forward, mNormal);
    const float sideLength = length(side);
    side = sideLength > 0.000001f ? side * (1.0f / sideLength) : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    // Forward along the ground normal gives no side: any horizontal axis will do.
    if (sideLength < 0.01f)
        side = mNormal.x < 0.9f ? Qorv::Vector3(1.0f, 0.0f, 0.0f) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    // Perpendicular to both normal and side, so the quad lies in the ground plane even on a slope.
    Qorv::Vector3 ahead = Qorv::Cross(mNormal, side);
    const float aheadLength = length(ahead);
    ahead = aheadLength == 0.0f ? Qorv::Vector3(0.0f, 0.0f, 1.0f) : ahead * (1.0f / aheadLength);
    mSideAxis = side * mfLength;
    mForwardAxis = ahead * mfWidth;
    if (meFadeState == kFadeOut || meFadeState == kFadedOut)
    {
        // The height is left as it was, while x and z still follow the owner.
        mCentre.x = position.x;
        mCentre.z = position.z;
    }
    else
    {
        // Subtracts the altitude and lifts the quad slightly: y 5 at altitude 2 gives 3.03.
        mCentre = Qorv::Vector3(position.x, position.y + mfHover + mfNegatedAltitude, position.z);
    }
    ShadowBlobManager::Add(this);
}
