#pragma once
// The tuning of the saucer's charge-and-fire weapons, the phase splitter and
// the sonic boom: the charge's archetype (the saucer row's projectile), the
// target reticule and, by upgrade level (0 base, 1 to 3), the charge's
// explosion and knockback zones, the fire sound and the detonation rumble.
// The level-0 fire sound is the base block's "Fire Sound Ref". The saucer's
// tuning block marks at its link which of its two blocks is the sonic boom;
// the mark picks the upgradeable. A block without its archetype fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CParamBlockWeapon.h"

namespace Qorv {
class RenderObject;
}

class CParamBlockStunAndDamage;
class CProjectileSplitterArch;
class CSoundArchetype;
class CVibrationSequence;

class CParamBlockWeaponSplitter : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 4;

    CParamBlockWeaponSplitter() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponSplitter)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponSplitter)
    ~CParamBlockWeaponSplitter() override;

    CProjectileSplitterArch* GetProjectileArchetype() const;
    // By upgrade level; levels past the table read the last; null when the entry is empty.
    const CParamBlockStunAndDamage* GetExplosion(unsigned int level) const;
    const CParamBlockStunAndDamage* GetKnockback(unsigned int level) const;
    CSoundArchetype* GetFireSound(unsigned int level) const;
    const CVibrationSequence* GetDetonateVibration(unsigned int level) const;

    // Written by the saucer's tuning block at its link; not read from the stream.
    void SetSonicBoom(bool sonicBoom) { mbSonicBoom = sonicBoom; }
    bool IsSonicBoom() const { return mbSonicBoom; }
    CInventoryManager::EUpgradeable GetUpgradeable() const
    {
        return mbSonicBoom ? CInventoryManager::kUpgradeableSonicBoom : CInventoryManager::kUpgradeablePhaseSplit;
    }

    Qorv::RenderObject* mpTargetingReticule = nullptr;
    float mfTargetingYOffset = 0.0f;
    void* mapExplosion[kLevels] = {};      // CParamBlockStunAndDamage
    void* mapKnockback[kLevels] = {};      // CParamBlockStunAndDamage
    void* mapFireSound[kLevels] = {};      // CSoundArchetype; level 0 copied from "Fire Sound Ref" at link
    void* mapDetonateVibSeq[kLevels] = {}; // CVibrationSequence

protected:
    uint32_t _onLink() override;

private:
    bool mbSonicBoom = false;
};
