#pragma once
// The death ray's tuning. Two upgrade sets choose the entries: set 0 the
// energy capacity, recharge rate, recharge delay and recharge hum; set 1 the
// damage rates, the area-damage radius and the look and sound of the beam
// (laser and fire-beam textures and colours, ground fire, beam sound, rumble).
// After loading, the reticule spin is in radians per second and its scaling
// factor per thousandth of a unit of camera height. A block without all six
// textures fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/weapons/CParamBlockWeapon.h"

namespace Qorv {
class RenderObject;
} // namespace Qorv

class CSoundArchetype;
class CVibrationSequence;

class CParamBlockWeaponFireBeam : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 3;

    // The look and sound of the beam at one set-1 level.
    struct SLook : CBeamVisuals::SLook
    {
        void* mpFireVibSeq = nullptr; // a rumble sequence
    };

    CParamBlockWeaponFireBeam();
    QORV_PLACEABLE_CLASS(CParamBlockWeaponFireBeam)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponFireBeam)
    ~CParamBlockWeaponFireBeam() override;

    // A level past the tables reads the last entry.
    static unsigned int ClampLevel(unsigned int level) { return level < kLevels ? level : kLevels - 1; }
    const SLook& GetLook(unsigned int level) const { return maLooks[ClampLevel(level)]; }
    const CVibrationSequence* GetFireVibSequence(unsigned int level) const;
    CSoundArchetype* GetRechargeSound(unsigned int level) const;

    float mfUnitsPerSecondDischarge = 1.0f;
    float mfMinDegAboveCam = 2.0f;  // radians once loaded; nothing reads it
    float mfMaxDegAboveCam = 15.0f; // likewise
    Qorv::RenderObject* mpTargetingReticule = nullptr;
    float mfReticuleSpinVelocity = 0.0f;  // degrees per second as read, radians per second after loading
    float mfReticuleScalingFactor = 0.0f; // divided by 1000 at load
    // Set 0, by level.
    float mafMaxEnergy[kLevels] = {1.0f, 1.0f, 1.0f};
    float mafRechargePerSec[kLevels] = {200.0f, 200.0f, 200.0f};
    float mafRechargeDelay[kLevels] = {1.5f, 1.5f, 1.5f};
    void* mapRechargeSound[kLevels] = {}; // sound archetypes
    float mafRechargeMaxPitchBend[kLevels] = {};
    // Set 1, by level.
    float mafBuildingDPS[kLevels] = {400.0f, 400.0f, 400.0f};
    float mafPropDPS[kLevels] = {400.0f, 400.0f, 400.0f};
    float mafBuildingAEDPS[kLevels] = {400.0f, 400.0f, 400.0f};
    float mafPropAEDPS[kLevels] = {400.0f, 400.0f, 400.0f};
    float mafAERadius[kLevels] = {2.0f, 2.0f, 2.0f};
    SLook maLooks[kLevels];

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
};
