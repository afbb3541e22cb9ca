#pragma once
// One live effect: the components its definition produced, moved and turned
// together. A record of the effects manager's pool of 150.
#include <cstdint>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/effects/GeometryEffect.h"
#include "engine/effects/ParticleManager.h"
#include "engine/effects/SpriteManager.h"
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
    bool AddSprite(SpriteEffect* sprite) { return mSprites.PushBack(sprite); }
    bool AddGeometry(GeometryEffect* geometry) { return mGeometry.PushBack(geometry); }
    // Drops the components of each kind whose manager reported an end and no
    // longer holds them; true when none is left.
    bool DropFinished(bool particles, bool sprites, bool geometry);
    bool IsEmpty() const { return mParticles.GetCount() == 0 && mSprites.GetCount() == 0 && mGeometry.GetCount() == 0; }
    // Recomputes the bounding sphere; kept as it was without components.
    void UpdateBounds();

    unsigned int GetParticleSystemCount() const { return static_cast<unsigned int>(mParticles.GetCount()); }
    const ParticleSysInst& GetParticleSystem(unsigned int i) const { return mParticles[static_cast<int32_t>(i)]; }
    unsigned int GetSpriteCount() const { return static_cast<unsigned int>(mSprites.GetCount()); }
    SpriteEffect* GetSprite(unsigned int i) const { return mSprites[static_cast<int32_t>(i)]; }
    unsigned int GetGeometryCount() const { return static_cast<unsigned int>(mGeometry.GetCount()); }
    GeometryEffect* GetGeometry(unsigned int i) const { return mGeometry[static_cast<int32_t>(i)]; }

    // Calls fn on every sprite the sprite manager still holds.
    template <class Fn>
    void ForEachSprite(Fn fn) const
    {
        const SpriteManager* manager = SpriteManager::GetInstance();
        for (int32_t i = 0; manager && i < mSprites.GetCount(); ++i)
            if (manager->DoesExist(mSprites[i]))
                fn(*mSprites[i]);
    }
    // Calls fn on every geometry effect its manager still holds.
    template <class Fn>
    void ForEachGeometry(Fn fn) const
    {
        const GeometryEffectManager* manager = GeometryEffectManager::GetInstance();
        for (int32_t i = 0; manager && i < mGeometry.GetCount(); ++i)
            if (manager->DoesExist(mGeometry[i]))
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
    FixedArray<SpriteEffect*, kMaxSprites> mSprites;
    FixedArray<GeometryEffect*, kMaxGeometry> mGeometry;
};

} // namespace Qorv
