#pragma once
// A collectible in the world: a detection body that notices a player's body
// entering it, an optional dynamic body that lets it fall and slide after it
// is dropped until it has been still for four ticks, and an optional decay
// that fades it out over its last second and removes it (pickups made at run
// time only). A touch asks the pickup manager once; the grant calls the script
// function "GBL_OnPickup" (pickup, type name, player), sends the "OnPickup"
// event, plays the pickup sound, starts the pickup effect (a fire-and-forget
// effect where the pickup lay) and removes the pickup. While it lies there it
// shows its idle effect, which moves, is enabled and disabled with it. Game
// collectibles derive from it.
#include <cstdint>
#include <memory>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
class PropertyList;
}

class CBasePickupArchetype;
class CEffect;
class CPhysicsBody;
class CPhysicsParams;
class CPickupManager;
class CVisual;
class EventDefinition;

class CBasePickup : public CPlacedLocatable, public CRigidBodyOwner, public CUpdateObject
{
public:
    enum : uint32_t
    {
        kFlagControlled = 0x1, // moved by control this tick
        kFlagSimulated = 0x2,  // physically simulated
        kFlagDetectable = 0x4,
        kFlagRequested = 0x10, // asked for already
        kFlagDecays = 0x20,
        kFlagFromStream = 0x80, // placed in the level
    };

    CBasePickup();
    QORV_PLACEABLE_CLASS(CBasePickup)
    ~CBasePickup() override;
    // Stored as given (no type check), as the level data does.
    void SetArchetype(CObjectArchetype& archetype) override;

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float runTime) override {}
    void SetPhysicallySimulated(bool on);
    virtual void SetDetectable(bool on);
    // Every pickup body made afterwards shares one new collision group (they never meet each other).
    static void DisableUniqueCollisionGroups();

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override;
    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerPickup; }
    void BodyEnter(CRigidBodyOwner* other) override;
    bool OnOutsideCollisionWorld(CGameRigidBody* body) override;

    virtual void OnPickupRequested();                           // disables the pickup
    virtual uint32_t GetPlayerId(CRigidBodyOwner* other) const; // this machine's player, whoever touched
    virtual void OnPickup(int player, bool isLocal);
    virtual void OnRemoveFromWorld(); // marks it for death

    uint32_t GetPickupFlags() const { return muPickupFlags; }
    int GetManagerSlot() const { return miManagerSlot; }
    float GetDecayTimeLeft() const { return mfDecayTimeLeft; }
    CVisual* GetVisual() const { return mpVisual; }
    CEffect* GetIdleEffect() const { return mpIdleEffect; }
    uint32_t GetRestTicks() const { return muRestTicks; }
    CPhysicsBody* GetDetectBody() const { return mpDetectBody.get(); }
    CPhysicsBody* GetDynamicBody() const { return mpDynamicBody.get(); }
    uint64_t GetOnPickupEventID() const;

    static EventDefinition sOnPickupEvent;
    static unsigned int suPlayerDetectPhysicsLayer;
    static unsigned int suDynamicPhysicsLayer;
    static uint16_t suCollisionGroup;
    static bool sbAutoPlaceOnGround; // "Auto Place On Ground" of the object being read

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CBasePickup)

    CBasePickupArchetype* mpArchetype = nullptr; // "Pickup Archetype"
    Qorv::Vector3 mVelocity;                     // initial velocity of the dynamic body
    const char* mpTypeName = "pickup";           // handed to scripts

protected:
    // The next touch asks the pickup manager again.
    void _clearPickupRequested() { muPickupFlags &= ~kFlagRequested; }
    // No timed fade-out and removal for this pickup.
    void _clearDecays() { muPickupFlags &= ~kFlagDecays; }
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    uint32_t _onLink() override;

private:
    friend class CPickupManager;
    void _setManagerSlot(int slot) { miManagerSlot = slot; }
    void _makeDetectBody();
    void _makeDynamicBody();
    void _destroyBody(std::unique_ptr<CPhysicsBody>& body);
    void _settle(float dt);
    void _callScripts(int player);
    void _makeIdleEffect();
    void _startPickupEffect();
    // The blob shadow under the mesh, when the archetype asks for one.
    void _makeShadow();
    void _updateShadow();

    Qorv::Vector3 mPosition;
    Qorv::Quat mRotation; // the visual's, as of the last enable
    CVisual* mpVisual = nullptr;
    CEffect* mpIdleEffect = nullptr; // owned; null when the archetype names none
    std::unique_ptr<CPhysicsBody> mpDetectBody;
    std::unique_ptr<CPhysicsBody> mpDynamicBody;
    uint32_t muPickupFlags = kFlagDetectable;
    float mfDecayTimeLeft = 0.0f;
    int miManagerSlot = -1;
    uint32_t muRestTicks = 0;
};
