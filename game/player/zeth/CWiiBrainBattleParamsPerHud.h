#pragma once
// How the brain battle's targets move, as a level places it under the name
// "PerHudBrainBattleParams": where the target plane lies between the camera
// and the victim, and per brain-battle upgrade level (0 to 2) the targets'
// speed limit, pull toward their cluster, damping, the cluster circle's radius
// and the seconds between cluster changes.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CWiiBrainBattleParamsPerHud : public CNamedObject
{
public:
    static constexpr unsigned int kNumLevels = 3;

    CWiiBrainBattleParamsPerHud() = default;
    QORV_PLACEABLE_CLASS(CWiiBrainBattleParamsPerHud)
    QORV_CLASS_PROPERTY_LIST(CWiiBrainBattleParamsPerHud)
    ~CWiiBrainBattleParamsPerHud() override;

    float mfCamToTargPlaneDist = 0.0f;         // "Cam-To-Targ Plane Dist %": a fraction, camera 0, victim 1
    float mfPlaneMinDist = 0.0f;               // "Plane Min Dist", metres from the camera
    float mafVelocityMod[kNumLevels] = {};     // "Velocity Mod LvN": velocity multiplier per update
    float mafSpeedClip[kNumLevels] = {};       // "Speed Clip LvN": metres per second on the plane
    float mafAccelNormalizer[kNumLevels] = {}; // "Accel Normalizer LvN": size of the pull to the cluster
    float mafClusterRadius[kNumLevels] = {};   // "Cluster Radius LvN", metres
    float mafSwitchInterval[kNumLevels] = {};  // "Switch Interval LvN", seconds
};
