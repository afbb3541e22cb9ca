#pragma once
// The heat beam's tuning: the eyes' sideways separation, damage rates and the
// area-damage radius by upgrade level ("Base" and "Level 1"; the "Level 2"
// labels are read and ignored), and the look and sound of both beams per
// level. The player-mech flag is set on the block the mech's own tuning names
// when that links: only a weapon of a flagged block follows upgrades. A
// block without its four textures fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CBeamVisuals.h"
#include "game/weapons/CParamBlockWeapon.h"

class CParamBlockWeaponHeatBeamEyes : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 2;

    using SLook = CBeamVisuals::SLook;

    CParamBlockWeaponHeatBeamEyes();
    QORV_PLACEABLE_CLASS(CParamBlockWeaponHeatBeamEyes)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponHeatBeamEyes)
    ~CParamBlockWeaponHeatBeamEyes() override;

    // The tables have two levels; a higher level reads level 1.
    static unsigned int ClampLevel(unsigned int level) { return level < kLevels ? level : kLevels - 1; }
    const SLook& GetLook(unsigned int level) const { return maLooks[ClampLevel(level)]; }
    bool IsPlayerMech() const { return muPlayerMech != 0; }
    void SetPlayerMech(bool on) { muPlayerMech = on ? 1 : 0; }

    float mfEyeSeparation = 0.0f;
    float mafDPS[kLevels] = {500.0f, 500.0f};
    float mafBuildingDPS[kLevels] = {100.0f, 100.0f};
    float mafAEDPS[kLevels] = {500.0f, 500.0f};
    float mafAERadius[kLevels] = {4.0f, 4.0f};
    float mafLevel2Ignored[4] = {}; // where the four "Level 2" values land
    SLook maLooks[kLevels];
    uint8_t muPlayerMech = 0;

protected:
    uint32_t _onLink() override;
};
