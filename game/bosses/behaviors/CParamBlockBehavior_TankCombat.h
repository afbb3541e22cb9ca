#pragma once
// Blocks of the tank fights: closing in on the focus object, a stand against
// one named target, a random turret sweep that fires all the time, and a drive
// to a waypoint that shoots enemies on the way and hands over on arrival.
// The data tools always write the number and name properties: a record
// without one reads 0 (or no name) and warns. Unread numbers hold kUnread
// until the post step.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

namespace CParamBlockBehaviorTank {
constexpr float kUnread = -1.0e30f;
}

class CNavigationMesh;
class CWaypoint;

class CParamBlockBehavior_TankAttack : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_TankAttack)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_TankAttack)
    ~CParamBlockBehavior_TankAttack() override;
    B_Base* MakeBehavior() const override; // a B_TankAttack

    float mfApproachDistance = CParamBlockBehaviorTank::kUnread; // horizontal

protected:
    uint32_t _onPostStuff() override;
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

protected:
    uint32_t _onPostStuff() override;
};

class CParamBlockBehavior_FireRandom : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_FireRandom)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_FireRandom)
    ~CParamBlockBehavior_FireRandom() override;
    B_Base* MakeBehavior() const override; // a B_TankFireRandom

    // Degrees as read; radians in (-pi, pi] after the post step.
    float mfMinYaw = CParamBlockBehaviorTank::kUnread;
    float mfMaxYaw = CParamBlockBehaviorTank::kUnread;
    float mfMinPitch = CParamBlockBehaviorTank::kUnread;
    float mfMaxPitch = CParamBlockBehaviorTank::kUnread;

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
