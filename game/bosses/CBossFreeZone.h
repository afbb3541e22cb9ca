#pragma once
// A placed trigger zone where a walking boss is free: a boss inside gives up
// its ram. It marks a boss that enters and clears the mark on any leave, so
// leaving one of two overlapping zones clears it too; every body still counts
// and sends the zone's events.
#include <cstdint>

#include "framework/physics/CTriggerZone.h"

class CBossFreeZone : public CTriggerZone
{
public:
    static constexpr uint32_t kBossFreeZoneLayer = 18;

    CBossFreeZone() = default;
    QORV_PLACEABLE_CLASS(CBossFreeZone)
    ~CBossFreeZone() override;

    uint32_t GetDefaultCollisionLayer() const override { return kBossFreeZoneLayer; }
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;
};
