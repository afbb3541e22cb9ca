/*
 * Mixes a flash and a random flicker into one colour through four states. Attack() and Release()
 * start the fades, and Update() moves from attack to hold, or from release to idle, when the flash
 * fade ends. The flicker counts only in the hold state.
 */
#include "framework/effect/CZapColorCalculator.h"

#include "engine/core/math/Random.h"

namespace {

const Qorv::FloatColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);

uint8_t SaturatingSum(uint8_t a, uint8_t b)
{
    // Added in a wider type so the sum can't wrap: 200 + 100 gives 300 and is cut to 255, not 44.
    const unsigned int sum = unsigned(a) + unsigned(b);
    return static_cast<uint8_t>(sum > 255 ? 255 : sum);
}

} // namespace

void CZapColorCalculator::Attack(bool reset)
{
    muState = kAttack;
    if (reset)
        mFlash.Init(kBlack);
    // Without reset the fade starts from the flash's present colour, so a new attack during a
    // release does not jump to black.
    mFlash.Fade(mZapBrightness, kFlashFadeTime);
    mNoise.Init(mNoiseBrightness);
    mFlash.GetCurrentAsInt(mCurrentColor);
}

void CZapColorCalculator::Release()
{
    if (muState == kIdle || muState == kRelease)
        return;
    muState = kRelease;
    mFlash.Fade(kBlack, kFlashFadeTime);
}

void CZapColorCalculator::Update(float dt)
{
    switch (muState)
    {
        case kAttack:
        case kRelease:
            mFlash.Update(dt);
            mFlash.GetCurrentAsInt(mCurrentColor);
            if (!mFlash.IsActive())
                muState = muState == kAttack ? kHold : kIdle;
            break;
        case kHold:
        {
            if (!mNoise.IsActive())
            {
                // Each finished fade flips the target and draws a new length: with the default
                // interval values, r = 0.5 gives 0.05 s.
                const float r = Qorv::frand1();
                mbNoisePhase = !mbNoisePhase;
                mNoise.Fade(mbNoisePhase ? mNoiseBrightness : kBlack, mfNoiseMinInterval + mfNoiseIntervalRange * r);
            }
            mNoise.Update(dt);
            Qorv::Color flash;
            Qorv::Color noise;
            mFlash.GetCurrentAsInt(flash);
            mNoise.GetCurrentAsInt(noise);
            mCurrentColor = Qorv::Color(SaturatingSum(flash.r, noise.r), SaturatingSum(flash.g, noise.g),
                                        SaturatingSum(flash.b, noise.b), 255);
            break;
        }
        default:
            break;
    }
}
