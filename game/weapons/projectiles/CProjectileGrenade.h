#pragma once
// A thrown grenade: a falling physics projectile whose mesh spins two turns a
// second about its flight direction. It bounces off bodies that belong to an
// actor or object and dies (with the invalid-target death effects) on a
// contact with the world (a body of no owner, or the level's collision), or
// when its lifetime ends.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CProjectileGrenade : public CProjectile
{
public:
    static constexpr float kTurnsPerSecond = 2.0f;

    CProjectileGrenade() = default;
    QORV_RUNTIME_CLASS(CProjectileGrenade)
    ~CProjectileGrenade() override;

    bool Update(float dt) override;

    // Radians in [0, 2 pi].
    float GetSpinAngle() const { return mfSpinAngle; }

protected:
    void _onBodyEnter(SBodyEnterData* data) override;

private:
    float mfSpinAngle = 0.0f;
};
