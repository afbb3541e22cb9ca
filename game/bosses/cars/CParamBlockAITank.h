#pragma once
// The tuning block of a tank: an armed car's block whose "Weapon Params" must
// be a generic gun's; "Turret" marks a fixed turret. Angles are entered in
// degrees and held in radians: the angles and limits brought into -pi..pi,
// the turn speeds not (a rate above half a turn a second stays that rate),
// the aim spreads as they are. "Barrel Acceleration" is used as entered.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/cars/CParamBlockAICarArmed.h"

class CParamBlockAITank : public CParamBlockAICarArmed
{
public:
    CParamBlockAITank() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAITank)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAITank)
    ~CParamBlockAITank() override;

    // The secondary gun's weapon block, when "Secondary Weapon Params" names one.
    CParamBlockWeapon* GetSecondaryWeaponParams() const;

    void* mpTurretMoveSound = nullptr;   // "Turret Move Sound Arch": loops while the turret turns
    void* mpMachineGunSpinUpSound = nullptr; // "Machine Gun Spin Up Sound Arch"
    float mfTurretSoundMinPitch = 0.0f;
    float mfBarrelYawSpeed = 0.0f;   // rad/s
    float mfBarrelPitchSpeed = 0.0f; // rad/s
    float mfBarrelAcceleration = 0.0f;
    float mfSecondaryWeaponYawSpeed = 0.0f;   // rad/s
    float mfSecondaryWeaponPitchSpeed = 0.0f; // rad/s
    // Turret yaw limits about the hull; equal limits mean none.
    float mfTurretMinYaw = 0.0f;
    float mfTurretMaxYaw = 0.0f;
    float mfSecondaryTurretMinYaw = 0.0f;
    float mfSecondaryTurretMaxYaw = 0.0f;
    float mfSecondaryAimInaccuracyHorizontal = 0.0f;
    float mfSecondaryAimInaccuracyVertical = 0.0f;
    float mfMainWeaponMinDist = 0.0f;
    float mfMainWeaponMaxDist = 0.0f;
    float mfSecondaryWeaponMinDist = 0.0f;
    float mfSecondaryWeaponMaxDist = 0.0f;
    float mfMainWeaponMinPitch = 0.0f;
    float mfMainWeaponMaxPitch = 0.0f;
    float mfSecondaryWeaponMinPitch = 0.0f;
    float mfSecondaryWeaponMaxPitch = 0.0f;
    float mfSecondaryWeaponMinAimingDelay = 0.0f; // seconds
    float mfSecondaryWeaponMaxAimingDelay = 0.0f;
    float mfSecondaryReloadTime = 0.0f;
    float mfWeaponFireAngleAllowance = 0.0f;
    float mfSecondaryWeaponSpinUpTime = 0.0f;
    void* mpSecondaryWeaponParams = nullptr;
    bool mbCanTurnInPlace = true;
    bool mbTurret = false;
    float mfTurretPopUpDistance = 0.0f; // 0: the turret does not pop up
    float mfTurretPopUpSpeed = 0.0f;
    float mfTankTreadMetersPerSecond = 0.0f; // 0: the treads do not scroll
    void* mpTurretPhysicsParams = nullptr;
    void* mpBarrelPhysicsParams = nullptr;

protected:
    uint32_t _onPostStuff() override;
};
