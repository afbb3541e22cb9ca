#pragma once
// A soft round shadow drawn on the ground under an object.
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"

class CShadowBlob
{
public:
    enum EFadeState
    {
        kFadeIn = 0,
        kFadeOut = 1,
    };

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    CShadowBlob() = default;
    ~CShadowBlob() = default;
    CShadowBlob(const CShadowBlob&) = delete;
    CShadowBlob& operator=(const CShadowBlob&) = delete;

    void SetAltitudeAndNormal(float altitude, const Qorv::Vector3& normal)
    {
        mfAltitude = altitude;
        mNormal = normal;
    }
    void SetSize(float width, float length)
    {
        mfWidth = width;
        mfLength = length;
    }
    void SetAlphaLimits(float low, float high, float range) { mfAlphaLow = low, mfAlphaHigh = high, mfRange = range; }
    void Fade(EFadeState state, float seconds) { meFade = state, mfFadeTime = seconds; }
    void PreRenderUpdate(float dt) { ++muUpdates; }
    // Draws it this frame.
    void AddToRenderList(const Qorv::Vector3& position, const Qorv::Vector3& direction)
    {
        mLastPosition = position;
        mLastDirection = direction;
        ++muDraws;
    }

    float mfAltitude = 0.0f;
    Qorv::Vector3 mNormal = Qorv::Vector3(0.0f, 1.0f, 0.0f);
    float mfWidth = 1.0f;
    float mfLength = 1.0f;
    float mfAlphaLow = 0.0f;
    float mfAlphaHigh = 1.0f;
    float mfRange = 1.0f;
    EFadeState meFade = kFadeIn;
    float mfFadeTime = 0.0f;
    Qorv::Vector3 mLastPosition;
    Qorv::Vector3 mLastDirection;
    unsigned int muDraws = 0;
    unsigned int muUpdates = 0;
};
