/*
 * Moves a value linearly to its target; negative elapsed time means idle.
 */
#include "framework/object/CFloatInterp.h"

void CFloatInterp::ChangeToValue(float target, float duration)
{
    if (duration >= 0.0f)
        mfDuration = duration;
    mfTarget = target;
    // A change made midway continues from the current value without a jump.
    mfStart = mfValue;
    if (mfDuration > 0.0f)
    {
        mfElapsed = 0.0f;
        return;
    }
    mfValue = target;
    mfElapsed = -1.0f;
}

void CFloatInterp::Advance(float dt)
{
    if (mfElapsed < 0.0f)
        return;
    mfElapsed += dt;
    if (mfElapsed >= mfDuration)
    {
        // Assigned directly, so a large step cannot overshoot.
        mfValue = mfTarget;
        mfElapsed = -1.0f;
        return;
    }
    mfValue = mfStart + (mfTarget - mfStart) * (mfElapsed / mfDuration);
}
