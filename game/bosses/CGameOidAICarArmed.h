#pragma once
// An AI car with a weapon. A least body: it makes its weapon from its car
// block ("Weapon Params" decides the kind: a generic gun, a turret launcher
// or a laser system), owns it, and, until the car AI comes, attacks on its
// own: every tick it aims the weapon at the nearest on-foot alien within the
// weapon's range (lobbed at the launch pitch for a gun whose shots fall) and
// updates it with that alien as target; every 2 seconds with a target it
// presses and releases the trigger. The turret launcher's launch position is
// kept at the weapon's muzzle. Its calls are recorded (Qorv::CallTrace).
// A car that drives itself (its archetype names a driving block) makes no
// attack of its own: its behaviour fires through AIDesireRangeAttack.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/bosses/CGameOidAICar.h"

class CObjectArchetype;
class CParamBlockAICarArmed;
class CParamBlockWeapon;
class CWeapon;

class CGameOidAICarArmed : public CGameOidAICar
{
public:
    // Seconds between trigger pulls of the least attack.
    static constexpr float kAttackInterval = 2.0f;

    CGameOidAICarArmed() = default;
    QORV_RUNTIME_CLASS(CGameOidAICarArmed)
    ~CGameOidAICarArmed() override;

    // Makes the weapon by the class of the block's "Weapon Params", initialises
    // it with the car as owner, offsets and selects it. False (no weapon,
    // logged) for a missing or unknown weapon block or a weapon that fails.
    bool SetAIParameterBlock(const CParamBlockAICarArmed* params);
    using CGameOidAICar::SetAIParameterBlock;

    void PreCollideUpdate(float dt) override;

    CWeapon* GetWeapon() const { return mpWeapon; }
    const CParamBlockAICarArmed* GetAIParameterBlock() const { return mpCarParams; }
    // The alien the last update aimed at, or null.
    CGameOid* GetAttackTarget() const;

    // ---- what an attack behaviour asks of the weapon ----
    // The mounted weapon's projectile speeds (1 without a weapon) and whether
    // its shots fall.
    float GetBaseProjectileSpeed() const;
    float GetMaxProjectileSpeed() const;
    bool IsProjectileUsingGravity() const;
    // How far ahead of a moving target to aim, as a share of the flight time:
    // the AI block's default until the car AI brings its own block.
    float GetLeadFactor() const { return 1.0f; }
    // Fires the mounted weapon along the car's aim at the launch speed; the
    // speed is kept for the weapon's shot.
    void AIDesireRangeAttack(float speed);
    float GetRequestedProjectileSpeed() const { return mfRequestedSpeed; }

protected:
    // Takes the armed block of the car block, then arms the car.
    uint32_t _onInit() override;
    void _onDisable() override;
    bool _needsUpdate() const override { return true; }
    // Makes the weapon at initialisation; tanks make theirs their own way.
    virtual void _arm();
    // Initialises, offsets and selects a new weapon, which the car then owns;
    // deletes it and gives false when it fails.
    bool _installWeapon(CWeapon* weapon, const CParamBlockWeapon* params);
    void _attack(float dt);
    // The car's archetype names no driving block of its own.
    bool _drivesTheSharedDefault() const;
    // Where a requested shot goes; the car fires along its weapon's aim.
    virtual void _aimRequestedShot() {}
    void _pullTrigger();

    const CParamBlockAICarArmed* mpCarParams = nullptr;

private:
    CGameOid* _findNearestAlien(float range) const;
    void _aimAt(const CGameOid& target);

    CWeapon* mpWeapon = nullptr;
    float mfAttackTimer = 0.0f;
    uint32_t muTargetHandle = 0;
    float mfRequestedSpeed = 0.0f;
};
