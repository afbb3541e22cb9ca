#pragma once
// The base of every projectile: a run-time object made from a projectile
// archetype, placed at the muzzle by its weapon and enabled (at the end of the
// frame). While enabled it is listed in the projectile manager, which calls it
// once per simulation tick and hands it back for destruction when Update
// reports that it is finished. The base keeps the shared data (firer, speed,
// range, lifetime, damage, looks and looping sound) and keeps its visuals and
// sound where it is; the kinds move it.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CNetId.h"
#include "game/actors/DamageTypes.h"

class CEffect;
class CEffectArchetype;
class CGameOid;
class CGameRigidBody;
class CMesh;
class CSimpleProjectileArchetype;
class CSound;
class CSoundArchetype;

// The looks and sound that fly with a projectile. It needs a mesh or an effect.
class CParamBlockSimpleProjectileFX : public CNamedObject
{
public:
    CParamBlockSimpleProjectileFX() = default;
    QORV_PLACEABLE_CLASS(CParamBlockSimpleProjectileFX)
    QORV_CLASS_PROPERTY_LIST(CParamBlockSimpleProjectileFX)

    void* mpMeshArchetype = nullptr;   // "MeshObj Archetype Ref"
    void* mpEffectArchetype = nullptr; // "Effect Archetype Ref"
    void* mpSoundArchetype = nullptr;  // "Sound Ref"

protected:
    uint32_t _onLink() override;
};

class CSimpleProjectile : public CGameObject
{
public:
    enum EDeath : int32_t
    {
        kDeathNone = 0,
        kDeathValidTarget = 1,
        kDeathInvalidTarget = 2,
        kDeathLifetime = 3,
        kDeathOutOfRange = 4,
        kDeathWater = 5,
    };

    enum : uint32_t
    {
        kFlagProjectileDead = 0x2,
        kFlagUsesGravity = 0x4,
    };

    struct DeathEffects
    {
        CEffectArchetype* mpEffect = nullptr;
        CSoundArchetype* mpSound = nullptr;
        bool mbStunZone = false;
    };

    CSimpleProjectile() = default;
    QORV_RUNTIME_CLASS(CSimpleProjectile)
    ~CSimpleProjectile() override = 0;

    void SetArchetype(CObjectArchetype& archetype) override;
    // Releases the mesh, the effect and the sound.
    void DeInit() override;

    // Looks from fx, the rotation from dir, then the kind's set-up, then the placement.
    // The range comes before the speed.
    virtual void Initialize(const Qorv::Vector3& pos, const Qorv::Vector3& dir, float range, float speed,
                            const CGameOid* firer, CParamBlockSimpleProjectileFX* fx);
    virtual void UpdateCollidedObject() {}
    // False when the projectile is finished.
    virtual bool Update(float dt) = 0;
    virtual bool DestroyOnCutscene();
    // Leaves the manager and is marked for death; false (the body, if any, stays in the world).
    virtual bool OnOutsideCollisionWorld(CGameRigidBody* body);
    virtual void GetRot(Qorv::Quat& out);
    virtual void GetVel(Qorv::Vector3& out);
    // dt 0 teleports the sound with no velocity; otherwise its velocity over dt drives the Doppler shift.
    virtual void SetPos(const Qorv::Vector3& pos, float dt);
    virtual void SetRot(const Qorv::Quat& rot);
    // Records the cause only.
    virtual void DoDeathEffects(EDeath death) { meDeath = death; }

    // The rotation that looks down -Z along dir, X = dir x up (or +Z for a vertical dir).
    static void CalcRotFromDirection(Qorv::Quat& out, const Qorv::Vector3& dir, float unused = 0.0f);
    // A fire-and-forget effect and sound at pos; either may be null.
    static void DoEffects(CEffectArchetype* effect, CSoundArchetype* sound, const Qorv::Vector3& pos);

    void SetDamage(float damage) { mfDamage = damage; }
    float GetDamage() const { return mfDamage; }
    EInflictorType GetFirerInflictorId() const { return meFirerInflictorId; }
    bool IsFirer(const CGameOid* object) const { return mpFirer && mpFirer == object; }
    const CGameOid* GetFirer() const { return mpFirer; }
    CSimpleProjectileArchetype* GetProjectileArchetype() const { return mpArchetype; }
    CParamBlockSimpleProjectileFX* GetEffectsBlock() const { return mpEffectsBlock; }
    const Qorv::Vector3& GetPosition() const { return mPosition; }
    const Qorv::Vector3& GetDirection() const { return mDirection; }
    float GetSpeed() const { return mfSpeed; }
    float GetRange() const { return mfRange; }
    float GetDistanceTravelled() const { return mfDistanceTravelled; }
    float GetLifetimeLeft() const { return mfLifetimeLeft; }
    EDeath GetDeath() const { return meDeath; }
    uint32_t GetProjectileFlags() const { return muProjectileFlags; }
    bool IsProjectileDead() const { return (muProjectileFlags & kFlagProjectileDead) != 0; }
    bool UsesGravity() const { return (muProjectileFlags & kFlagUsesGravity) != 0; }
    CMesh* GetMesh() const { return mpMesh; }
    CEffect* GetEffect() const { return mpEffect; }
    CSound* GetSound() const { return mpSound; }
    const CNetId& GetNetId() const { return mNetId; }
    // Kept by the projectile manager: the slot search is skipped for an unlisted projectile.
    bool IsListedInManager() const { return mbListed; }
    void SetListedInManager(bool listed) { mbListed = listed; }

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;

    virtual void _enableFX();
    virtual void _disableFX();
    virtual void _initialize() {}
    virtual void NetInit();
    virtual void NetDeInit() {}

    // The shared end-of-tick checks, in order: lifetime (only when "Lifetime" > 0),
    // dead (with deadCause), range, water. False with the cause's effects when one
    // applies; the kinds run it after moving.
    bool _checkDeathCauses(float dt, EDeath deadCause);
    void _setProjectileFlags(uint32_t flags) { muProjectileFlags |= flags; }

    CSimpleProjectileArchetype* mpArchetype = nullptr;
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mDirection{0.0f, 0.0f, 1.0f};
    float mfSpeed = 0.0f;
    float mfDistanceTravelled = 0.0f;
    float mfRange = 0.0f;
    float mfDamage = 0.0f;
    uint32_t muProjectileFlags = 0;
    CMesh* mpMesh = nullptr;
    CEffect* mpEffect = nullptr;
    CSound* mpSound = nullptr;
    CParamBlockSimpleProjectileFX* mpEffectsBlock = nullptr;
    const CGameOid* mpFirer = nullptr;
    float mfLifetimeLeft = 0.0f;
    EInflictorType meFirerInflictorId = static_cast<EInflictorType>(-1);
    CNetId mNetId;
    EDeath meDeath = kDeathNone;
    bool mbListed = false;

private:
    void _releaseFX();
};
