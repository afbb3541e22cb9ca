#pragma once
// The charge of the saucer's phase splitter and sonic boom: a physics
// projectile whose own death effect and sound are left to its zones. When it
// bursts with a cause that stuns it opens a knockback zone beside its
// explosion zone, and it rumbles player 0's controller. It goes when a
// cutscene starts. The firing weapon sets the level's blocks at launch.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CParamBlockStunAndDamage;
class CVibrationSequence;

class CProjectilePhaseSplitter : public CProjectile
{
public:
    CProjectilePhaseSplitter() = default;
    QORV_RUNTIME_CLASS(CProjectilePhaseSplitter)
    ~CProjectilePhaseSplitter() override;

    bool DestroyOnCutscene() override { return true; }

    // The knockback zone's block; null opens none.
    void SetParams(const CParamBlockStunAndDamage* knockback) { mpKnockback = knockback; }
    // Played on player 0 at the burst; null plays none.
    void SetDetonateVibration(const CVibrationSequence* sequence) { mpDetonateVibration = sequence; }
    const CParamBlockStunAndDamage* GetKnockback() const { return mpKnockback; }
    const CVibrationSequence* GetDetonateVibration() const { return mpDetonateVibration; }

protected:
    // The knockback zone and the rumble, then the base's explosion zone; once.
    void _doDeathEffects(DeathEffects& effects) override;

private:
    const CParamBlockStunAndDamage* mpKnockback = nullptr;
    const CVibrationSequence* mpDetonateVibration = nullptr;
};
