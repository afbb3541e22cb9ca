#pragma once
// Static set dressing placed in the level: a visual made from a visual
// archetype plus a solid, keyframed collision body (or a fixed one when the
// archetype says "Always Fixed"), both at the placed position. Enabling puts
// the body in the physics world and shows the visual; disabling does the
// reverse; nothing else touches a decoration except control of its pose,
// which the visual provides. Type queries that the decoration does not answer
// go to its visual (a decoration answers for its mesh).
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

class CDecorationArchetype;
class CPhysicsBody;
class CVisual;

class CDecoration : public CPlacedLocatable, public CRigidBodyOwner
{
public:
    CDecoration();
    QORV_PLACEABLE_CLASS(CDecoration)
    ~CDecoration() override;
    // Null when the archetype is no decoration archetype.
    void SetArchetype(CObjectArchetype& archetype) override;

    void GetProvidedPos(Qorv::Vector3& pos) const override;
    void GetProvidedRot(Qorv::Quat& rot) const override;
    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerDecoration; }

    CDecorationArchetype* GetArchetype() const { return mpArchetype; }
    CPhysicsBody* GetPhysicsBody() const { return mpBody.get(); }
    CVisual* GetVisual() const { return mpVisual; }
    bool IsActive() const { return mbActive; }

    static unsigned int suCollisionLayer; // the game's physics set-up sets it

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CDecoration)

    CDecorationArchetype* mpArchetype = nullptr; // "Decoration Archetype Ref"

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    uint32_t _onLink() override;

private:
    std::unique_ptr<CPhysicsBody> mpBody;
    CVisual* mpVisual = nullptr;
    bool mbActive = false;
};
