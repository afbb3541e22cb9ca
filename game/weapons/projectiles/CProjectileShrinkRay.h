#pragma once
// The shrink ray's bolt: a physics projectile that shrinks each light enough
// prop or human it touches, up to its number of victims, and dies on anything
// it may not shrink. Props it cannot shrink now (already shrunk, immune, dead)
// and every prop once no shrink is left let it fly on. Every contact also
// gives the archetype's contact damage. Gone at the start of a cutscene.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CGameOidProp;

class CProjectileShrinkRay : public CProjectile
{
public:
    CProjectileShrinkRay() = default;
    QORV_RUNTIME_CLASS(CProjectileShrinkRay)
    ~CProjectileShrinkRay() override;

    // Only props strictly lighter than maxMass; AI actors of class 1 only with
    // canShrinkEnemies; at most maxTargets victims.
    void SetParams(float maxMass, bool canShrinkEnemies, uint32_t maxTargets);
    bool DestroyOnCutscene() override { return true; }

    float GetMaxTargetMass() const { return mfMaxTargetMass; }
    bool CanShrinkEnemies() const { return mbCanShrinkEnemies; }
    uint32_t GetShrinksLeft() const { return muShrinksLeft; }

protected:
    void _onBodyEnter(SBodyEnterData* data) override;

private:
    // AI actors of class 0 always, of class 1 with canShrinkEnemies, of any other never; other props pass.
    bool _passesClassTest(CGameOidProp* prop) const;
    // Ends the flight; the death is reported at the next update.
    void _die(EDeath death);

    float mfMaxTargetMass = 0.0f;
    bool mbCanShrinkEnemies = false;
    uint32_t muShrinksLeft = 0;
};
