#pragma once
// An AI car with one mounted weapon, the actor's weapon, made from its armed
// block's "Weapon Params" by the block's class (a generic gun, a turret
// launcher or a laser system; any other kind leaves the car unarmed). It
// sits 1 m above the car's origin. The car's behaviours aim and ask it to
// fire; each shot waits for the reload and a fresh aim delay drawn from the
// AI block, flashes the car on the minimaps that do not already mark it as
// an enemy, and tells the proximity leash that an enemy fired.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/state/CGameClockTimer.h"

class CParamBlockAICarArmed;
class CParamBlockWeapon;
class CWeapon;

class CGameOidAICarArmed : public CGameOidAICar
{
public:
    CGameOidAICarArmed() = default;
    QORV_RUNTIME_CLASS(CGameOidAICarArmed)
    ~CGameOidAICarArmed() override;

    // The car step, then the armed block (null for any other block) and its weapon.
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockAICarArmed* GetArmedParameterBlock() const { return mpArmedBlock; }

    // Fires the weapon when there is one, it is enabled, the car may act and
    // it stands upright (up.y above 0.9); a generic gun's shot leaves at the
    // given speed.
    void AIDesireRangeAttack(float projectileSpeed);
    // Starts true; a disabled weapon takes no requests.
    bool IsWeaponEnabled() const { return mbWeaponEnabled; }

    const CGameClockTimer& GetReloadTimer() const { return mReloadTimer; }
    const CGameClockTimer& GetAimDelayTimer() const { return mAimDelayTimer; }

    // Where the weapon sits on the car.
    static constexpr float kWeaponHeight = 1.0f;

protected:
    void _deleteWeapons() override;
    void _handleDyingLogic() override;
    // Reload, aim delay, aim, trigger, minimap flash, leash.
    virtual void _fireWeapon();
    // The reload and the aim delay before a shot: false while either runs
    // (a weapon that needs reloading starts its reload); true once both are
    // over, with a fresh aim delay drawn between the two delays (seconds).
    static bool _readyToFire(CWeapon* weapon, CGameClockTimer& reload, CGameClockTimer& aimDelay, float minDelay,
                             float maxDelay);
    // Whether the car stands upright enough to shoot.
    bool _isUpright(float minUpY) const;
    // The minimap flash and the leash's fired flag of a shot.
    void _reportShot(bool blip);

    const CParamBlockAICarArmed* mpArmedBlock = nullptr;
    CGameClockTimer mReloadTimer;
    CGameClockTimer mAimDelayTimer;
    bool mbWeaponEnabled = true;
};
