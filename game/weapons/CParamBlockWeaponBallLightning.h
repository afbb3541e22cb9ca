#pragma once
// The ball lightning's tuning: the ball's dash speed, its archetype (the base
// row's projectile) and, by upgrade level, the number of arcs (set 0) and the
// zap damage per second (set 1). A block without the archetype fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CProjectileBallLightningArch;

class CParamBlockWeaponBallLightning : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 4;

    CParamBlockWeaponBallLightning() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponBallLightning)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponBallLightning)
    ~CParamBlockWeaponBallLightning() override;

    CProjectileBallLightningArch* GetProjectileArchetype() const;
    // Levels past the table read the last; a negative count is 0.
    uint32_t GetNumArcs(unsigned int level) const;
    float GetZapDamagePerSecond(unsigned int level) const;

    static constexpr int32_t kMaxArcs = 16; // objects one ball zaps at once

    float mfMaxSpeed = 10.0f;
    int32_t maiNumArcs[kLevels] = {1, 1, 1, 1};
    float mafZapDamagePerSecond[kLevels] = {10.0f, 10.0f, 10.0f, 10.0f};

protected:
    uint32_t _onLink() override;
};
