#pragma once
// A folded satellite dish that opens while the player zaps it, once the level
// script has made it deployable. The opening speed grows with the length of
// the zap and falls back to nothing between zaps; progress never falls. A
// second, fixed body follows the dish bone.
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/SpecialPropSupport.h"

class CParamBlockSatelliteAntenna : public CParamBlockProp
{
public:
    CParamBlockSatelliteAntenna();
    QORV_PLACEABLE_CLASS(CParamBlockSatelliteAntenna)
    QORV_CLASS_PROPERTY_LIST(CParamBlockSatelliteAntenna)
    ~CParamBlockSatelliteAntenna() override;

    float mfMaxZapperChargeTime = 3.3f;  // T
    float mfNumberOfZapsToExtend = 4.0f; // N: a zap of T seconds opens 1/N
    const CPhysicsParams* mpDishPhysicsParams = nullptr;

protected:
    uint32_t _onLink() override;
};

class CGameOidSatelliteAntenna : public CGameOidProp
{
public:
    static constexpr int kDishTransform = 1;

    CGameOidSatelliteAntenna();
    QORV_RUNTIME_CLASS(CGameOidSatelliteAntenna)
    ~CGameOidSatelliteAntenna() override;

    // Zaps count only while deployable (the level script decides).
    void SetDeployable(bool deployable) { mbDeployable = deployable; }
    bool IsDeployable() const { return mbDeployable; }
    bool IsFullyOpen() const { return mbFullyOpen; }
    float GetProgress() const { return mfProgress; }
    float GetZapTime() const { return mfZapTime; }
    float GetOpeningAcceleration() const { return mfK; }
    const CFixedPartBody& GetDishBody() const { return mDish; }
    const CZapGlow& GetZapGlow() const { return mGlow; }

    bool IsControllable() const override { return false; }
    void PreCollideUpdate(float dt) override;
    void SetPropParameterBlock(const CParamBlockProp* block) override;

protected:
    uint32_t _onInit() override;
    void _onDisable() override;
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    void _physicsBodyStateSet(EPhysicsBodyState state) override;

private:
    void _doneDeploying();
    // The dish bone's pose; false without an anim object.
    bool _dishPose(Qorv::Vector3& pos, Qorv::Quat& rot) const;

    const CParamBlockSatelliteAntenna* mpDishBlock = nullptr;
    CZapGlow mGlow;
    CFixedPartBody mDish;
    float mfZapTime = 0.0f;
    float mfK = 0.0f;
    float mfProgress = 0.0f;
    bool mbZapped = false;
    bool mbFullyOpen = false;
    bool mbDeployable = false;
};
