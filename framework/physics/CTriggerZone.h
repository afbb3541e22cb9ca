#pragma once
// A placed, invisible box or sphere that notices bodies of other objects
// starting and stopping to overlap it. Its phantom body (a trigger volume,
// fixed or keyframed) is in the physics world while the zone is enabled; each
// enter and leave changes the occupant count, sends the zone's "Enter" or
// "Leave" event and calls the script callback registered for it with the zone
// and the other object. Enters arrive during the physics step, leaves right
// after it (TriggerPhantomShape::ProcessDeferredLeaves). Gameplay zones derive
// from it and call BodyEnter/BodyLeave from their own. Main thread only.
#include <cstdint>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CGameRigidBody;
class EventDefinition;

enum ETriggerZoneType : uint32_t
{
    kTriggerZoneBox = 0,
    kTriggerZoneSphere = 1,
};

enum ETriggerZoneMotionType : uint32_t
{
    kTriggerZoneFixed = 0, // any other value: keyframed
};

class CTriggerZone : public CPlacedLocatable, public CRigidBodyOwner
{
public:
    CTriggerZone();
    // Creates the phantom body at once; it joins the world when the zone is enabled.
    CTriggerZone(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& dimensions,
                 ETriggerZoneType shape, uint32_t collisionLayer, ETriggerZoneMotionType motion);

    QORV_PLACEABLE_CLASS(CTriggerZone)
    ~CTriggerZone() override;
    void SetArchetype(CObjectArchetype& archetype) override;

    void GetProvidedPos(Qorv::Vector3& pos) const override;
    void GetProvidedRot(Qorv::Quat& rot) const override;
    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerTriggerZone; }
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;
    bool OnOutsideCollisionWorld(CGameRigidBody* body) override { return false; }

    // Layer used when 0 is passed to the body creation.
    virtual uint32_t GetDefaultCollisionLayer() const { return 0; }

    // Moves a keyframed zone to the pose over dt (> 0) by velocities.
    void UpdatePosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot, float dt);
    // Wakes the body and sets its linear velocity.
    void SetVel(const Qorv::Vector3& velocity);

    // A listen-only zone is told what it meets and nothing is told of it: other
    // zones and the bodies crossing it never hear it enter or leave. Set it
    // before the zone is enabled.
    void SetListenOnly(bool listenOnly);

    uint32_t GetOccupantCount() const { return muOccupants; }
    CGameRigidBody* GetPhantomBody() const { return mpPhantom; }
    uint64_t GetEnterEventID() const;
    uint64_t GetLeaveEventID() const;

    static EventDefinition sEnterEvent;
    static EventDefinition sLeaveEvent;

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CTriggerZone)

    // Editor properties "Shape" and "Motion Type"; dimensions from the archetype or the placement scale.
    ETriggerZoneType meShape = kTriggerZoneBox;
    Qorv::Vector3 mDimensions;
    ETriggerZoneMotionType meMotionType = kTriggerZoneFixed;

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;
    // Replaces any phantom body; layer 0 takes GetDefaultCollisionLayer().
    void _createPhantom(const Qorv::Vector3& pos, const Qorv::Quat& rot, uint32_t layer);

private:
    void _announce(const EventDefinition& event, CRigidBodyOwner* other);

    CGameRigidBody* mpPhantom = nullptr;
    uint32_t muOccupants = 0;
    bool mbListenOnly = false;
};
