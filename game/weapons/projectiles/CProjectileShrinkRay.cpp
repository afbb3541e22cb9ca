/*
 * Decides at each body contact whether the bolt shrinks what it touched, flies on or dies.
 * SetParams loads the limits that _onBodyEnter tests and the budget it spends; with the default
 * budget of zero nothing is shrunk.
 */
#include "game/weapons/projectiles/CProjectileShrinkRay.h"

#include "engine/collision/CGameRigidBody.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/props/CGameOidProp.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileShrinkRay)
QORV_DEFINE_GETAS(CProjectileShrinkRay, CProjectile)

CProjectileShrinkRay::~CProjectileShrinkRay() = default;

void CProjectileShrinkRay::SetParams(float maxMass, bool canShrinkEnemies, uint32_t maxTargets)
{
    mfMaxTargetMass = maxMass;
    mbCanShrinkEnemies = canShrinkEnemies;
    muShrinksLeft = maxTargets;
}

bool CProjectileShrinkRay::_passesClassTest(CGameOidProp* prop) const
{
    if (!prop->IsKind(CGameOid::kKindAI))
        return true;
    const int aiClass = prop->GetAIClass();
    return aiClass == 0 || (aiClass == 1 && mbCanShrinkEnemies);
}

void CProjectileShrinkRay::_die(EDeath death)
{
    _setProjectileFlags(kFlagProjectileDead);
    // The base's update reports a dead projectile that hit a prop as a valid hit.
    mbHitAProp = death == kDeathValidTarget;
}

void CProjectileShrinkRay::_onBodyEnter(SBodyEnterData* data)
{
    _playCollisionSound(data);
    CRigidBodyOwner* owner = data && data->mpBody ? data->mpBody->GetOwner() : nullptr;
    auto* prop = owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    if (!prop)
        _die(kDeathInvalidTarget);
    else if (prop->CanShrink() && muShrinksLeft > 0)
    {
        // The negated less-than refuses a mass equal to the limit, and also a NaN.
        if (!(prop->GetMass() < mfMaxTargetMass) || !_passesClassTest(prop))
            _die(kDeathInvalidTarget);
        else
        {
            prop->Shrink(GetFirerInflictorId());
            // With a budget of 2, the first victim leaves 1 and plays the hit effects in flight;
            // the second leaves 0 and ends the bolt.
            if (--muShrinksLeft == 0)
                _die(kDeathValidTarget);
            else if (mpProjectileFX)
            {
                const DeathEffects hit = mpProjectileFX->GetDeathEffects(kDeathValidTarget);
                DoEffects(hit.mpEffect, hit.mpSound, mPosition);
            }
        }
    }
    // Runs on every path, with null when the body's owner is not a prop.
    _giveDamage(prop);
}
