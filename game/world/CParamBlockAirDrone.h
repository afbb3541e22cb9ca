#pragma once
// Tuning of a flying drone: hovering and swaying behind what it follows,
// sweeping and guarding an area, abducting with a beam, firing a death ray,
// health regeneration and respawning. Nothing else in the game reads it; it
// exists so that levels carrying it load. Omitted keys keep the defaults.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockAirDrone : public CNamedObject
{
public:
    static constexpr unsigned int kEventScriptFunctionSize = 32;

    CParamBlockAirDrone() { SetDefaults(); }

    QORV_PLACEABLE_CLASS(CParamBlockAirDrone)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAirDrone)

    void SetDefaults();

    int32_t miInitialFlags;
    float mfCollideRadius;
    float mfRespawnDelay;
    float mfDyingTime;
    float mfHeightOffset;
    float mfLagDistance;
    float mfHeightSway;
    float mfHeightSwayTime;
    float mfRollSway;
    float mfRollSwayTime;
    float mfHealthRegenDelay;
    float mfHealthRegenRate;
    float mfChooseSwayPointTime;
    float mfCatchUpTime;
    float mfIdleSwayInterval;
    float mfIdleSwayOffset;
    float mfIdleSwayRadius;
    float mfFollowSwayInterval;
    float mfFollowSwayOffset;
    float mfSweepRadius;
    float mfSweepTargetingDelay;
    float mfAbductoBeamDuration;
    float mfSweepWaitTime;
    float mfTravelSpeed;
    int32_t miAbducteeLimit;
    float mfGuardRadius;
    float mfGuardTargetingDelay;
    float mfDestroyDamage;
    float mfDeathRayRadius;
    float mfDeathRayFireLength;
    float mfDeathRayDamage;
    float mfDeathRayFireDelay;
    char macEventScriptFunction[kEventScriptFunctionSize];

protected:
    uint32_t _onLink() override;
};
