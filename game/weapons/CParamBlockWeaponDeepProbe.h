#pragma once
// The deep probe's tuning: the probe's archetype (the base row's projectile),
// the drain multiplier by set-0 level, the maximum ammunition by set-1 level
// (level 0 is the base "Max Ammo"), the extracted brain's fade delay range and
// the brain auto-collect record it hands to the brain pickups. A block without
// the archetype fails its link; one whose fade minimum exceeds its maximum
// fails its load.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/pickups/CPickupBrain.h"
#include "game/weapons/CParamBlockWeapon.h"

class CProjectileDeepProbeArchetype;

class CParamBlockWeaponDeepProbe : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 3;

    CParamBlockWeaponDeepProbe() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponDeepProbe)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponDeepProbe)
    ~CParamBlockWeaponDeepProbe() override;

    CProjectileDeepProbeArchetype* GetProjectileArchetype() const;
    // Levels past the table read the last.
    float GetDrainMultiplier(unsigned int level) const
    {
        return mafDrainMultiplier[level < kLevels ? level : kLevels - 1];
    }
    // A negative count is 0.
    uint32_t GetMaxAmmo(unsigned int level) const;
    const CPickupBrain::SDNAAutoCollectParams& GetAutoCollectParams() const { return mAutoCollect; }

    float mafDrainMultiplier[kLevels] = {1.0f, 1.0f, 1.0f};
    int32_t maiLevelMaxAmmo[kLevels - 1] = {0, 0};
    float mfMinBrainFadeTimer = 2.0f;
    float mfMaxBrainFadeTimer = 2.0f;
    CPickupBrain::SDNAAutoCollectParams mAutoCollect;
    void* mpFireVib = nullptr; // a CVibration

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
};
