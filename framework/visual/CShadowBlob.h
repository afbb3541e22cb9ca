#pragma once
// A soft shadow quad laid on the ground under an object, faded by the
// object's height above the ground. The owner passes the altitude and the
// ground normal, and adds the blob to the manager's render list when it draws.
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/FloatColor.h"

class CShadowBlob
{
public:
    enum EFadeState
    {
        kFadeNone = 0,
        kFadeIn = 1,
        kFadeOut = 2,
        kFadedOut = 3,
    };

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    CShadowBlob() = default;
    // Leaves the render list if it is on it.
    ~CShadowBlob();
    CShadowBlob(const CShadowBlob&) = delete;
    CShadowBlob& operator=(const CShadowBlob&) = delete;

    // Ignored while fading out or faded out, so a vanishing blob stays where it was.
    void SetAltitudeAndNormal(float altitude, const Qorv::Vector3& normal);
    // Half extents: width along the owner's forward axis, length across it.
    void SetSize(float width, float length)
    {
        mfWidth = width;
        mfLength = length;
    }
    // A limit of 0 or less keeps the current one.
    void SetAlphaLimits(float altitudeLimit, float maximumAlpha, float minimumAlpha);
    void Fade(EFadeState state, float duration)
    {
        meFadeState = state;
        mfFadeTimer = 0.0f;
        mfFadeDuration = duration;
    }
    float AlphaFromAltitude(float altitude) const;
    void PreRenderUpdate(float dt);
    // Places the quad under position, turned to forward, and lists it for this
    // view's draw; not listed when the list is full.
    void AddToRenderList(const Qorv::Vector3& position, const Qorv::Vector3& forward);

    EFadeState GetFadeState() const { return meFadeState; }
    float GetAltitude() const { return -mfNegatedAltitude; }
    const Qorv::Vector3& GetNormal() const { return mNormal; }
    const Qorv::Vector3& GetCentre() const { return mCentre; }
    const Qorv::Vector3& GetSideAxis() const { return mSideAxis; }       // scaled by the length
    const Qorv::Vector3& GetForwardAxis() const { return mForwardAxis; } // scaled by the width
    const Qorv::FloatColor& GetColor() const { return mColor; }
    float GetAltitudeLimit() const { return mfAltitudeLimit; }
    float GetMaximumAlpha() const { return mfMaximumAlpha; }
    float GetMinimumAlpha() const { return mfMinimumAlpha; }

private:
    float mfHover = 0.03f;
    float mfNegatedAltitude = 0.0f;
    float mfWidth = 0.5f;
    float mfLength = 0.57f;
    Qorv::Vector3 mNormal = Qorv::Vector3(0.0f, 1.0f, 0.0f);
    Qorv::Vector3 mCentre = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    Qorv::Vector3 mSideAxis = Qorv::Vector3(1.0f, 0.0f, 0.0f);
    Qorv::Vector3 mForwardAxis = Qorv::Vector3(0.0f, 0.0f, 1.0f);
    EFadeState meFadeState = kFadeNone;
    float mfFadeTimer = 0.0f;
    float mfFadeDuration = 0.0f;
    float mfAltitudeLimit = 6.0f;
    float mfMaximumAlpha = 0.3f;
    float mfMinimumAlpha = 0.0f;
    Qorv::FloatColor mColor = Qorv::FloatColor(1.0f, 1.0f, 1.0f, 0.3f);
};
