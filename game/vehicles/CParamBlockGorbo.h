#pragma once
// The mech's tuning block ("GorboParams"). A least body: it reads only what
// the on-foot alien's way into the mech and its heat beam use; a label the
// stream does not hold keeps its default (zero). The two hatch offsets are
// taken from the mech's position in its own frame until the mech has a hatch
// bone. Linking marks the heat-beam block it names as the player mech's.
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockWeaponHeatBeamEyes;

class CParamBlockGorbo : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockGorbo)
    QORV_CLASS_PROPERTY_LIST(CParamBlockGorbo)

    float mfEntryZoneRadius = 0.0f;           // "Entry Zone Radius", m
    Qorv::Vector3 mEntryZoneOffset;           // "Entry Zone Offset", mech frame (x side, y up, z forward)
    Qorv::Vector3 mExitPointOffsetFromHatch;  // "Exit Point Offset from Hatch": the hatch entry point
    Qorv::Vector3 mEntryFlyToOffsetFromHatch; // "Entry Fly-To Point Offset from Hatch"
    void* mpHeatBeamParams = nullptr;         // "Heat Beam Params"

    // Null without one or for a block of another class.
    CParamBlockWeaponHeatBeamEyes* GetHeatBeamParams() const;

protected:
    uint32_t _onLink() override;
};
