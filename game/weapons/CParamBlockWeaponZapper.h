#pragma once
// The zapper's tuning: energy, the chaining limits, the two zap looks (the
// main zap from the muzzle and the branches between targets) and three
// upgrade levels. Set 0 of the zapper upgradeable picks the target count and
// the zap radius, set 1 the damage per unit of energy, the four sounds and the
// recharge pitch bend. Once loaded the radii hold their squares and the
// half-angle is in radians beside its cosine; the zap records are fixed up at
// link (at most 12 points and 4 strands; a negative count reads as none).
#include <cstdint>

#include "framework/effect/CEffectZap.h"
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CSoundArchetype;

class CParamBlockWeaponZapper : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 3;

    CParamBlockWeaponZapper() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponZapper)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponZapper)
    ~CParamBlockWeaponZapper() override;

    // Per-level readers; a level past the last reads the last.
    int32_t GetTargetCount(unsigned int level) const { return maiTargets[_level(level)]; }
    float GetZapRadiusSquared(unsigned int level) const { return mafZapRadius[_level(level)]; }
    float GetDamagePerUnitEnergy(unsigned int level) const { return mafDamagePerUnitEnergy[_level(level)]; }
    float GetRechargePitchBend(unsigned int level) const { return mafRechargePitchBend[_level(level)]; }
    // Linked sound archetypes of the level, or null.
    CSoundArchetype* GetStartSound(unsigned int level) const;
    CSoundArchetype* GetLoopSound(unsigned int level) const;
    CSoundArchetype* GetEndSound(unsigned int level) const;
    CSoundArchetype* GetRechargeSound(unsigned int level) const;

    float mfMaxEnergy = 1.0f;
    float mfDischargePerSecond = 0.0f;
    float mfRechargePerSecond = 0.0f;
    float mfRechargeDelay = 0.0f;         // seconds
    float mfSegmentHalfConeAngle = 45.0f; // degrees as read, radians once loaded
    float mfSegmentHalfConeCosine = 0.70710677f;
    float mfNoTargetZapLength = 0.0f;
    float mfMaxSegmentLength = 5.0f;
    SEffectZapParams mZapParams;
    SEffectZapParams mBranchParams;      // texture and colour come from the main zap
    void* mpEnterObjectEffect = nullptr; // a visual archetype
    void* mpNoTargetEffect = nullptr;    // a visual archetype
    void* mpFiringVibSeq = nullptr;      // a CVibrationSequence
    void* mpConnectVib = nullptr;        // a CVibration
    int32_t maiTargets[kLevels] = {3, 3, 3};
    float mafZapRadius[kLevels] = {900.0f, 900.0f, 900.0f};
    float mafDamagePerUnitEnergy[kLevels] = {};
    void* mapStartSound[kLevels] = {};
    void* mapLoopSound[kLevels] = {};
    void* mapEndSound[kLevels] = {};
    void* mapRechargeSound[kLevels] = {};
    float mafRechargePitchBend[kLevels] = {};

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;

private:
    static unsigned int _level(unsigned int level) { return level < kLevels ? level : kLevels - 1; }
};
