#pragma once
// The colour added to a model while it is electrocuted: it rises to a flash
// brightness, flickers at random while the shock is held and fades back to
// nothing on release. The sums of flash and flicker saturate at 255, so
// bright plus bright stays bright.
#include <cstdint>

#include "engine/gfx/device/CColorInterpolator.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FloatColor.h"

class CZapColorCalculator
{
public:
    enum EState : uint8_t
    {
        kIdle = 0,
        kAttack = 1,
        kHold = 2,
        kRelease = 3,
    };
    static constexpr float kFlashFadeTime = 0.3f;

    void SetZapBrightness(float r, float g, float b) { mZapBrightness = Qorv::FloatColor(r, g, b, 1.0f); }
    void SetZapBrightness(const Qorv::FloatColor& colour) { mZapBrightness = colour; }
    void SetZapNoiseBrightness(float r, float g, float b) { mNoiseBrightness = Qorv::FloatColor(r, g, b, 1.0f); }
    void SetZapNoiseBrightness(const Qorv::FloatColor& colour) { mNoiseBrightness = colour; }
    void SetZapNoiseMinInterval(float seconds) { mfNoiseMinInterval = seconds; }
    void SetZapNoiseIntervalRange(float seconds) { mfNoiseIntervalRange = seconds; }

    // Fades the flash up over 0.3 s, from black at once with reset.
    void Attack(bool reset);
    // Fades the flash down over 0.3 s, unless idle or already releasing.
    void Release();
    void Update(float dt);

    EState GetState() const { return static_cast<EState>(muState); }
    // The added colour; its address may serve as a shader's user data.
    const Qorv::Color& GetCurrentColor() const { return mCurrentColor; }

private:
    CColorInterpolator mFlash;
    CColorInterpolator mNoise;
    Qorv::Color mCurrentColor{0, 0, 0, 255};
    Qorv::FloatColor mZapBrightness{0.15f, 0.15f, 0.15f, 1.0f};
    Qorv::FloatColor mNoiseBrightness{0.25f, 0.25f, 0.25f, 1.0f};
    float mfNoiseMinInterval = 0.0f;
    float mfNoiseIntervalRange = 0.1f;
    uint8_t muState = kIdle;
    bool mbNoisePhase = false; // the next flicker goes to the noise brightness
};
