#pragma once
// The alien's shrink ray. A least body over the base weapon: it fires as the
// base does from its plain weapon tuning block, and holds the shrink tuning
// that a shrinking prop reads. The first local player's on-foot alien
// registers its ray here.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CWeapon.h"

class CVisualArchetype;

class CParamBlockWeaponShrinkRay
{
public:
    float mfAccelTimePerShrinkStage = 0.25f;
    float mfDecelTimePerShrinkStage = 0.25f;
    float mfPauseTimePerShrinkStage = 0.5f;
    float mfShrunkenLifespan = 5.0f;
    CVisualArchetype* mpShrinkEffect = nullptr;
};

class CWeaponShrinkRay : public CWeapon
{
public:
    explicit CWeaponShrinkRay(const CParamBlockWeaponShrinkRay* block = nullptr) : mpParamBlock(block) {}
    QORV_RUNTIME_CLASS(CWeaponShrinkRay)

    const CParamBlockWeaponShrinkRay* GetParamBlock() const { return mpParamBlock; }
    void SetParamBlock(const CParamBlockWeaponShrinkRay* block) { mpParamBlock = block; }

    // The ray of the first local player's on-foot alien, or null.
    static CWeaponShrinkRay* GetFirstLocalPlayerRay() { return spFirstLocal; }
    static void SetFirstLocalPlayerRay(CWeaponShrinkRay* ray) { spFirstLocal = ray; }

private:
    const CParamBlockWeaponShrinkRay* mpParamBlock;
    static CWeaponShrinkRay* spFirstLocal;
};
