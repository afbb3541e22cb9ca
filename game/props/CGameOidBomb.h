#pragma once
// A time bomb that a bomber carries on a bone and plants on the ground. Once
// planted it beeps at its interval and dies (the prop's explosion) when the
// countdown runs out; the carrier can also set it off at once.
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/SpecialPropSupport.h"

class CMesh;

class CParamBlockBomb : public CParamBlockProp
{
public:
    CParamBlockBomb();
    QORV_PLACEABLE_CLASS(CParamBlockBomb)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBomb)
    ~CParamBlockBomb() override;

    float mfCountdownTime = 50.0f;
    float mfTimerBeepInterval = 1.0f;
    Qorv::Vector3 mBombDropOffset; // in the carrier's heading frame
    void* mpTimerBeepSound = nullptr;
    void* mpArmBombSound = nullptr;
};

class CGameOidBomb : public CGameOidProp
{
public:
    enum : uint32_t
    {
        kBombPlanted = 0x1,
        kBombExploded = 0x2,
    };

    CGameOidBomb();
    QORV_RUNTIME_CLASS(CGameOidBomb)
    ~CGameOidBomb() override;

    // Keeps the carrier's mesh and bone; the bomb moves with the next UpdatePosition.
    bool AttachToBone(CMesh* mesh, int boneId);
    void UpdatePosition(float dt);
    // Plants the bomb at the drop offset turned by the carrier's yaw, on the ground below.
    void PlaceBomb(float yaw);
    void GoBoom();

    uint32_t GetBombFlags() const { return muBombFlags; }
    uint32_t GetCountdownMs() const { return muCountdownDuration; }
    uint32_t GetBeepIntervalMs() const { return muBeepInterval; }

    void PreCollideUpdate(float dt) override;
    void SetPropParameterBlock(const CParamBlockProp* block) override;
    bool OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3& point, float impactSpeed, bool& handled) override;
    bool OnCollidedScenery(const Qorv::Vector3& point, const Qorv::Vector3& normal, float impactSpeed) override;

private:
    void _playSound(void* reference);

    uint32_t muBombFlags = 0;
    const CParamBlockBomb* mpBombBlock = nullptr;
    uint32_t muCountdownStart = 0;
    uint32_t muCountdownDuration = 0;
    uint32_t muBeepStart = 0;
    uint32_t muBeepInterval = 0;
    SBoneCarry mCarry;
};
