#pragma once
// The alien's shrink ray. A least body: it holds the tuning that a shrinking
// prop reads; firing, targeting and its effects come with the weapons. The
// first local player's on-foot alien registers its ray here.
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

class CWeaponShrinkRay
{
public:
    explicit CWeaponShrinkRay(const CParamBlockWeaponShrinkRay* block = nullptr) : mpParamBlock(block) {}

    const CParamBlockWeaponShrinkRay* GetParamBlock() const { return mpParamBlock; }
    void SetParamBlock(const CParamBlockWeaponShrinkRay* block) { mpParamBlock = block; }

    // The ray of the first local player's on-foot alien, or null.
    static CWeaponShrinkRay* GetFirstLocalPlayerRay() { return spFirstLocal; }
    static void SetFirstLocalPlayerRay(CWeaponShrinkRay* ray) { spFirstLocal = ray; }

private:
    const CParamBlockWeaponShrinkRay* mpParamBlock;
    static CWeaponShrinkRay* spFirstLocal;
};
