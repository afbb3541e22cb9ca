#pragma once
// One live effect: the components its definition produced, moved and turned
// together. A record of the effects manager's pool of 150.
#include <cstdint>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/ParticleManager.h"
#include "engine/effects/TimedEffect.h"
#include "engine/gfx/render/Sphere.h"

namespace Qorv {

class EffectInstance
{
public:
    static constexpr unsigned int kMaxParticleSystems = 12;
    static constexpr unsigned int kMaxSprites = 9;
    static constexpr unsigned int kMaxGeometry = 4;

    EffectInstance() : mNode(this) {}
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // Removes every component at once.
    void RemoveEffects();
    // Ends every component the natural way: shared particle systems leave at
    // once, private ones stop emitting and run out, the others end at the next
    // update. The instance itself goes when the update finds it empty.
    void KillEffects();

    // Each append does nothing when its array is full (false).
    bool AddParticleSystem(const ParticleSysInst& inst) { return mParticles.PushBack(inst); }
    bool AddSprite(TimedEffect* sprite) { return mSprites.PushBack(sprite); }
    bool AddGeometry(TimedEffect* geometry) { return mGeometry.PushBack(geometry); }
    // Drops the particle systems (when particles) and the sprite and geometry
    // components (when timed) that have ended; true when none is left.
    bool DropFinished(bool particles, bool timed);
    bool IsEmpty() const { return mParticles.GetCount() == 0 && mSprites.GetCount() == 0 && mGeometry.GetCount() == 0; }
    // Recomputes the bounding sphere; kept as it was without components.
    void UpdateBounds();

    unsigned int GetParticleSystemCount() const { return static_cast<unsigned int>(mParticles.GetCount()); }
    const ParticleSysInst& GetParticleSystem(unsigned int i) const { return mParticles[static_cast<int32_t>(i)]; }
    unsigned int GetSpriteCount() const { return static_cast<unsigned int>(mSprites.GetCount()); }
    TimedEffect* GetSprite(unsigned int i) const { return mSprites[static_cast<int32_t>(i)]; }
    unsigned int GetGeometryCount() const { return static_cast<unsigned int>(mGeometry.GetCount()); }
    TimedEffect* GetGeometry(unsigned int i) const { return mGeometry[static_cast<int32_t>(i)]; }

    // Calls fn on every sprite and geometry component that is still running.
    template <class Fn>
    void ForEachTimedEffect(Fn fn) const
    {
        for (int32_t i = 0; i < mSprites.GetCount(); ++i)
            if (TimedEffect::DoesExist(mSprites[i]))
                fn(*mSprites[i]);
        for (int32_t i = 0; i < mGeometry.GetCount(); ++i)
            if (TimedEffect::DoesExist(mGeometry[i]))
                fn(*mGeometry[i]);
    }

    Quat mOrientation;
    Vector3 mPosition;
    Vector3 mVelocity;
    Sphere mBounds;
    uint32_t muId = 0;
    int32_t miDefinitionId = 0;
    uint32_t muPoolIndex = 0;
    ListNode mNode;

private:
    FixedArray<ParticleSysInst, kMaxParticleSystems> mParticles;
    FixedArray<TimedEffect*, kMaxSprites> mSprites;
    FixedArray<TimedEffect*, kMaxGeometry> mGeometry;
};

} // namespace Qorv
