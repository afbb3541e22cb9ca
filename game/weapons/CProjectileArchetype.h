#pragma once
// Projectile archetypes. The simple-projectile archetype holds what every
// projectile kind shares and makes nothing itself; the kinds derive from it.
// The mind-bullet archetype is still a least body: it exists so that levels
// placing it load and blocks can refer to it; it makes nothing yet.
#include <cstdint>

#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"
#include "game/props/DamageTypes.h"

class CSimpleProjectileArchetype : public CObjectArchetype
{
public:
    CSimpleProjectileArchetype() = default;
    QORV_PLACEABLE_CLASS(CSimpleProjectileArchetype)
    QORV_CLASS_PROPERTY_LIST(CSimpleProjectileArchetype)
    ~CSimpleProjectileArchetype() override;

    virtual bool IsProjectileUsingGravity() const { return false; }

    float mfLifetime = 0.0f; // seconds; 0 or less: no limit
    float mfDamage = 0.0f;
    EDamageAction meDamageAction = static_cast<EDamageAction>(0);
    EDamageType meDamageType = static_cast<EDamageType>(0);
    bool mbDontDamageFirer = false;
    bool mbDestroyWhenCutsceneStart = false;
};

class CMindBulletArchetype : public CObjectArchetype
{
public:
    CMindBulletArchetype() = default;
    QORV_PLACEABLE_CLASS(CMindBulletArchetype)
    ~CMindBulletArchetype() override;
};
