#pragma once
// A barrier gate: its model swings an arm up or down, and a second, fixed
// body for the arm blocks the way while the arm is down. The body turns at
// once; only the model animates.
#include "engine/core/math/Quat.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/SpecialPropSupport.h"

class CParamBlockGateArm : public CParamBlockProp
{
public:
    CParamBlockGateArm();
    QORV_PLACEABLE_CLASS(CParamBlockGateArm)
    QORV_CLASS_PROPERTY_LIST(CParamBlockGateArm)
    ~CParamBlockGateArm() override;

    bool mbStartArmUp = false;
    float mfVerticalArmOffset = 0.85f;
    const CPhysicsParams* mpArmPhysicsParams = nullptr;

protected:
    uint32_t _onLink() override;
};

class CGameOidGateArm : public CGameOidProp
{
public:
    enum EArmPosition : int32_t
    {
        kArmNotSet = 0,
        kArmDown = 1,
        kArmUp = 2,
    };

    CGameOidGateArm();
    QORV_RUNTIME_CLASS(CGameOidGateArm)
    ~CGameOidGateArm() override;

    // Immediate shows the animation's end at once. Nothing when already there or once retired.
    void RaiseGateArm(bool immediate);
    void LowerGateArm(bool immediate);

    EArmPosition GetArmPosition() const { return meArmPosition; }
    const CFixedPartBody& GetArmBody() const { return mArm; }

    bool IsControllable() const override { return false; }
    void PreCollideUpdate(float dt) override;
    void SetPropParameterBlock(const CParamBlockProp* block) override;

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _physicsBodyStateSet(EPhysicsBodyState state) override;

private:
    float _gateYaw() const;

    Qorv::Quat mGateRotation;
    const CParamBlockGateArm* mpGateBlock = nullptr;
    EArmPosition meArmPosition = kArmNotSet;
    CFixedPartBody mArm;
};
