#pragma once
// The boss tank: a tank with Ravek riding its turret. Every main-gun shot
// charges first (the trigger is held with the charge effect at the muzzle and
// the charge sound playing), for the block's charge time, a separate one at
// the player's mech; a hit during the charge cancels it and restarts the aim
// delay. A hit that lowers the health flashes the tank in the block's colour.
// The rider taunts now and then; the first local player standing on the tank
// is blasted every 2 seconds. It slows to turn and stops to turn on the spot
// once its heading is 18 degrees or more off, and carries its secondary gun
// on the main turret.
#include <cstdint>

#include "game/bosses/CDamageColorCalculator.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "game/state/CGameClockTimer.h"

class CAnimObject;
class CParamBlockAIRavekTank;
class CSound;
class CVisual;

class CGameOidAIRavekTank : public CGameOidAITank
{
public:
    static constexpr uint32_t kBlastIntervalMs = 2000;
    static constexpr int32_t kBlastZoneFlags = 30;
    static constexpr float kTauntChancePerSecond = 0.06f;
    static constexpr float kHitTauntChance = 0.1f;
    static constexpr float kRiderBlendSeconds = 0.2f;
    // The heading error at which the tank stops to turn on the spot (18 degrees).
    static constexpr float kTurnInPlaceError = 0.3141593f;

    CGameOidAIRavekTank();
    QORV_RUNTIME_CLASS(CGameOidAIRavekTank)
    ~CGameOidAIRavekTank() override;
    CGameOidAIRavekTank(const CGameOidAIRavekTank&) = delete;
    CGameOidAIRavekTank& operator=(const CGameOidAIRavekTank&) = delete;

    // The tank step, then the boss tank block (null for any other block),
    // with the charge effect and sound it names.
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockAIRavekTank* GetRavekParams() const { return mpRavekParams; }

    bool AlwaysDamageFromThrownObjects() const override { return true; }
    void PreCollideUpdate(float dt) override;

    bool IsCharging() const;
    uint32_t GetChargeMs() const { return mChargeTimer.GetDuration(); }
    CVisual* GetChargeEffect() const { return mpChargeEffect; }
    CSound* GetChargeSound() const { return mpChargeSound; }
    CAnimObject* GetRider() const { return mpRider; }
    const CDamageColorCalculator& GetHitFlash() const { return mHitFlash; }
    uint32_t GetLastBlast() const { return mBlastTimer.GetStart(); }

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    // Its heavier hull sits higher in its box than a car's.
    float _getPhysicsBoxMoveUp() const override { return 0.75f; }
    B_Base* _createFleeBehavior() override;
    float _getSpeedMultiplierForTurningInPlace(float yawError) const override;
    // Presses the trigger: the shot leaves once the charge has run.
    void _fireWeapon() override;
    bool _attachSecondaryWeaponToMainTurret() const override { return true; }

    // A stun zone from the tank to the target, at most once per blast interval.
    void _blast(const Qorv::Vector3& target);

private:
    void _updateCharge(float dt);
    void _endCharge();
    void _restartAimDelay();
    void _updateRider(float dt);
    void _updateHitFlash(float dt);
    void _makeRider();

    const CParamBlockAIRavekTank* mpRavekParams = nullptr;
    CGameClockTimer mChargeTimer;                  // the running charge
    CGameClockTimer mBlastTimer{kBlastIntervalMs}; // since the last blast
    CVisual* mpChargeEffect = nullptr;             // owned
    CSound* mpChargeSound = nullptr;               // owned
    CAnimObject* mpRider = nullptr;                // owned
    CDamageColorCalculator mHitFlash;
};
