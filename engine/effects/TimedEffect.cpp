/*
 * Hands out timed components from a fixed static pool and retires them when their lifetime ends or
 * they are killed. A slot is free when mbLive is false; Add claims the first such slot, while
 * Remove, Update and RemoveAll only clear the flag.
 */
#include "engine/effects/TimedEffect.h"

#include "engine/effects/SfxParams.h"

namespace Qorv {

namespace {

TimedEffect* Pool()
{
    static TimedEffect sPool[TimedEffect::kPoolSize];
    return sPool;
}

} // namespace

TimedEffect* TimedEffect::Add(const SfxParams& common)
{
    TimedEffect* pool = Pool();
    for (unsigned int i = 0; i < kPoolSize; ++i)
    {
        TimedEffect& effect = pool[i];
        if (effect.mbLive)
            continue;
        // Resets everything the last user left, above all mbKilled, which would end the new
        // component at the next update. It starts disabled, so it does not age until enabled.
        effect = TimedEffect();
        effect.mbLive = true;
        effect.mfLifetime = common.mfLifetime;
        return &effect;
    }
    return nullptr;
}

void TimedEffect::Remove(TimedEffect* effect)
{
    if (DoesExist(effect))
        effect->mbLive = false;
}

// Answers for the slot: once Add reuses it, an older pointer to it gives true again.
bool TimedEffect::DoesExist(const TimedEffect* effect)
{
    const TimedEffect* pool = Pool();
    return effect && effect >= pool && effect < pool + kPoolSize && effect->mbLive;
}

bool TimedEffect::Update(float dt)
{
    bool finished = false;
    TimedEffect* pool = Pool();
    for (unsigned int i = 0; i < kPoolSize; ++i)
    {
        TimedEffect& effect = pool[i];
        if (!effect.mbLive)
            continue;
        if (effect.mbEnabled)
            effect.mfAge += dt;
        // Checked for disabled components too, so Kill works on them and a lifetime of 0 ends at
        // the next update.
        if (effect.mbKilled || (effect.mfLifetime >= 0.0f && effect.mfAge >= effect.mfLifetime))
        {
            effect.mbLive = false;
            finished = true;
        }
    }
    return finished;
}

void TimedEffect::RemoveAll()
{
    TimedEffect* pool = Pool();
    for (unsigned int i = 0; i < kPoolSize; ++i)
        pool[i].mbLive = false;
}

unsigned int TimedEffect::GetLiveCount()
{
    unsigned int count = 0;
    const TimedEffect* pool = Pool();
    for (unsigned int i = 0; i < kPoolSize; ++i)
        count += pool[i].mbLive ? 1u : 0u;
    return count;
}

} // namespace Qorv
