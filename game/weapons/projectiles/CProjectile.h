#pragma once
// The projectile that flies as a body of the physics world. Its body is a
// trigger: the physics step reports every body it touches to OnBodyEnter, which
// only filters and keeps the most important contact of the step. The
// projectile manager's pass after the step acts on it (UpdateCollidedObject):
// move to the contact point, play the surface's impact sound, damage a prop hit
// and die with the cause's effects and stun zone. It also dies when its
// lifetime runs out, at its range and below the water surface. The kinds
// (missile, grenade, ion bolt, ...) derive from it.
#include <cstdint>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/SBodyEnterData.h"
#include "framework/physics/CPhysicsBody.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"

class CGameOid;
class CParamBlockStunAndDamage;
class CPhysicsParams;
class CProjectileArchetype;

// The body and the death effects of a physics projectile, beside the looks of its base.
class CParamBlockProjectileFX : public CParamBlockSimpleProjectileFX
{
public:
    CParamBlockProjectileFX() = default;
    QORV_PLACEABLE_CLASS(CParamBlockProjectileFX)
    QORV_CLASS_PROPERTY_LIST(CParamBlockProjectileFX)

    // The effect, the sound and the stun flag of a death cause; nothing for kDeathNone.
    CSimpleProjectile::DeathEffects GetDeathEffects(CSimpleProjectile::EDeath death) const;
    // The "Physics Param Block" when it is one, else null.
    const CPhysicsParams* GetPhysicsParams() const;

    void* mpPhysicsParams = nullptr; // "Physics Param Block": the body instead of the default sphere
    float mfCollisionRadius = 0.0f;  // "Collision Radius" of the default sphere
    int32_t miMaterialSfxType = 0;   // "Material SFX Type": the surface's impact sound; -1 none
    void* mpValidHitEffect = nullptr;
    void* mpValidHitSound = nullptr;
    bool mbStunOnValidHit = false;
    void* mpInvalidHitEffect = nullptr;
    void* mpInvalidHitSound = nullptr;
    bool mbStunOnInvalidHit = false;
    void* mpOutOfRangeEffect = nullptr;
    void* mpOutOfRangeSound = nullptr;
    bool mbStunOnOutOfRange = false;
    void* mpLifetimeEffect = nullptr;
    void* mpLifetimeSound = nullptr;
    bool mbStunOnLifetime = false;
    void* mpWaterHitEffect = nullptr;
    void* mpWaterHitSound = nullptr;
    bool mbStunOnWaterHit = false;
};

class CProjectile : public CSimpleProjectile, public CRigidBodyOwner
{
public:
    // Contact priorities: lower wins.
    enum : int32_t
    {
        kPriorityAIHuman = 0,
        kPriorityAI = 1,
        kPriorityProp = 2,
        kPriorityOther = 3,
        kPriorityNone = -1,
    };
    static constexpr uint32_t kCollisionLayer = 14;
    static constexpr int kStunZoneFlags = 30;

    CProjectile() = default;
    QORV_RUNTIME_CLASS(CProjectile)
    ~CProjectile() override;

    bool Update(float dt) override;
    // Acts on the contact kept during the physics step, then forgets it.
    void UpdateCollidedObject() override;
    // Leaving the world marks the projectile dead: it dies at its next update as
    // having hit an invalid target. The body stays in the world (false).
    bool OnOutsideCollisionWorld(CGameRigidBody* body) override;
    // The body's velocity.
    void GetVel(Qorv::Vector3& out) override;
    void SetPos(const Qorv::Vector3& pos, float dt) override;
    void SetRot(const Qorv::Quat& rot) override;
    // Records the cause and runs its effects once.
    void DoDeathEffects(EDeath death) override;

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerProjectile; }
    // Called inside the physics step for each body touched: filters, then keeps the best contact.
    void OnBodyEnter(SBodyEnterData* data) override;

    virtual void SetStunAndDamage(const CParamBlockStunAndDamage* block) { mpStunAndDamage = block; }
    virtual void NetChangeState(bool) {}

    const CProjectileArchetype* GetArchetypeAsProjectile() const { return mpProjectileArchetype; }
    const CParamBlockProjectileFX* GetProjectileFX() const { return mpProjectileFX; }
    const CParamBlockStunAndDamage* GetStunAndDamage() const { return mpStunAndDamage; }
    CPhysicsBody& GetBody() { return mBody; }
    bool IsPhysicsRemoved() const { return mbPhysicsRemoved; }
    bool AreDeathEffectsDone() const { return mbDeathEffectsDone; }
    bool HasHitAProp() const { return mbHitAProp; }
    // The stun zone does the presentation: the projectile's own death effect and sound are skipped.
    void SetZoneOnly(bool zoneOnly) { mbZoneOnly = zoneOnly; }
    bool IsZoneOnly() const { return mbZoneOnly; }
    bool HasKeptContact() const { return miKeptPriority != kPriorityNone; }
    const SBodyEnterData& GetKeptContact() const { return mKeptContact; }
    int32_t GetKeptPriority() const { return miKeptPriority; }

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;
    // The effects block, the body and its velocity.
    void _initialize() override;

    virtual void _addPhysics();
    virtual void _removePhysics();
    virtual void _setupPhysicsBody();
    // Sound, dead flag, and damage when the body hit is a prop.
    virtual void _onBodyEnter(SBodyEnterData* data);
    virtual void _giveDamage(CGameOid* oid);
    virtual bool _outOfRange();
    virtual void _doDeathEffects(DeathEffects& effects);
    virtual bool _handleBelowWater();
    virtual void _prioritizeCollision(SBodyEnterData* data);

    // The firer, trigger and sound zones, and surfaces that shots pass through.
    bool _ignoresContact(const SBodyEnterData& data) const;
    void _moveToBodyEnterPoint();
    // Nothing kept from the step: keeps the first thing the body flew through on its way.
    void _sweepStep();
    void _playCollisionSound(SBodyEnterData* data);

    const CProjectileArchetype* mpProjectileArchetype = nullptr;
    const CParamBlockProjectileFX* mpProjectileFX = nullptr;
    CPhysicsBody mBody;
    bool mbPhysicsRemoved = true;
    bool mbDeathEffectsDone = false;
    bool mbHitAProp = false;
    const CParamBlockStunAndDamage* mpStunAndDamage = nullptr;
    bool mbZoneOnly = false;
    SBodyEnterData mKeptContact;
    int32_t miKeptPriority = kPriorityNone;
    int32_t miPriorityAIHuman = kPriorityAIHuman;
    int32_t miPriorityAI = kPriorityAI;
    int32_t miPriorityProp = kPriorityProp;
    int32_t miPriorityOther = kPriorityOther;
    uint16_t muSystemGroup = 0;
};
