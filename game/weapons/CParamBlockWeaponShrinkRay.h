#pragma once
// The shrink ray's tuning: the weapon block with the projectile it fires, what
// one shot may shrink, and the timing a shrinking prop reads through the first
// local alien's ray. "Projectile Archetype Ref" fills the base row's archetype;
// a block without it cannot fire and fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CProjectileShrinkRayArchetype;
class CVisualArchetype;

class CParamBlockWeaponShrinkRay : public CParamBlockWeapon
{
public:
    CParamBlockWeaponShrinkRay() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponShrinkRay)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponShrinkRay)
    ~CParamBlockWeaponShrinkRay() override;

    // The linked "Projectile Archetype Ref", or null.
    CProjectileShrinkRayArchetype* GetProjectileArchetype() const;
    // "Shrink Effect", or null.
    CVisualArchetype* GetShrinkEffect() const;
    // "Max # of Targets"; a negative count is 0.
    uint32_t GetMaxTargets() const { return miMaxTargets > 0 ? static_cast<uint32_t>(miMaxTargets) : 0u; }

    float mfMaxTargetMass = 100000000.0f; // only props strictly lighter are shrunk
    bool mbCanShrinkEnemies = true;       // AI actors of class 1
    int32_t miMaxTargets = 10;            // victims of one projectile
    float mfShrunkenLifespan = 2.0f;      // seconds
    float mfAccelTimePerShrinkStage = 0.1f;
    float mfDecelTimePerShrinkStage = 0.6f;
    float mfPauseTimePerShrinkStage = 0.0f;
    void* mpShrinkEffect = nullptr; // a visual archetype

protected:
    uint32_t _onLink() override;
};
