#include "engine/effects/EffectInstance.h"

#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/VectorMath.h"

namespace Qorv {

namespace {

constexpr float kSpriteRadius = 10.0f;

// Drops the components that have left the timed-effect pool.
void DropEnded(FixedArrayBase<TimedEffect*>& effects)
{
    for (int32_t i = 0; i < effects.GetCount();)
    {
        if (TimedEffect::DoesExist(effects[i]))
            ++i;
        else
            effects.RemoveAt(i); // the last entry moved into place i
    }
}

} // namespace

void EffectInstance::RemoveEffects()
{
    ParticleManager* particles = ParticleManager::GetInstance();
    for (int32_t i = 0; i < mParticles.GetCount() && particles; ++i)
        particles->RemoveSystem(mParticles[i]);
    ForEachTimedEffect([](TimedEffect& effect) { TimedEffect::Remove(&effect); });
    mParticles.Clear();
    mSprites.Clear();
    mGeometry.Clear();
}

void EffectInstance::KillEffects()
{
    ParticleManager* particles = ParticleManager::GetInstance();
    for (int32_t i = 0; i < mParticles.GetCount();)
    {
        ParticleSysInst& entry = mParticles[i];
        if (entry.mpSystem && entry.mpSystem->IsShared())
        {
            if (particles)
                particles->RemoveSystem(entry);
            mParticles.RemoveAt(i);
            continue;
        }
        if (entry.mpSystem)
            entry.mpSystem->Kill();
        ++i;
    }
    ForEachTimedEffect([](TimedEffect& effect) { effect.Kill(); });
}

bool EffectInstance::DropFinished(bool particles, bool timed)
{
    ParticleManager* manager = ParticleManager::GetInstance();
    for (int32_t i = 0; particles && i < mParticles.GetCount();)
    {
        if (mParticles[i].mpSystem && !mParticles[i].mpSystem->IsDead())
        {
            ++i;
            continue;
        }
        if (manager)
            manager->RemoveSystem(mParticles[i]);
        mParticles.RemoveAt(i);
    }
    if (timed)
    {
        DropEnded(mSprites);
        DropEnded(mGeometry);
    }
    return IsEmpty();
}

void EffectInstance::UpdateBounds()
{
    bool have = false;
    Sphere sphere;
    ParticleManager* manager = ParticleManager::GetInstance();
    if (mParticles.GetCount() > 0 && manager)
    {
        AxisAlignedBox box;
        for (int32_t i = 0; i < mParticles.GetCount(); ++i)
            manager->GetBoundingBox(mParticles[i], box);
        sphere.mCenter = (box.mMin + box.mMax) * 0.5f;
        sphere.mfRadius = VectorLength(box.mMax - sphere.mCenter);
        have = true;
    }
    const FixedArrayBase<TimedEffect*>* lists[2] = {&mSprites, &mGeometry};
    for (const FixedArrayBase<TimedEffect*>* list : lists)
        for (int32_t i = 0; i < list->GetCount(); ++i)
        {
            Sphere one;
            one.mCenter = (*list)[i]->GetPosition();
            one.mfRadius = kSpriteRadius;
            if (have)
                Sphere::Merge(sphere, sphere, one);
            else
                sphere = one;
            have = true;
        }
    if (have)
        mBounds = sphere;
}

} // namespace Qorv
