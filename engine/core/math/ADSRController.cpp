/*
 * Steps an envelope through its phases by elapsed time. The constructor turns durations into end
 * times counted from Start; Update advances mfTime and mfValue, then tests the phases in order,
 * and the transition functions set the state and the rate that the next Update integrates. Until
 * Start has run, Update returns without doing anything.
 */
#include "engine/core/math/ADSRController.h"

namespace Qorv {
namespace Controls {

// Attack 0.5, decay 0.5, sustain time 2, release 0.25 and level 0.5 give ends at 0.5, 1 and 3 s
// and a release rate of -2 per second.
ADSRController::ADSRController(const ADSR& envelope)
    : mfAttackEnd(envelope.mfAttack), mfDecayEnd(envelope.mfAttack + envelope.mfDecay),
      mfSustainLevel(envelope.mfSustainLevel),
      mfSustainEnd(envelope.mfSustainTime < 0.0f ? -1.0f
                                                 : envelope.mfAttack + envelope.mfDecay + envelope.mfSustainTime),
      mfReleaseRate(envelope.mfRelease > 0.0f ? -envelope.mfSustainLevel / envelope.mfRelease : 0.0f)
{}

void ADSRController::Start()
{
    meState = kOff;
    mfTime = 0.0f;
    mfValue = 0.0f;
    mfRate = 0.0f;
    mbStartPending = true;
    Update(0.0f);
}

void ADSRController::Update(float dt)
{
    if (meState != kOff)
    {
        mfTime += dt;
        mfValue += mfRate * dt;
        mfValue = mfValue < 0.0f ? 0.0f : (mfValue > 1.0f ? 1.0f : mfValue);
    }
    else if (!mbStartPending)
        return;
    else
        TransitionToAttack();

    // Each phase that is already over hands on to the next in the same step.
    if (meState == kAttack && mfTime >= mfAttackEnd)
        TransitionToDecay();
    if (meState == kDecay && mfTime >= mfDecayEnd)
        TransitionToSustain();
    if (meState == kSustain && mfSustainEnd >= 0.0f && mfTime >= mfSustainEnd)
    {
        TransitionToRelease();
        if (mfValue <= 0.0f)
            TransitionToOff();
    }
    // Release has no end time: the clamp above stops the falling value at 0, and that ends it.
    if (meState == kRelease && mfValue <= 0.0f)
        TransitionToOff();
}

void ADSRController::TransitionToAttack()
{
    meState = kAttack;
    mbStartPending = false;
    if (mfAttackEnd > 0.0f)
        mfRate = 1.0f / mfAttackEnd;
}

void ADSRController::TransitionToDecay()
{
    meState = kDecay;
    mfValue = 1.0f;
    const float span = mfDecayEnd - mfAttackEnd;
    mfRate = span > 0.0f ? (mfSustainLevel - 1.0f) / span : 0.0f;
}

void ADSRController::TransitionToSustain()
{
    meState = kSustain;
    mfValue = mfSustainLevel;
    mfRate = 0.0f;
}

void ADSRController::TransitionToRelease()
{
    meState = kRelease;
    mfRate = mfReleaseRate;
    // A zero rate would never bring the value down, so it drops at once and Update switches the
    // envelope off.
    if (mfReleaseRate == 0.0f)
        mfValue = 0.0f;
}

void ADSRController::TransitionToOff()
{
    meState = kOff;
    mfValue = 0.0f;
    mfRate = 0.0f;
}

} // namespace Controls
} // namespace Qorv
