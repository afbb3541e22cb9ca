#pragma once
// The laser system's tuning: the weapon block with the sweep of its probe
// beams and its lock-on rules. "Projectile Archetype" fills the base row's
// archetype, and the base row's "Fire Delay" spaces the locked-on shots. Once
// loaded the yaw rate is in revolutions a second, the pitch rate in sweep
// phase a second and the pitch limit in radians. A block with no probes (or
// more than the targeter keeps) or a pitch limit of 0 fails to load.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CSimpleProjectileArchetype;

class CParamBlockLaserSystem : public CParamBlockWeapon
{
public:
    static constexpr int32_t kMaxProbes = 64;

    CParamBlockLaserSystem() = default;
    QORV_PLACEABLE_CLASS(CParamBlockLaserSystem)
    QORV_CLASS_PROPERTY_LIST(CParamBlockLaserSystem)
    ~CParamBlockLaserSystem() override;

    // The linked "Projectile Archetype", or null.
    CSimpleProjectileArchetype* GetProjectileArchetype() const;
    // "Number of Probes"; loading rejects anything outside 1 to kMaxProbes.
    uint32_t GetNumProbes() const { return miNumProbes > 0 ? static_cast<uint32_t>(miNumProbes) : 0u; }

    float mfDeaggroDistance = 50.0f;
    float mfInitialFireDelay = 1.0f; // seconds
    int32_t miNumProbes = 3;
    float mfYawRate = 0.1f;          // degrees a second in the data
    float mfPitchRate = 0.1f;        // degrees a second in the data
    float mfPitchAngleLimit = 45.0f; // degrees either side of straight up in the data
    float mfBeamLength = 30.0f;

protected:
    uint32_t _onPostStuff() override;
};
