#pragma once
// A tank: an armed car whose main weapon rides a turret (bone 101) and barrel
// (bone 102) that turn at the tank block's rates and within its limits, with
// an optional fast-firing generic gun on bone 103 that spins up before it
// fires. Behaviours ask for world angles and shots; the tank turns towards
// them every Moving tick, brings the turret back to the hull's heading 3
// seconds after the last aim request, and, with "Turret Pop-up distance",
// raises the turret out of the hull before the main gun may fire and sinks
// it 3 seconds after the last request. Turret and barrel carry collision
// bodies; the treads scroll with the speed. A "Turret" never drives.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/bosses/cars/CGameOidAICarArmed.h"
#include "game/state/CGameClockTimer.h"

class CAnimPhysics;
class CParamBlockAITank;
class CSound;
class CWeapon;

class CGameOidAITank : public CGameOidAICarArmed
{
public:
    static constexpr int kTurretBone = 101;
    static constexpr int kBarrelBone = 102;
    static constexpr int kSecondaryBone = 103;
    static constexpr uint32_t kBodyLayer = 10;
    static constexpr uint32_t kHoldMs = 3000;
    static constexpr uint32_t kSpinIdleMs = 1000;
    static constexpr float kSpinBlendSeconds = 0.2f;
    // Below this up.y the tank is tilted and its turrets hold still.
    static constexpr float kLevelUpY = 0.99f;
    // A turret turning slower than this (rad/s) is at rest: no sound.
    static constexpr float kTurningSpeed = 0.1f;

    CGameOidAITank();
    QORV_RUNTIME_CLASS(CGameOidAITank)
    ~CGameOidAITank() override;
    CGameOidAITank(const CGameOidAITank&) = delete;
    CGameOidAITank& operator=(const CGameOidAITank&) = delete;

    // The armed step, then the tank block (null for any other block).
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockAITank* GetTankParams() const { return mpTankBlock; }

    // ---- what the attack behaviours ask ----
    // World yaw and barrel pitch for the turret; holds the turret up and aimed.
    void AIDesireMoveTurret(float yaw, float pitch);
    // Holds the turret up; fires once it has popped all the way up.
    void AIDesireTankRangeAttack(float projectileSpeed);
    void AIDesireMoveSecondaryWeapon(float yaw, float pitch);
    // Spins the gun up after a second of silence; fires once it has spun up.
    void AIDesireSecondaryRangeAttack(float projectileSpeed);
    // Disabling the main weapon cancels its trigger.
    void EnableWeapon(bool on);
    void EnableSecondaryWeapon(bool on) { mbSecondaryWeaponEnabled = on; }
    bool IsSecondaryWeaponEnabled() const { return mbSecondaryWeaponEnabled; }

    // The weapons' positions and shot starts; zero without the weapon.
    Qorv::Vector3 GetMainWeaponPosition() const;
    Qorv::Vector3 GetSecondaryWeaponPosition() const;
    void GetMainWeaponProjectileStartPosition(Qorv::Vector3& out) const;
    void GetSecondaryWeaponProjectileStartPosition(Qorv::Vector3& out) const;
    // The secondary gun's values: speed 1 and no gravity without one.
    float GetSecondaryBaseProjectileSpeed() const;
    float GetMaxSecondaryProjectileSpeed() const;
    bool IsSecondaryProjectileUsingGravity() const;
    bool IsTurret() const override;
    // Only a "Turret" may be taken over by a player.
    bool IsControllable() const override { return IsTurret(); }

    // ---- the turrets' state ----
    float GetTurretYaw() const { return mfTurretYaw; } // relative to the hull
    void SetTurretYaw(float yaw) { mfTurretYaw = yaw; }
    float GetBarrelPitch() const { return mfBarrelPitch; }
    float GetTurretYawSpeed() const { return mfTurretYawSpeed; }
    float GetTurretTargetYaw() const { return mfMainTargetYaw; }
    float GetTurretTargetPitch() const { return mfMainTargetPitch; }
    float GetSecondaryTurretYaw() const { return mfSecondaryYaw; } // relative to the hull
    void SetSecondaryTurretYaw(float yaw) { mfSecondaryYaw = yaw; }
    float GetSecondaryPitch() const { return mfSecondaryPitch; }
    float GetSecondaryTargetYaw() const { return mfSecondaryTargetYaw; }
    float GetSecondaryTargetPitch() const { return mfSecondaryTargetPitch; }
    float GetPopUpOffset() const { return mfPopUpOffset; }
    bool IsTurretTurning() const { return mbTurning; }
    CWeapon* GetSecondaryWeapon() const { return mpSecondaryWeapon; }
    CAnimPhysics* GetTurretBody() const { return mpTurretBody; }
    CAnimPhysics* GetBarrelBody() const { return mpBarrelBody; }
    CSound* GetTurretSound() const { return mpTurretSound; }
    int GetTurretBoneIndex() const { return miTurretIndex; }
    int GetBarrelBoneIndex() const { return miBarrelIndex; }
    int GetSecondaryBoneIndex() const { return miSecondaryIndex; }

    void PreCollideUpdate(float dt) override;
    void PostCollideUpdate(float dt) override;
    void AttachToProp(CGameOidProp* parent, const Qorv::Vector3& posOffset, const Qorv::Vector3& rotOffset, bool flag,
                      const Qorv::Vector3& extra) override;

    // The Moving state's tick: a "Turret" does not drive; every tank aims.
    void OnMoving(float dt);
    void OnMovingLeave();

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _getPositionForPhysicsBody(Qorv::Vector3& out) const override;
    void _deleteWeapons() override;
    EMotionScheme _getMotionSchemeForState(int state) const override;
    void _onLeaveState() override;
    void _manageState(float dt) override;
    void _calculateAimDirection(Qorv::Vector3& out) override;
    void _onAttackingAvatarSet() override;
    float _getSpeedMultiplierForTurningInPlace(float yawError) const override;
    bool _isMovingStateDynamic() const override;
    void _updateWheels(float dt, float forwardSpeed) override;
    // Subclasses may mount the secondary gun on the main turret.
    virtual bool _attachSecondaryWeaponToMainTurret() const { return false; }

    void _adjustTurrets(float dt);
    void _adjustTurretPopup(float dt);
    void _fireSecondaryWeapon();

    const CParamBlockAITank* mpTankBlock = nullptr;

private:
    void _findBones();
    void _makeBodies();
    void _writePose();
    void _blendSpin(float weight);
    void _destroySecondaryWeapon();

    CGameClockTimer mSecondaryReloadTimer;
    CGameClockTimer mSecondaryAimDelayTimer;
    CGameClockTimer mPopUpHoldTimer{kHoldMs};
    CGameClockTimer mMainAimHoldTimer{kHoldMs};
    CGameClockTimer mSecondaryAimHoldTimer{kHoldMs};
    CGameClockTimer mSpinUpTimer;
    CGameClockTimer mSpinIdleTimer{kSpinIdleMs};
    float mfMainTargetYaw = 0.0f;
    float mfMainTargetPitch = 0.0f;
    float mfTurretYaw = 0.0f;
    float mfBarrelPitch = 0.0f;
    float mfSecondaryTargetYaw = 0.0f;
    float mfSecondaryTargetPitch = 0.0f;
    float mfSecondaryYaw = 0.0f;
    float mfSecondaryPitch = 0.0f;
    float mfTurretBaseHeight = 0.0f;
    // The rest translations of the turret, barrel and secondary transforms.
    Qorv::Vector3 maRestTranslation[3] = {};
    float mfPopUpOffset = 0.0f;
    int miTurretIndex = -1;
    int miBarrelIndex = -1;
    int miSecondaryIndex = -1;
    CAnimPhysics* mpTurretBody = nullptr; // owned
    CAnimPhysics* mpBarrelBody = nullptr; // owned
    float mfTurretYawSpeed = 0.0f;
    CWeapon* mpSecondaryWeapon = nullptr; // owned
    CSound* mpTurretSound = nullptr;      // owned
    bool mbSecondaryWeaponEnabled = true;
    bool mbTurning = false;
};
