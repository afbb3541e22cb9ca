/*
 * Turns hits into a colour that changes over time. Start begins or prolongs a flash, and Update
 * moves it through attack, sustain and release back to idle. The interpolator, advanced by dt,
 * times the attack and the release, while the sustain is timed by the game clock alone. Both
 * methods read their times and colours through mpParams, which must not be null.
 */
#include "game/bosses/CDamageColorCalculator.h"

#include "framework/hooks/CGameTimer.h"

const SDamageColorParams CDamageColorCalculator::sDefaultDamageColorParams{};

CDamageColorCalculator::CDamageColorCalculator()
    // Half the timer's range in the past: no phase looks recently started.
    : muPhaseStart(CGameTimer::GetMilliseconds() + 0x80000000u)
{}

void CDamageColorCalculator::_enterPhase(EPhase phase, float seconds)
{
    miPhase = phase;
    muPhaseLength = CGameTimer::SecondsToMilliseconds(seconds);
    muPhaseStart = CGameTimer::GetMilliseconds();
}

void CDamageColorCalculator::_takeInterpolatorColor()
{
    mInterpolator.GetCurrentAsInt(mCurrentColor);
}

void CDamageColorCalculator::Start()
{
    const SDamageColorParams& p = *mpParams;
    switch (miPhase)
    {
        case kPhaseIdle:
            mCurrentColor = Qorv::Color(0, 0, 0, 255);
            mInterpolator.Start(p.mBaseColor, p.mFlashColor, p.mfAttackTime);
            _enterPhase(kPhaseAttack, p.mfAttackTime);
            break;
        case kPhaseAttack:
            break;
        case kPhaseSustain:
            muPhaseStart = CGameTimer::GetMilliseconds();
            break;
        case kPhaseRelease:
        {
            // Rise back as far as the fade had fallen.
            const Qorv::FloatColor from = CColorInterpolator::ToFloat(mCurrentColor);
            float fallen = 1.0f;
            if (p.mfReleaseTime > 0.0f)
            {
                // Halfway through a 0.15 s release this gives 0.5, so with a 0.1 s attack the new
                // rise takes 0.05 s. A release time of zero skips the division and keeps the full
                // attack time.
                fallen = static_cast<float>(CGameTimer::GetMilliseconds() - muPhaseStart) / 1000.0f / p.mfReleaseTime;
                if (fallen > 1.0f)
                    fallen = 1.0f;
            }
            mInterpolator.Start(from, p.mFlashColor, fallen * p.mfAttackTime);
            // Set without _enterPhase: the attack ends when the interpolator stops, so the phase
            // clock is not needed until the sustain restarts it.
            miPhase = kPhaseAttack;
            break;
        }
        default:
            break;
    }
}

int CDamageColorCalculator::Update(float dt)
{
    const SDamageColorParams& p = *mpParams;
    switch (miPhase)
    {
        case kPhaseAttack:
            mInterpolator.Update(dt);
            _takeInterpolatorColor();
            if (!mInterpolator.IsActive())
                _enterPhase(kPhaseSustain, p.mfSustainTime);
            return 0;
        case kPhaseSustain:
            // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 counts as 32
            // ms.
            if (CGameTimer::GetMilliseconds() - muPhaseStart >= muPhaseLength)
            {
                mInterpolator.Fade(p.mBaseColor, p.mfReleaseTime);
                _enterPhase(kPhaseRelease, p.mfReleaseTime);
            }
            return 0;
        case kPhaseRelease:
            mInterpolator.Update(dt);
            _takeInterpolatorColor();
            if (mInterpolator.IsActive())
                return 0;
            miPhase = kPhaseIdle;
            return 1;
        default:
            return 1;
    }
}
