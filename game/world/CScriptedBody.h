#pragma once
// A placed object with a solid, keyframed sphere body that only scripts and
// motion controllers move. It stands in for an actor where the level needs
// something to walk through trigger zones and onto pickups before the actors
// exist: its default layer (8) is the one the pickups' player-detect layer
// answers to. Control of its pose moves the body (a jump, no velocity), so
// trigger volumes see it enter and leave.
#include <cstdint>
#include <memory>

#include "engine/collision/CRigidBodyOwner.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
struct Quat;
struct Vector3;
} // namespace Qorv

class CPhysicsBody;

class CScriptedBody : public CPlacedLocatable, public CRigidBodyOwner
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

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerScripted; }
    CPhysicsBody* GetPhysicsBody() const { return mpBody.get(); }

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CScriptedBody)

    float mfRadius = 0.5f;           // "Radius"
    int32_t miLayer = kDefaultLayer; // "Collision Layer", 0 to 31

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;

private:
    // An owner kind of its own, outside the ones the framework reacts to.
    static constexpr int kRigidBodyOwnerScripted = 12;

    std::unique_ptr<CPhysicsBody> mpBody;
};
