#pragma once
// The colour a boss flashes when it is hit: a rise from the base colour to the
// flash colour, a hold, and a fade back. A hit while it fades rises back as far
// as the fade had fallen; a hit while it holds holds again from that moment.
// The owner draws with the current colour while Update answers 0 and drops it
// when Update answers 1.
//
// Phase times are game-timer milliseconds compared by unsigned difference.
#include <cstdint>

#include "engine/gfx/device/CColorInterpolator.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FloatColor.h"

// The owners fill the flash colour and the three times from their blocks.
struct SDamageColorParams
{
    Qorv::FloatColor mFlashColor{1.0f, 0.0f, 0.0f, 1.0f};
    Qorv::FloatColor mBaseColor{0.3f, 0.3f, 0.3f, 1.0f};
    float mfAttackTime = 0.1f;   // seconds
    float mfSustainTime = 0.1f;  // seconds
    float mfReleaseTime = 0.15f; // seconds
};

class CDamageColorCalculator
{
public:
    enum EPhase : int32_t
    {
        kPhaseIdle = 0,
        kPhaseAttack = 1,
        kPhaseSustain = 2,
        kPhaseRelease = 3,
    };

    static const SDamageColorParams sDefaultDamageColorParams;

    CDamageColorCalculator();

    // Not owned; it must outlive the calculator or be replaced.
    void SetParams(const SDamageColorParams* params) { mpParams = params; }
    const SDamageColorParams* GetParams() const { return mpParams; }
    // Asks for a flash.
    void Start();
    // 1 while no flash runs (idle, or the fade has just ended), else 0.
    int Update(float dt);

    const Qorv::Color& GetCurrentColor() const { return mCurrentColor; }
    EPhase GetPhase() const { return static_cast<EPhase>(miPhase); }
    uint32_t GetPhaseStart() const { return muPhaseStart; }
    uint32_t GetPhaseLength() const { return muPhaseLength; }

private:
    void _enterPhase(EPhase phase, float seconds);
    void _takeInterpolatorColor();

    const SDamageColorParams* mpParams = &sDefaultDamageColorParams;
    CColorInterpolator mInterpolator;
    Qorv::Color mCurrentColor{255, 255, 255, 255};
    int32_t miPhase = kPhaseIdle;
    uint32_t muPhaseStart = 0;
    uint32_t muPhaseLength = 0;
};
