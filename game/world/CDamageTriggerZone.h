#pragma once
// A trigger zone that hurts what enters it, as its parameter block says: the
// local on-foot alien on entering and then every period while inside, the
// mech killed outright when the block says so, a local AI human hit once on
// entering; every hit is of type "DAMAGE_TRIGGER_ZONE", with an effect and a
// sound at the victim. Main thread only.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/update/CUpdateObject.h"
#include "game/world/CDistanceListener.h"

class CGameOid;
class CSoundArchetype;
class CVisualArchetype;

class CDamageTriggerZoneParams : public CNamedObject
{
public:
    CDamageTriggerZoneParams() = default;
    QORV_PLACEABLE_CLASS(CDamageTriggerZoneParams)
    QORV_CLASS_PROPERTY_LIST(CDamageTriggerZoneParams)

    float mfZethDamageOnEnter = 0.0f;
    float mfZethPeriodicDamage = 0.0f;
    float mfZethDamagePeriod = 0.0f; // seconds
    CVisualArchetype* mpZethDamageEffect = nullptr;
    CSoundArchetype* mpZethDamageSound = nullptr;
    bool mbGorboDeathOnEnter = false;
    float mfHumanDamageOnEnter = 0.0f; // 0 or less: humans are left alone
    CVisualArchetype* mpHumanDamageEffect = nullptr;
    CSoundArchetype* mpHumanDamageSound = nullptr;

protected:
    uint32_t _onLink() override;
};

class CDamageTriggerZone : public CTriggerZone, public CUpdateObject
{
public:
    CDamageTriggerZone() = default;
    QORV_PLACEABLE_CLASS(CDamageTriggerZone)
    QORV_CLASS_PROPERTY_LIST(CDamageTriggerZone)

    uint32_t GetDefaultCollisionLayer() const override { return 17; }
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;

    // Periodic damage; listed in the update manager only while the alien is inside.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    CGameOid* GetZethInside() const { return mZeth.GetPointer(); }
    float GetCountdown() const { return mfCountdown; }

    CDamageTriggerZoneParams* mpParams = nullptr; // "Damage Zone Params", required

protected:
    uint32_t _onLink() override;
    void _onDisable() override;

private:
    void _playZethDamageEffect();

    CGameObjectListenerHelper<CGameOid> mZeth; // let go when the alien is destroyed inside
    float mfCountdown = 0.0f;
};
