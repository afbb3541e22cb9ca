#pragma once
// The tuning of a stun-and-damage zone: its radii and growth, the damage it
// deals when it opens, per second and when it ends (to humans and props, to
// player avatars, to buildings), how it hurls props, and what it shows and
// plays when it opens. The growth rate is derived once loaded.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/actors/DamageTypes.h"

class CCameraShake;
class CEffectArchetype;
class CSoundArchetype;

class CParamBlockStunAndDamage : public CNamedObject
{
public:
    CParamBlockStunAndDamage() = default;
    QORV_PLACEABLE_CLASS(CParamBlockStunAndDamage)
    QORV_CLASS_PROPERTY_LIST(CParamBlockStunAndDamage)
    ~CParamBlockStunAndDamage() override;

    // Radius units per second; 0 until loaded and for a zone that does not grow.
    float GetGrowthRate() const { return mfGrowthRate; }
    // The post-load derivation, open for blocks built in code.
    void DeriveGrowth();

    float mfInitialRadius = 0.0f;
    float mfMaxRadius = 4.0f;
    float mfExpansionTime = 1.0f;
    float mfDamagePerSecond = 10.0f;
    float mfPlayerDamagePerSecond = 10.0f;
    float mfBuildingDamagePerSecond = 0.0f;
    float mfInitialDamage = 0.0f;
    float mfPlayerInitialDamage = 0.0f;
    float mfBuildingInitialDamage = 0.0f;
    float mfFinalDamage = 0.0f;
    float mfPlayerFinalDamage = 0.0f;
    float mfBuildingFinalDamage = 0.0f;
    float mfLifetime = 1.0f;
    int32_t meDamageAction = kDamageActionPlain;
    int32_t meDamageType = kDamageStandard;
    float mfFear = 5.0f;
    float mfThrowSpeed = 0.0f;
    float mfThrowUpAmount = 0.0f;
    CEffectArchetype* mpExplosionEffect = nullptr;
    CSoundArchetype* mpExplosionSound = nullptr;
    CCameraShake* mpCameraShake = nullptr;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;

private:
    float mfGrowthRate = 0.0f;
};
