/*
 * Runs a fixed set of envelopes as small state machines that step from ramp up through hold and
 * ramp down back to free. AddModifier picks a slot and a starting phase, UpdateModifiers moves the
 * busy slots on by the elapsed time, and the owner then reads each slot's value by index. A slot
 * number is no lasting handle: once its envelope ends or is displaced, the same number can belong
 * to another request.
 */
#include "framework/control/CRumbleManager.h"

CRumbleManager::CRumbleManager()
{
    Reset();
}

void CRumbleManager::Reset()
{
    for (sRumbleModifier& modifier : mModifiers)
        modifier = {kFree, eRumblePriorityLow, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    mfOutput = 0.0f;
}

int CRumbleManager::GetFreeModifier(eRumblePriority priority) const
{
    int best = -1;
    for (int i = 0; i < kModifiers; ++i)
    {
        const sRumbleModifier& candidate = mModifiers[i];
        if (candidate.mePhase == kFree)
            return i;
        // Only a strictly lower priority can be displaced, so a low request never takes a busy
        // slot. In a full mixer, a high request facing a medium in ramp down and two lows in ramp
        // up and hold takes the low one in hold.
        if (candidate.mePriority >= priority)
            continue;
        // Lowest priority first, then the one furthest along; the earlier slot keeps a full tie.
        if (best < 0 || candidate.mePriority < mModifiers[best].mePriority ||
            (candidate.mePriority == mModifiers[best].mePriority && candidate.mePhase > mModifiers[best].mePhase))
            best = i;
    }
    return best;
}

int CRumbleManager::AddModifier(eRumblePriority priority, float rampUp, float hold, float rampDown, float strength)
{
    EPhase first;
    // Starts in the first phase that has a length. This also means kRampUp is entered only with a
    // positive rampUp, which _advance divides by.
    if (rampUp > 0.0f)
        first = kRampUp;
    else if (hold > 0.0f)
        first = kHold;
    else if (rampDown > 0.0f)
        first = kRampDown;
    else
        return -1;
    const int slot = GetFreeModifier(priority);
    if (slot < 0)
        return -1;
    // Strength is capped from above only. The value starts at 0 and stays there until the next
    // UpdateModifiers.
    mModifiers[slot] = {first, priority, strength > 1.0f ? 1.0f : strength, rampUp, hold, rampDown, 0.0f, 0.0f};
    return slot;
}

void CRumbleManager::_advance(sRumbleModifier& modifier, float dt)
{
    // Time left over from one phase carries into the next, so one long step can cross several.
    // With ramp up 0.5, hold 1, ramp down 0.5 and strength 1, a first step of 1.75 leaves 1.25 for
    // the hold, then 0.25 for the ramp down, and the value is 0.5.
    modifier.mfElapsed += dt;
    if (modifier.mePhase == kRampUp)
    {
        if (modifier.mfElapsed <= modifier.mfRampUp)
        {
            modifier.mfValue = modifier.mfStrength * modifier.mfElapsed / modifier.mfRampUp;
            return;
        }
        modifier.mePhase = kHold;
        modifier.mfElapsed -= modifier.mfRampUp;
    }
    if (modifier.mePhase == kHold)
    {
        if (modifier.mfElapsed <= modifier.mfHold)
        {
            modifier.mfValue = modifier.mfStrength;
            return;
        }
        modifier.mePhase = kRampDown;
        modifier.mfElapsed -= modifier.mfHold;
    }
    // A ramp down of no length ends at once rather than dividing by zero.
    if (modifier.mfElapsed > modifier.mfRampDown || modifier.mfRampDown <= 0.0f)
    {
        modifier.mePhase = kFree;
        modifier.mfElapsed = 0.0f;
        modifier.mfValue = 0.0f;
        return;
    }
    modifier.mfValue = modifier.mfStrength * (1.0f - modifier.mfElapsed / modifier.mfRampDown);
}

void CRumbleManager::UpdateModifiers(float dt)
{
    for (sRumbleModifier& modifier : mModifiers)
        if (modifier.mePhase != kFree)
            _advance(modifier, dt);
}

void CRumbleManager::AdvanceTimeToEnd()
{
    for (sRumbleModifier& modifier : mModifiers)
    {
        if (modifier.mePhase == kRampUp || modifier.mePhase == kHold)
        {
            modifier.mePhase = kRampDown;
            modifier.mfElapsed = modifier.mfHold;
        }
    }
}

float CRumbleManager::GetModifierCurrentValue(unsigned short i) const
{
    return (i < kModifiers && mModifiers[i].mePhase != kFree) ? mModifiers[i].mfValue : 0.0f;
}

int CRumbleManager::GetModifierPriority(unsigned short i) const
{
    return i < kModifiers ? int(mModifiers[i].mePriority) : 2;
}

CRumbleManager::EPhase CRumbleManager::GetModifierPhase(unsigned short i) const
{
    return i < kModifiers ? mModifiers[i].mePhase : kFree;
}
