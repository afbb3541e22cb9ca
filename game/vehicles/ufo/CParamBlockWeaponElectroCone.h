#pragma once
// The electro cone's tuning: the cone's radius between two altitude caps and
// the ceiling for strikes, the zap's time, looks and timing by upgrade level,
// the damage by class of target with an optional stun zone, the energy store
// and its recharge, and the loops and effects that tell the player whether
// the saucer flies low enough. Values of three upgrade levels are read
// through accessors that take levels above 2 as level 2. After loading, each
// zap record is fixed up (float colour, segments and strands limited). A
// block whose "Max Search Radius" is not above 0, or whose radii or caps are
// not numbers, fails its link: the zone and the cone need a size.
#include <cstdint>

#include "framework/effect/CEffectZap.h"
#include "framework/object/PlaceableClass.h"
#include "game/actors/DamageTypes.h"
#include "game/weapons/CParamBlockWeapon.h"

class CEffectArchetype;
class CParamBlockStunAndDamage;
class CSoundArchetype;

class CParamBlockWeaponElectroCone : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 3;

    CParamBlockWeaponElectroCone();
    QORV_PLACEABLE_CLASS(CParamBlockWeaponElectroCone)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponElectroCone)
    ~CParamBlockWeaponElectroCone() override;

    // The cone's radius at an altitude: the maximum at or above the high cap,
    // else the minimum at or below the low cap, else a line between the two.
    float GetConeRadius(float altitude) const;

    float GetEnergy(unsigned int level) const { return mafEnergy[_level(level)]; }
    float GetRechargeRate(unsigned int level) const { return mafRechargeRate[_level(level)]; }
    float GetRechargePitchBend(unsigned int level) const { return mafRechargePitchBend[_level(level)]; }
    float GetZapInterval(unsigned int level) const { return mafZapInterval[_level(level)]; }
    float GetMaxIntervalOffset(unsigned int level) const { return mafMaxIntervalOffset[_level(level)]; }
    float GetCarDamage(unsigned int level) const { return mafCarDamage[_level(level)]; }
    float GetHumanDamage(unsigned int level) const { return mafHumanDamage[_level(level)]; }
    float GetPropDamage(unsigned int level) const { return mafPropDamage[_level(level)]; }
    const SEffectZapParams& GetZapParams(unsigned int level) const { return maZapParams[_level(level)]; }
    CSoundArchetype* GetRechargeSound(unsigned int level) const;
    const CParamBlockStunAndDamage* GetStunAndDamage(unsigned int level) const;

    CSoundArchetype* GetFiringLoopSound() const;
    CSoundArchetype* GetActiveLoopSound() const;
    CSoundArchetype* GetOutOfRangeLoopSound() const;
    CSoundArchetype* GetZapSound() const;
    CEffectArchetype* GetActiveEffect() const;
    CEffectArchetype* GetInRangeEffect() const;
    CEffectArchetype* GetOutOfRangeEffect() const;
    CEffectArchetype* GetZapBeginEffect() const;
    CEffectArchetype* GetZapEndEffect() const;

    float mfMinSearchRadius = 7.0f;
    float mfMaxSearchRadius = 12.0f; // also the zap zone's radius
    float mfLowAltitudeCap = 10.0f;
    float mfHighAltitudeCap = 30.0f;
    float mfMaxFiringAltitude = 30.0f;
    float mfFiringRampTime = 1.5f; // seconds
    float mfActiveRampTime = 1.5f;
    float mfInRangeFadeTime = 1.0f;
    float mfFiringMinVolume = 0.5f;
    float mfFiringMaxVolume = 2.0f;
    float mfActiveMinVolume = 0.5f;
    float mfActiveMaxVolume = 2.0f;
    float mfFiringMinPitch = 0.5f;
    float mfFiringMaxPitch = 1.0f;
    float mfActiveMinPitch = 0.5f;
    float mfActiveMaxPitch = 1.0f;
    float mfZapTime = 0.2f;            // seconds a zap stays on its target
    void* mpFiringLoopSound = nullptr; // sound archetypes
    void* mpActiveLoopSound = nullptr;
    void* mpOutOfRangeLoopSound = nullptr;
    void* mpZapSound = nullptr;
    void* mpActiveEffect = nullptr; // effect archetypes, each with its height above the saucer
    float mfActiveEffectYOffset = 1.0f;
    void* mpInRangeEffect = nullptr;
    float mfInRangeEffectYOffset = 1.5f;
    void* mpOutOfRangeEffect = nullptr;
    float mfOutOfRangeEffectYOffset = 1.5f;
    void* mpZapBeginEffect = nullptr;
    void* mpZapEndEffect = nullptr;
    void* mpZapVibration = nullptr; // a CVibration
    EDamageAction meDamageAction = static_cast<EDamageAction>(-1);
    float mfDischargePerSecond = 5.0f;
    float mafEnergy[kLevels] = {5.0f, 5.0f, 5.0f};            // by set-1 level
    float mafRechargeRate[kLevels] = {10.0f, 10.0f, 10.0f};   // by set-2 level, per second
    void* mapRechargeSound[kLevels] = {};                     // by set-2 level
    float mafRechargePitchBend[kLevels] = {};                 // by set-1 level
    float mafZapInterval[kLevels] = {0.5f, 0.5f, 0.5f};       // by set-0 level, seconds
    float mafMaxIntervalOffset[kLevels] = {0.1f, 0.1f, 0.1f}; // by set-0 level, seconds
    float mafCarDamage[kLevels] = {600.0f, 600.0f, 600.0f};   // by set-0 level
    float mafHumanDamage[kLevels] = {600.0f, 600.0f, 600.0f};
    float mafPropDamage[kLevels] = {600.0f, 600.0f, 600.0f};
    SEffectZapParams maZapParams[kLevels]; // by set-0 level
    void* mapStunAndDamage[kLevels] = {};  // CParamBlockStunAndDamage by set-0 level; none: no stun zone

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;

private:
    static unsigned int _level(unsigned int level) { return level < kLevels ? level : kLevels - 1; }
};
