#pragma once
// The charging antenna on the mech's back. The mech makes it, hangs it on a
// bone and deploys or retracts it; deployed, zaps make it glow and pour
// charge into the mech's battery, the more the longer a zap lasts. It never
// loses health, and nothing may carry, push or crush it.
#include "engine/core/math/Matrix4.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/SpecialPropSupport.h"

class CMesh;

class CParamBlockGQAntenna : public CParamBlockProp
{
public:
    CParamBlockGQAntenna();
    QORV_PLACEABLE_CLASS(CParamBlockGQAntenna)
    QORV_CLASS_PROPERTY_LIST(CParamBlockGQAntenna)
    ~CParamBlockGQAntenna() override;

    float mfChargeAccelTime = 5.0f;
    float mfFinalChargeMultiplier = 0.2f;
    void* mpExtendSound = nullptr;
    void* mpRetractSound = nullptr;

protected:
    // Forces the capability flags whatever the stream says.
    uint32_t _onPostStuff() override;
};

class CGameOidGQAntenna : public CGameOidProp
{
public:
    CGameOidGQAntenna();
    QORV_RUNTIME_CLASS(CGameOidGQAntenna)
    ~CGameOidGQAntenna() override;

    // Hangs the antenna on the mesh's bone and moves it there; false when the mesh lacks the bone.
    bool AttachToBone(CMesh* mesh, int boneId);
    void UpdatePosition(float dt);
    void DoDeploy();
    void DoRetract();
    bool IsDeployed() const { return mbDeployed; }
    float GetChargeTime() const { return mfChargeTime; }
    const CZapGlow& GetZapGlow() const { return mGlow; }

    bool IsControllable() const override { return false; }
    void GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const override;
    void Die(EInflictorType) override {}
    void PreCollideUpdate(float dt) override;
    void SetPropParameterBlock(const CParamBlockProp* block) override;

protected:
    uint32_t _onInit() override;
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    void _onEnterState() override;

private:
    void _placement(Qorv::Vector3& pos, Qorv::Quat& rot) const;
    void _playSound(void* reference);

    const CParamBlockGQAntenna* mpAntennaBlock = nullptr;
    SBoneCarry mCarry;
    float mfChargeTime = 0.0f;
    float mfInverseAccelTime = 1.0f;
    float mfZapDamage = 0.0f;
    CZapGlow mGlow;
    bool mbZapped = false;
    bool mbDeployed = false;
};
