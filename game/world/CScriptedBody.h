#pragma once
// A placed object with a physics body that scripts and motion controllers
// move. It stands in for an actor where the level needs something to walk
// through trigger zones and onto pickups, or to fall, before the actors exist:
// its default layer (8) is the one the pickups' player-detect layer answers
// to. Without "Physics Params" the body is a solid keyframed sphere of
// "Radius"; with them it is built from the params (a simulated body falls and
// sends "Rest" the first time it goes to sleep, logging the ground it lies on). Control of its pose moves the
// body (a jump, no velocity), so trigger volumes see it enter and leave.
#include <cstdint>
#include <memory>

#include "engine/collision/CRigidBodyOwner.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
class PropertyList;
struct Quat;
struct Vector3;
} // namespace Qorv

class CPhysicsBody;
class CDecalSpawner;
class CPhysicsParams;
class EventDefinition;

class CScriptedBody : public CPlacedLocatable, public CRigidBodyOwner, public CUpdateObject
{
public:
    static constexpr uint32_t kDefaultLayer = 8;

    CScriptedBody();
    QORV_PLACEABLE_CLASS(CScriptedBody)
    ~CScriptedBody() override;

    void GetProvidedPos(Qorv::Vector3& pos) const override;
    void GetProvidedRot(Qorv::Quat& rot) const override;
    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;

    // It stands in for the avatar.
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerAvatar; }
    CPhysicsBody* GetPhysicsBody() const { return mpBody.get(); }
    uint64_t GetRestEventID() const;
    bool HasRested() const { return mbRested; }
    uint16_t GetSystemGroup() const { return muSystemGroup; }

    // Watches a simulated body for its first sleep.
    void PostCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CScriptedBody)

    float mfRadius = 0.5f;                 // "Radius"
    int32_t miLayer = kDefaultLayer;       // "Collision Layer", 0 to 31
    CPhysicsParams* mpParams = nullptr;    // "Physics Params", optional
    CDecalSpawner* mpRestDecals = nullptr; // "Rest Decal Spawner", optional: marks the ground where it rests

    static EventDefinition sRestEvent;

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;

private:
    // Logs the surface under the body, found with its own body skipped.
    void _logGround() const;

    std::unique_ptr<CPhysicsBody> mpBody;
    uint16_t muSystemGroup = 0;
    bool mbRested = false;
};
