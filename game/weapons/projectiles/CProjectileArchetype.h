#pragma once
// Projectile archetypes: placed templates, one per projectile kind, that hold
// the settings every projectile of the kind shares and make a new projectile
// when a weapon fires. The simple-projectile archetype is a base only and
// makes nothing; each kind checks its own data when the level loads or links,
// and a kind that fails is rejected by the loader.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/effect/CEffectZap.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"
#include "game/actors/DamageTypes.h"

class CEffectArchetype;
class CParamBlockSimpleProjectileFX;
class CParamBlockStunAndDamage;
class CSoundArchetype;
class CVisualArchetype;

class CSimpleProjectileArchetype : public CObjectArchetype
{
public:
    CSimpleProjectileArchetype() = default;
    QORV_PLACEABLE_CLASS(CSimpleProjectileArchetype)
    QORV_CLASS_PROPERTY_LIST(CSimpleProjectileArchetype)
    ~CSimpleProjectileArchetype() override;

    // Weapons aim for it and projectiles fall under it.
    virtual bool IsProjectileUsingGravity() const { return false; }

    float mfLifetime = 0.0f; // seconds; 0 or less: no limit
    float mfDamage = 0.0f;
    EDamageAction meDamageAction = static_cast<EDamageAction>(0);
    EDamageType meDamageType = static_cast<EDamageType>(0);
    bool mbDontDamageFirer = false;
    bool mbDestroyWhenCutsceneStart = false;
};

// Makes physics projectiles; its stun-and-damage block opens where they die.
class CProjectileArchetype : public CSimpleProjectileArchetype
{
public:
    CProjectileArchetype() = default;
    QORV_PLACEABLE_CLASS(CProjectileArchetype)
    QORV_CLASS_PROPERTY_LIST(CProjectileArchetype)
    ~CProjectileArchetype() override;

    // "Hit Stun and Damage"; null when absent or of another class.
    const CParamBlockStunAndDamage* GetHitStunAndDamage() const;

    void* mpHitStunAndDamage = nullptr;

protected:
    CGameObject* _makeObject() override;
    // The kinds whose projectiles cannot do without the block; -1 (logged) without it.
    uint32_t _requireHitStunAndDamage() const;
};

class CProjectileMissileArchetype : public CProjectileArchetype
{
public:
    CProjectileMissileArchetype() = default;
    QORV_PLACEABLE_CLASS(CProjectileMissileArchetype)
    QORV_CLASS_PROPERTY_LIST(CProjectileMissileArchetype)
    ~CProjectileMissileArchetype() override;

    float mfMaxSpeed = 0.0f;
    float mfMaxAcceleration = 0.0f;
    float mfTurnRate = 0.0f;
    float mfSwerve = 0.0f;

protected:
    CGameObject* _makeObject() override;
};

class CProjectileGrenadeArchetype : public CProjectileArchetype
{
public:
    CProjectileGrenadeArchetype() = default;
    QORV_PLACEABLE_CLASS(CProjectileGrenadeArchetype)
    ~CProjectileGrenadeArchetype() override;

    bool IsProjectileUsingGravity() const override { return true; }

protected:
    CGameObject* _makeObject() override;
    uint32_t _onLink() override;
};

class CProjectileIonBoltArchetype : public CProjectileArchetype
{
public:
    CProjectileIonBoltArchetype() = default;
    QORV_PLACEABLE_CLASS(CProjectileIonBoltArchetype)
    QORV_CLASS_PROPERTY_LIST(CProjectileIonBoltArchetype)
    ~CProjectileIonBoltArchetype() override;

    const CSoundArchetype* GetPulseSound() const;

    float mfPulsingStartDelay = 10.0f;  // seconds
    float mfPulsingDuration = 5.0f;     // seconds
    float mfPulseFrequencyStart = 0.5f; // Hz
    float mfPulseFrequencyEnd = 4.0f;   // Hz
    void* mpPulseSound = nullptr;

protected:
    CGameObject* _makeObject() override;
    // A bolt lives until its pulsing ends, never by the base lifetime.
    uint32_t _onLink() override;
};

class CProjectileShrinkRayArchetype : public CProjectileArchetype
{
public:
    CProjectileShrinkRayArchetype() = default;
    QORV_PLACEABLE_CLASS(CProjectileShrinkRayArchetype)
    ~CProjectileShrinkRayArchetype() override;

protected:
    CGameObject* _makeObject() override;
};

class CProjectileZombieGunArchetype : public CProjectileArchetype
{
public:
    CProjectileZombieGunArchetype() = default;
    QORV_PLACEABLE_CLASS(CProjectileZombieGunArchetype)
    ~CProjectileZombieGunArchetype() override;

protected:
    CGameObject* _makeObject() override;
};

class CProjectileDeepProbeArchetype : public CProjectileArchetype
{
public:
    CProjectileDeepProbeArchetype() = default;
    QORV_PLACEABLE_CLASS(CProjectileDeepProbeArchetype)
    QORV_CLASS_PROPERTY_LIST(CProjectileDeepProbeArchetype)
    ~CProjectileDeepProbeArchetype() override;

    float mfMinCurvePitch = 0.0f; // degrees in the data, radians once loaded
    float mfMaxCurvePitch = 0.0f;
    float mfMinCurveDist = 0.0f;
    float mfMaxCurveDist = 0.0f;
    float mfReturnSpeed = 0.0f;
    Qorv::Vector3 mReturnOffset{0.0f, 0.0f, 0.0f};

protected:
    CGameObject* _makeObject() override;
    // Converts the pitches and rejects ranges the probe cannot pick from.
    uint32_t _onPostStuff() override;
};

class CProjectileBallLightningArch : public CProjectileArchetype
{
public:
    CProjectileBallLightningArch() = default;
    QORV_PLACEABLE_CLASS(CProjectileBallLightningArch)
    QORV_CLASS_PROPERTY_LIST(CProjectileBallLightningArch)
    ~CProjectileBallLightningArch() override;

    // What each zap shows at its target: the ball makes a visual of it per zap.
    const CVisualArchetype* GetTargetEffect() const;

    float mfTargetSearchRadius = 0.0f;
    float mfChangeTargetTime = 0.0f;
    float mfMaxTurnRate = 0.0f; // degrees per second in the data, radians once loaded
    float mfZapRadius = 0.0f;
    float mfSlowDistFromFirstTarget = 0.0f;
    float mfFastTravelDistIfNoTarget = 0.0f;
    float mfDeathDelayWhenZappingNoAI = 0.0f;
    SEffectZapParams mZapParams;
    void* mpTargetEffect = nullptr;
    float mfMinHeight = 0.0f;
    float mfMaxHeight = 0.0f;
    float mfAvgFluctuationVelocity = 0.0f;
    float mfMinZapHeightRatio = 0.0f;
    float mfMaxZapHeightRatio = 0.0f;
    float mfAvgZapFluctuationVelocity = 0.0f;

protected:
    CGameObject* _makeObject() override;
    uint32_t _onPostStuff() override;
};

class CProjectileSplitterArch : public CProjectileArchetype
{
public:
    CProjectileSplitterArch() = default;
    QORV_PLACEABLE_CLASS(CProjectileSplitterArch)
    ~CProjectileSplitterArch() override;

protected:
    CGameObject* _makeObject() override;
};

class CProjectileCannonAmmoArchetype : public CProjectileArchetype
{
public:
    CProjectileCannonAmmoArchetype() = default;
    QORV_PLACEABLE_CLASS(CProjectileCannonAmmoArchetype)
    QORV_CLASS_PROPERTY_LIST(CProjectileCannonAmmoArchetype)
    ~CProjectileCannonAmmoArchetype() override;

    bool IsProjectileUsingGravity() const override { return true; }

    float mfProximityExplosionRange = 0.0f;
    bool mbUseMissileWarning = false;

protected:
    CGameObject* _makeObject() override;
};

class CMindBulletArchetype : public CSimpleProjectileArchetype
{
public:
    CMindBulletArchetype() = default;
    QORV_PLACEABLE_CLASS(CMindBulletArchetype)
    QORV_CLASS_PROPERTY_LIST(CMindBulletArchetype)
    ~CMindBulletArchetype() override;

    // Null when absent or of another class.
    CParamBlockSimpleProjectileFX* GetNormalBulletFX() const;
    CParamBlockSimpleProjectileFX* GetFinalBulletFX() const;
    const CSoundArchetype* GetFireSound() const;

    float mfMaximumRange = 36.0f;
    float mfSpeed = 25.0f;
    float mfHoldingLaunchFreq = 1.0f;  // Hz
    float mfMaximumLaunchFreq = 10.0f; // Hz
    float mfRotationFreq = 0.5f;       // Hz
    float mfRotationOffset = 20.0f;    // degrees
    void* mpNormalBulletFX = nullptr;
    void* mpFinalBulletFX = nullptr;
    void* mpFireSound = nullptr;

protected:
    CGameObject* _makeObject() override;
    // Both looks are needed: the last bullet of a volley wears the final one.
    uint32_t _onLink() override;
};
