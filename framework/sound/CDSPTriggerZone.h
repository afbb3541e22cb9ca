#pragma once
// A trigger volume that switches its DSP effect on while a sound listener is
// inside it and off when the listener leaves. The zone owns the effect's
// tuple on the sound manager's stack, so nested or overlapping zones with the
// same effect are told apart. A zone without an effect fails its link.
#include "framework/object/PlaceableClass.h"
#include "framework/physics/CTriggerZone.h"

class CDSPEffectParams;
namespace Qorv {
class PropertyList;
}

class CDSPTriggerZone : public CTriggerZone
{
public:
    QORV_PLACEABLE_CLASS(CDSPTriggerZone)
    QORV_CLASS_PROPERTY_LIST(CDSPTriggerZone)
    ~CDSPTriggerZone() override;

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerDSPTriggerZone; }
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;
    uint32_t GetDefaultCollisionLayer() const override { return suDSPRegionCollisionLayer; }

    static uint32_t suDSPRegionCollisionLayer;

    CDSPEffectParams* mpEffect = nullptr; // "DSP Effect"

protected:
    uint32_t _onLink() override;
};
