#pragma once
// What a player drives: the on-foot alien ('MCCO'), the saucer ('UFO!') and
// the mech ('GORB'). An avatar is an actor that is drawn, updated every tick
// and owns rigid bodies. A player activates it (through the framework's
// deferred enable when the object is disabled) and deactivates it again;
// while active it has its controlling player, an intersection sphere, a
// ground-finding phantom and an update registration. Its body is keyframed
// (the avatar drives it) or dynamic (the body drives the avatar); the
// subclasses enable it in _onActivate, disable it in _onDeactivate and drive
// it from their movement code. The avatar's rotation is always its yaw about
// the vertical axis.
#include <cstdint>
#include <memory>

#include "engine/collision/CISectOwner.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Vector3.h"
#include "framework/motion/CMotionGroundState.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/update/CUpdateObject.h"
#include "framework/visual/CRenderable.h"
#include "game/actors/CGameOid.h"

namespace Qorv {
struct Quat;
}

class CAnimObject;
class CGroundFindPhantom;
class CLocalPlayer;
class CPhysicsParams;
class CPlayer;
class CRuntimeTypeInfo;
class CWeapon;

class CGameOidAvatar : public CGameOid, public CRenderable, public CUpdateObject, public CRigidBodyOwner
{
public:
    enum : uint8_t
    {
        kAvatarFlagActivationPending = 0x80,
        kAvatarFlagActive = 0x40,
        kAvatarFlagDisableWhenDeactivated = 0x20,
        kAvatarFlagRenderRegistered = 0x10,
    };
    static constexpr int kFactionAvatar = 3;
    static constexpr uint32_t kISectLayer = 5;          // the intersection sphere's query layer
    static constexpr uint32_t kGroundPhantomLayer = 6;  // the ground-finding phantom's query layer
    static constexpr float kDynamicShadowDistance = 16.0f;

    // With disableWhenDeactivated the game object is disabled whenever the
    // avatar is deactivated.
    explicit CGameOidAvatar(bool disableWhenDeactivated = false);
    // Releases the phantom, then the intersection sphere and the body.
    ~CGameOidAvatar() override;
    QORV_RUNTIME_CLASS(CGameOidAvatar)

    // ---- actor ----
    void GetVelocity(Qorv::Vector3& out) const override { out = mVelocity; }
    CAnimObject* GetAnimOb() const override { return mpAnimOb; }
    float GetHealth() const override { return mfHealth; }
    float GetMaxHealth() const override { return mfMaxHealth; }
    int GetFaction() const override { return miFaction; }
    bool IsProvidingOrientation() const override { return true; }
    // Damage of the whole health at the avatar's own position, from nobody.
    void Kill() override;

    // ---- rigid-body owner ----
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerAvatar; }

    // ---- avatar ----
    virtual void EnableRender();
    virtual void DisableRender();
    virtual bool GetIsVisible() const { return true; }
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override;
    virtual void RefreshMinimap() { _setupMinimap(); }
    // False: no attention point of its own.
    virtual bool GetCameraAttentionPoint(Qorv::Vector3& out) const { return false; }

    // Hooks of the actors that meet avatars: a player drives it now (the
    // active flag), the alien's shield answers a prop falling on it, the
    // avatar's weapon fired within the last moments (its recently-fired flag).
    virtual bool IsActive() const { return (muAvatarFlags & kAvatarFlagActive) != 0; }
    virtual void FlashShield() {}
    virtual bool IsFiring() const { return mbRecentlyFired; }
    // The avatar's weapon of the class (by its GetAs), or null; only the
    // on-foot alien answers with one.
    virtual CWeapon* FindWeapon(const CRuntimeTypeInfo& type) const { return nullptr; }

    // Nothing when active already. A disabled object only becomes pending
    // and is enabled; the enable (at once, or at the end of the frame while
    // enabling is locked) finishes the activation.
    void Activate(CPlayer* player);
    // Deactivates an active avatar, or drops a pending activation.
    void Deactivate();
    bool IsActivationPending() const { return (muAvatarFlags & kAvatarFlagActivationPending) != 0; }
    uint8_t GetAvatarFlags() const { return muAvatarFlags; }

    // The controlling player (only an active avatar has one), or null; its
    // player id, or -1.
    CPlayer* GetPlayer() const { return mpPlayer; }
    int GetPlayerId() const;
    // The controlling player as a local player, or null.
    CLocalPlayer* GetLocalPlayer() const;

    // Physics set-up of the subclasses' _onInit: a walker (the alien, the
    // mech) or a flyer (the saucer). The size is the intersection sphere's
    // radius; the radius lifts the sphere and the ground phantom above the
    // avatar's position.
    void InitWalkerPhysics(const CPhysicsParams* params, uint32_t filterInfo, float size, float radius);
    void InitFlyerPhysics(const CPhysicsParams* params, uint32_t filterInfo, float size, float radius);

    // The body: created once in the avatar's life on the first enable, put
    // into the world at the avatar's pose and still; dynamic when its
    // parameters ask for it.
    void EnablePhysicsBody();
    void DisablePhysicsBody();
    // Dynamic while in the world, with the velocity when one is given.
    void EnableDynamics(const Qorv::Vector3* velocity);
    void DisableDynamics();
    void CreatePhysicsBody();
    // The avatar drives its keyframed body to its position and yaw over dt.
    void UpdatePhysicsBody(float dt);
    // The body drives the avatar: position and yaw from the body.
    void UpdateFromPhysicsBody();
    bool IsPhysicsBodyCreated() const { return mbBodyCreated; }
    bool IsPhysicsBodyInWorld() const { return mbBodyInWorld; }
    bool IsPhysicsBodyDynamic() const { return mbBodyDynamic; }
    const CPhysicsBody& GetPhysicsBody() const { return mPhysicsBody; }

    // The ground-finding phantom in or out of the physics world, once.
    void AddRaycastPhantom();
    void RemoveRaycastPhantom();
    CGroundFindPhantom* GetRaycastPhantom() const { return mpRaycastPhantom.get(); }
    bool IsRaycastPhantomAdded() const { return mbRaycastPhantomAdded; }

    const CISectOwner& GetISectOwner() const { return mISect; }
    uint16_t GetISectCollisionGroup() const { return muISectCollisionGroup; }
    bool IsRegisteredForUpdates() const { return mbRegisteredForUpdates; }
    bool IsWalker() const { return mbWalker; }
    // The walking radius: the size its physics was set up with.
    float GetISectSize() const { return mfISectSize; }
    float GetYaw() const { return mfYaw; }
    float GetFacingYaw() const { return mfFacingYaw; }
    const CMotionGroundState& GetAvatarGroundState() const { return mGroundState; }
    float GetVisibilityRangeMultiplier() const { return mfVisibilityRangeMultiplier; }
    uint32_t GetStateFlags() const { return muStateFlags; }

protected:
    void _onEnable() override;
    void _onDisable() override;

    virtual void _onActivate() = 0;
    virtual void _onDeactivate() = 0;
    virtual void _setupMinimap() {}
    // The avatar's own velocity is left as it is.
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity) override;
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity) override;

    void _doActivate();
    void _doDeactivate();

    uint32_t muStateFlags = 0; // bit 0: dead (set and cleared by the local avatar)
    float mfFacingYaw = 0.0f;  // radians, kept by the subclasses
    float mfYaw = 0.0f;        // radians
    Qorv::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    CAnimObject* mpAnimOb = nullptr; // set by subclasses
    CMotionGroundState mGroundState;
    bool mbKeepUpdating = false; // stays registered for updates while inactive
    bool mbRegisteredForUpdates = false;
    int miFaction = kFactionAvatar;
    float mfVisibilityRangeMultiplier = 1.0f; // the AI's sight distances to it are multiplied by it
    float mfISectRadius = 0.0f;               // height of the sphere and phantom above the position
    CPlayer* mpPlayer = nullptr;
    CPlayer* mpPendingPlayer = nullptr;
    uint8_t muAvatarFlags = 0;
    bool mbRecentlyFired = false; // kept by the subclasses' weapon handling
    float mfMaxHealth = 0.0f;
    float mfHealth = 0.0f;
    const CPhysicsParams* mpPhysicsParams = nullptr;
    uint32_t muCollisionFilterInfo = 0; // the body's collision layer
    float mfISectSize = 0.0f;           // the intersection sphere's radius
    bool mbWalker = false;
    bool mbBodyCreated = false;
    bool mbBodyInWorld = false;
    bool mbBodyDynamic = false;
    bool mbRaycastPhantomAdded = false;
    uint16_t muBodyCollisionGroup = 0;
    uint16_t muISectCollisionGroup = 0;
    CPhysicsBody mPhysicsBody;
    std::unique_ptr<CGroundFindPhantom> mpRaycastPhantom; // created on the first activation
    CISectOwner mISect;

private:
    void _initPhysics(const CPhysicsParams* params, uint32_t filterInfo, float size, float radius, bool walker);
    void _registerForUpdates();
    void _unregisterForUpdates();
};
