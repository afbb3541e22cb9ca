#pragma once
// Blocks of the tank fights: closing in on the focus object, a stand against
// one named target, a random turret sweep that fires all the time, and a drive
// to a waypoint that shoots enemies on the way and hands over on arrival.
// The data tools always write these properties; the constructors leave 0.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CNavigationMesh;
class CWaypoint;

class CParamBlockBehavior_TankAttack : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_TankAttack)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_TankAttack)
    ~CParamBlockBehavior_TankAttack() override;
    B_Base* MakeBehavior() const override; // a B_TankAttack

    float mfApproachDistance = 0.0f; // horizontal
};

class CParamBlockBehavior_TankAttackS : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_TankAttackS)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_TankAttackS)
    ~CParamBlockBehavior_TankAttackS() override;
    B_Base* MakeBehavior() const override; // a B_TankAttackStationary

    static constexpr unsigned int kTargetNameSize = 32;
    char macTargetName[kTargetNameSize] = {};
};

class CParamBlockBehavior_FireRandom : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_FireRandom)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_FireRandom)
    ~CParamBlockBehavior_FireRandom() override;
    B_Base* MakeBehavior() const override; // a B_TankFireRandom

    // Degrees as read; radians in (-pi, pi] after the post step.
    float mfMinYaw = 0.0f;
    float mfMaxYaw = 0.0f;
    float mfMinPitch = 0.0f;
    float mfMaxPitch = 0.0f;

protected:
    uint32_t _onPostStuff() override;
};

class CParamBlockBehavior_TankTravel : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_TankTravel)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_TankTravel)
    ~CParamBlockBehavior_TankTravel() override;
    B_Base* MakeBehavior() const override; // a B_TankTravel

    CNavigationMesh* mpNavigationMesh = nullptr;
    CWaypoint* mpNavigationTarget = nullptr;
    bool mbMoveFast = false;
    CParamBlockBehavior* mpNextBehavior = nullptr;

protected:
    // A reference of the wrong class counts as unset (logged).
    uint32_t _onLink() override;
};
