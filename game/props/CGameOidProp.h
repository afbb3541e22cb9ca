#pragma once
// The physical object of the world: a crate, a wreck, a mailbox, and through
// its subclasses every AI actor and special prop. A prop is made by its
// archetype, handed its tuning block, then initialised and enabled like any
// game object. A small state machine says who moves it; this class runs Idle,
// Dead and FadeOut, the others are named in the tables and filled by the
// throw, carry and damage code. Time stamps are game-timer milliseconds
// compared by unsigned difference, so they survive the counter wrapping.
#include <cstdint>
#include <memory>

#include "engine/collision/CISectOwner.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/CollisionContacts.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/motion/CMotionGroundState.h"
#include "framework/update/CUpdateObject.h"
#include "game/actors/CGameOid.h"

class CAnimObject;
class CGameObject;
class CParamBlockTransmog;
class CSound;
class CGroundFindPhantom;
class CInteractable;
class CObjectArchetype;
class CPropArchetype;
class CShield;
class CParamBlockProp;
class CPhysicsBody;
class CPhysicsParams;
class CProjectileDeepProbe;
class CCollisionMaterial;
class CSoundArchetype;
class CTextureSelector;
class CEffect;
class CVisual;
class CVisualArchetype;

class CGameOidProp : public CGameOid, public CUpdateObject, public CRigidBodyOwner, public CollisionContactListener
{
public:
    enum EState : int32_t
    {
        kStateNone = -1,
        kStateIdle = 0,
        kStateThrown = 1,
        kStateThrownRemote = 2,
        kStatePKHover = 3,
        kStatePKHoverRemote = 4,
        kStateCarried = 5,
        kStateDead = 6,
        kStateFadeOut = 7,
        kStateCount = 8,
    };
    enum EAlphaFadeState : uint8_t
    {
        kFadeNone = 0,
        kFadeIn = 1,
        kFadeOut = 2,
    };
    enum EMotionScheme : int32_t
    {
        kMotionNone = 0,
        kMotionSimulated = 1,
        kMotionSimulatedWorldOnly = 2,
        kMotionSelfMovingSphere = 3,
        kMotionSelfMoving = 4,
        kMotionPosedFromOutside = 5,
        kMotionBodilessSphere = 6,
        kMotionBodiless = 7,
        kMotionAtRest = 8,
        kMotionControlled = 9,
    };
    enum EPhysicsBodyState : int32_t
    {
        kBodyRemoved = 0,
        kBodyKeyframedAtRest = 1,
        kBodyKeyframedMoving = 2,
        kBodyDynamic = 3,
        kBodyDynamicWorldOnly = 4,
        kBodyRemovedMoving = 5,
        kBodyKeyframedPosed = 6,
    };
    // Status byte A.
    enum : uint8_t
    {
        kStatusAInvulnerable = 0x01,
        kStatusASavedRenderFlags = 0x0E,
        kStatusAInWater = 0x10,
        kStatusAObstructed = 0x20,
        kStatusAForcedMovement = 0x40,
        kStatusAGroundQueried = 0x80,
    };
    // Status byte B.
    enum : uint8_t
    {
        kStatusBKillOnEnable = 0x01,
        kStatusBPKTransmogrify = 0x02,
        kStatusBHitByMechZones = 0x04,
        kStatusBISectHit = 0x08,
        kStatusBShrinking = 0x10,
        kStatusBShrunk = 0x20,
        kStatusBSaucerCarryable = 0x40,
        kStatusBPKTargetable = 0x80,
    };
    // Status byte C.
    enum : uint8_t
    {
        kStatusCThrowEnded = 0x01,
        kStatusCRisingAfterMechThrow = 0x02,
        kStatusCInAbductionRay = 0x08,
        kStatusCHitScenery = 0x10,
        kStatusCFlyingUp = 0x20,
        kStatusCDeathReported = 0x40,
        kStatusCPendingThrow = 0x80,
    };
    // Flags word.
    enum : uint32_t
    {
        kFlagHeld = 0x1,
        kFlagDestroyedModel = 0x10,
        kFlagBodyOutOfWorld = 0x20,
        kFlagDead = 0x40,
        kFlagNotSaucerCarryable = 0x80,
        kFlagDeathFinished = 0x200000,
    };

    static constexpr uint32_t kCollisionRepeatIntervalMs = 67;
    static constexpr uint32_t kCollisionSoundIntervalMs = 600;
    static constexpr uint32_t kLongAgoMs = 0x80000000u; // subtracted from now: the first interval test passes
    static constexpr int kPassengerBone = 10;
    static constexpr uint32_t kPropBodyLayer = 10;
    static constexpr uint32_t kAIHumanBodyLayer = 9;

    CGameOidProp();
    QORV_RUNTIME_CLASS(CGameOidProp)
    ~CGameOidProp() override;

    // Life cycle
    // Takes the block, then draws the idle ambient's first delay.
    virtual void SetPropParameterBlock(const CParamBlockProp* block);
    const CParamBlockProp* GetPropParameterBlock() const { return mpParamBlock; }
    // The prop archetype that made the prop; any other archetype leaves none.
    void SetArchetype(CObjectArchetype& archetype) override;
    CPropArchetype* GetPropArchetype() const { return mpArchetype; }
    // The designer type's name ("Type_None" without an archetype).
    const char* GetType() const;
    int32_t GetDesignerType() const { return miDesignerType; }
    void Despawn(bool immediate);
    void _die();

    // State machine
    void ChangeState(int state);
    int GetState() const { return miState; }
    float GetTimeInState() const { return mfTimeInState; }

    // Actor
    void GetVelocity(Qorv::Vector3& out) const override;
    CAnimObject* GetAnimOb() const override { return mpMesh; }
    float GetHealth() const override { return mfHealth; }
    float GetMaxHealth() const override;
    void GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const override;
    void Die(EInflictorType inflictor) override;
    void Kill() override;
    void HitByCar(CGameOidAICar* car, float speed) override;
    void Jostle() override;
    // Knocks loose the props resting on this one (a plain prop only).
    void JostleNearbyProps();
    // Adds to the health, clamps at the maximum and kills at 0; nothing when dead or invulnerable.
    void ModifyHealth(float delta, EInflictorType inflictor) { _modifyHealth(delta, inflictor); }
    void Heal(float amount) { _modifyHealth(amount, kInflictorNone); }
    // An invulnerable prop records hits but keeps its health.
    void SetInvulnerable(bool on);
    // Scripts override the block's psychokinesis and saucer flags; a new block sets them again.
    void SetPKTargetable(bool on);
    void SetSaucerCarryable(bool on);
    bool IsInvulnerable() const { return (muStatusA & kStatusAInvulnerable) != 0; }
    bool IsDead() const { return (muFlags & kFlagDead) != 0; }
    bool IsDeathFinished() const { return (muFlags & kFlagDeathFinished) != 0; }
    bool IsBeingCarried() const { return (muFlags & kFlagHeld) != 0; }
    bool IsFadingOut() const { return miState == kStateFadeOut; }
    // In flight after a throw, or held up by psychokinesis; a human's ragdoll
    // states count too.
    virtual bool IsThrown() const { return miState == kStateThrown; }
    virtual bool IsHovering() const { return miState == kStatePKHover; }
    bool IsDynamic() const { return IsBodyDynamicInWorld(); }
    // Twice the half-height of a translated box body; the torso height otherwise.
    float GetCollisionHeight() const;

    // What may be done to the prop.
    virtual bool IsCarryableByPK(unsigned short level) const;
    bool IsCarryableBySaucer() const;
    bool IsCarryableByBigGorbo() const;
    bool IsSpecialHighGQCarryTarget() const;
    bool IsSpecialHighGQThrowTarget() const;
    bool IsBigGorboClubObject() const;
    bool IsCrushableByBigGorbo() const;
    bool IsImmuneToSpew() const;
    virtual bool IsPKTargetable() const;
    bool IsShrunk() const { return (muStatusB & (kStatusBShrinking | kStatusBShrunk)) != 0; }
    virtual bool CanShrink() const;
    // An AI's tuning class and a human's zombie turn, for the rooms below
    // them; a plain prop has class 0 and never turns.
    virtual int GetAIClass() const { return 0; }
    virtual bool CanZombify() const { return false; }
    virtual void TransformToZombie(bool byGun) {}
    // A human's brain damage still on its way (a mind bullet in flight); a
    // plain prop keeps none.
    virtual void RemovePendingBrainDamage(float amount) {}
    bool IsTransmogrifyable() const;
    bool CanBeZapperInitialTarget() const;
    bool CanBeZapperChainTarget() const;
    bool CanBeBallLightingZapTarget() const;
    bool CanBeElectroConeTarget() const;
    bool CollidesWithCamera() const;
    bool ShouldWarnIfTooHeavy() const;
    // Whether a deep probe may stick in the prop now, and the one that holds
    // it: only AI humans take one.
    virtual bool CanDeepProbe() const { return false; }
    virtual CProjectileDeepProbe* GetDeepProbe() const { return nullptr; }
    virtual void SetDeepProbe(CProjectileDeepProbe* probe) {}

    // Throws and psychokinesis.
    float GetPKHoverSpeed() const;
    virtual void PutDown();
    virtual void PKHover(const Qorv::Vector3& holdPoint, int controller);
    virtual void PKThrow(const Qorv::Vector3& velocity, int thrower);
    virtual void PKSlam(float speed, int thrower);
    virtual void ThrowByExplosion(const Qorv::Vector3& velocity, int thrower, EDamageType type);
    void SetThrownEffect(CEffect* effect);
    CEffect* GetThrownEffect() const { return mpThrownEffect; }
    CVisual* GetPKCarryEffect() const { return mpPKCarryEffect; }
    int32_t GetCollisionDamageType() const { return miCollisionDamageType; }
    EInflictorType GetThrower() const { return meThrower; }
    const Qorv::Vector3& GetThrowVelocity() const { return mThrowVelocity; }
    const Qorv::Vector3& GetHoverTarget() const { return mHoverTarget; }
    int32_t GetPKController() const { return miPKController; }
    float GetHoverSpeed() const { return mfHoverSpeed; }
    // Maps an explosion's damage type to how the hurled prop moves (5 for most).
    static int32_t GetExplosionCollisionType(EDamageType type);
    // Shrinking, from the first local alien's shrink ray; callers check CanShrink.
    virtual void Shrink(int shrinker);
    float GetShrinkFactor() const; // 1 when not shrinking
    int32_t GetShrinkStep() const; // -1 when not shrinking
    // Transmogrification: the beam holds the prop, wears its transmogrify
    // health down through the stages and at the end kills it.
    void InitPKTransmogrify();
    void DeinitPKTransmogrify();
    void PKTransmogrify(int inflictor);
    // The crush follows the brain battle: the share of its targets still alive.
    void BrainBattleTransmogrifyUpdate(unsigned int particlesLeft);
    void RemovePendingTransmogrifyDamage(float amount);
    void AddPendingTransmogrifyDamage(float amount) { mfPendingTransmogrifyDamage += amount; }
    float GetPendingTransmogrifyDamage() const { return mfPendingTransmogrifyDamage; }
    float GetTransmogrifyHealth() const { return mfTransmogrifyHealth; }
    int32_t GetTransmogrifyIndex() const { return miTransmogrifyIndex; }
    bool IsTransmogrifyRunning() const { return (muStatusB & kStatusBPKTransmogrify) != 0; }
    CVisual* GetTransmogrifyEffect() const { return mpTransmogrifyEffect; }
    CSound* GetTransmogrifySound() const { return mpTransmogrifySound; }

    // Carried by the saucer's ray, the mech, other carriers and scripts.
    virtual void AbductionRayPickUp();
    // One tick in the ray: thrown (collision type 7) on the ray's layer and
    // group, pushed by the impulse and the force, turned towards yaw when asked.
    void AbductionRayCarry(unsigned int group, const Qorv::Vector3& impulse, const Qorv::Vector3& force, float yaw,
                           float dt);
    // Lets the prop fall: type 6 when thrown (back on the prop layer), else 0.
    virtual void AbductionRayDrop();
    // A carrier places the prop each tick; it enters Carried.
    void ControlMotionUpdate(const Qorv::Vector3& pos, const Qorv::Quat& rot, float dt);
    // The mech's hold relative to its hand: the carry offset, then Z, Y, X turns.
    void CalcGorboCarryTransMatrix(Qorv::Matrix4& out) const;
    virtual void GorboThrow(const Qorv::Vector3& dir, float speed, int thrower);
    virtual void GorboStomp(const Qorv::Vector3& dir, float speed);
    virtual void HitByBigButt(bool& hit) { hit = false; }
    // Hands the prop's motion to a controller that follows parent; the two stop colliding.
    virtual void AttachToProp(CGameOidProp* parent, const Qorv::Vector3& posOffset, const Qorv::Vector3& rotOffset,
                              bool flag, const Qorv::Vector3& extra);

    // Collision reactions, called from the contact callback with the approach
    // speed; true when the collision counted. The prop leaves handled as it is.
    virtual bool OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3& point, float impactSpeed, bool& handled);
    virtual bool OnCollidedScenery(const Qorv::Vector3& point, const Qorv::Vector3& normal, float impactSpeed);
    // Water forces on a prop below the water height; the clean-up restores the dampings.
    void _doBuoyancy(float dt);
    void _cleanupBuoyancy();

    // Locatable
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override;
    bool IsProvidingOrientation() const override { return true; }
    bool IsControllable() const override { return true; }
    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void InitializePosition(const Qorv::Vector3& pos, const Qorv::Quat& rot);

    // Updates
    void PreCollideUpdate(float dt) override;
    void PostCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // The prop manager's phases: each forwards to the prop's own update.
    static void _updateAlpha(float dt, void* prop);
    static void _updateHealthRegen(float dt, void* prop);
    static void _updateShrinking(float dt, void* prop);
    static void _updateTransmogDespawn(float dt, void* prop);
    static void _updateDynamics(float dt, void* prop);
    static void _updateMovement(float dt, void* prop);
    static void _updateGroundState(float dt, void* prop);
    static void _updateCollision(float dt, void* prop);
    static void _updateShadow(float dt, void* prop);

    // Motion
    // Builds the body once from the parameters (nothing without them or with a body).
    void SetupPhysicsBody(const CPhysicsParams* params, const CCollisionMaterial* material);
    bool ResolveCollision(Qorv::Vector3& pos, CRigidBodyOwner** hit);
    bool GetMovementObstructed(float& yaw) const;
    virtual bool UpdateAndCheckSettled(float dt);
    // The physics kit's report of each new contact point of the body; false rejects it.
    bool OnContactAdded(const CollisionContactPoint& point) override;
    void SetTargetYaw(float yaw) { mfTargetMovementYaw = mfTargetFacingYaw = yaw; }
    void SetTargetSpeed(float speed) { mfTargetSpeed = speed; }
    virtual float GetFacingYaw() const { return mfFacingYaw; }
    float GetTargetFacingYaw() const { return mfTargetFacingYaw; } // the heading it is turning to
    float GetTargetMovementYaw() const { return mfTargetMovementYaw; }
    float GetTargetSpeed() const { return mfTargetSpeed; }
    float GetMovementYaw() const { return mfMovementYaw; }
    float GetSpeed() const { return mfSpeed; }
    float GetSettleMeasure() const { return mfSettleMeasure; }
    const Qorv::Vector3& GetProposedPosition() const { return mProposedPosition; }
    EPhysicsBodyState GetPhysicsBodyState() const { return mePhysicsBodyState; }
    uint32_t GetPropManagerSlot() const { return muPropManagerSlot; }
    CMotionGroundState& GetGroundState() { return mGroundState; }
    bool IsBodyDynamicInWorld() const;

    // Body owner
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerProp; }
    bool OnOutsideCollisionWorld(CGameRigidBody* body) override;
    CPhysicsBody* GetPhysicsBody() const { return mpPhysicsBody.get(); }
    const CISectOwner& GetISectSphere() const { return mISect; }
    // The "Mass" of the body's parameters; 0 without them.
    float GetMass() const;
    // Rescales the body's shape.
    void SetPhysicsScale(const Qorv::Vector3& scale);
    uint16_t GetCollisionGroup() const { return muCollisionGroup; }

    // Targets
    virtual void GetPKTargetPos(Qorv::Vector3& out) const;
    void GetSaucerCarryPos(Qorv::Vector3& out) const;

    // Animation: nothing (false, 0) without a mesh
    void SetAnimation(const char* name, bool randomStart, float blendTime);
    void SetAnimationScaled(const char* name, float duration, bool randomStart, float blendTime);
    void QueueAnimation(const char* name, float blendTime);
    void RestartCurrentAnimation();
    bool GetAnimIsDone() const;
    float GetAnimTimePercentage(const char* name) const;

    // The interaction point the block offers, at the prop's offset and heading.
    void MakeInteractable();
    CInteractable* GetInteractable() const { return mpInteractable.get(); }
    CShield* GetShield() const { return mpShield.get(); }

    // Other
    // The variant chosen (CTextureSelector's answer), or index without a model.
    uint8_t SetTextureSelection(unsigned char index);
    void SetTextureSelection(const char* name);
    // Puts the prop in the spatial grid under a record made elsewhere (the
    // heat manager's client type), dropping the prop's own record.
    void SetSpatialEntry(void* record);
    void* GetSpatialEntry() const { return mpSpatialEntry; }
    int GetNumBrainBattleParticles() const;
    float GetBrainBattleParticleRegenRate(unsigned int level) const;

    // Read by tests and the later interaction code.
    float GetAlpha() const { return mfAlpha; }
    EAlphaFadeState GetAlphaFadeState() const { return meAlphaFadeState; }
    // Starts fading in or out (the mech's carried prop follows its summon).
    void SetFade(EAlphaFadeState state);
    bool IsAlphaPhaseEnabled() const { return mbAlphaPhase; }
    EMotionScheme GetMotionScheme() const { return meMotionScheme; }
    uint32_t GetPropFlags() const { return muFlags; }
    uint8_t GetStatusA() const { return muStatusA; }
    uint8_t GetStatusB() const { return muStatusB; }
    uint8_t GetStatusC() const { return muStatusC; }
    float GetTorsoHeight() const { return mfTorsoHeight; }
    float GetISectRadius() const { return mfISectRadius; }
    uint32_t GetLastCollisionTime() const { return muLastCollisionTime; }
    uint32_t GetCollisionRepeatInterval() const { return muCollisionRepeatInterval; }
    uint32_t GetTransmogrifyDespawnStart() const { return muTransmogrifyDespawnStart; }
    uint32_t GetTransmogrifyDespawnTimeMs() const { return muTransmogrifyDespawnTime; }
    int32_t GetClubUsesLeft() const { return miClubUsesLeft; }
    // One club hit spent; the uses left after it.
    int32_t SpendClubUse() { return --miClubUsesLeft; }
    void SetClubUsesLeft(int32_t uses) { miClubUsesLeft = uses; }
    EDamageType GetLastDamageType() const { return meLastDamageType; }
    float GetIdleAmbientTimer() const { return mfIdleAmbientTimer; }
    CGameObject* GetAmbientSound() const { return mpAmbientSound; }

    // Statics
    static void SetTransmogrifyDespawnTime(float seconds) { sfTransmogrifyDespawnTime = seconds; }
    static void SetTransmogrifyLoopingSound(CSoundArchetype* sound) { spTransmogrifyLoopingSoundArchetype = sound; }
    static float GetTransmogrifyDespawnTime() { return sfTransmogrifyDespawnTime; }
    static CSoundArchetype* GetTransmogrifyLoopingSound() { return spTransmogrifyLoopingSoundArchetype; }
    // false blocks the fade-in of props spawned from now on, true lifts one block (never below none).
    static void SetFadeInOnSpawn(bool fade);
    static bool GetFadeInOnSpawn() { return suBlockFadeInOnSpawn == 0; }
    static uint32_t GetFadeInBlockCount() { return suBlockFadeInOnSpawn; }
    // Frightens the AI near a point (the AI installs it); null: nobody is scared.
    using ScareHook = void (*)(const Qorv::Vector3& position, float fear, bool additive, CGameOid* source,
                               float rangeScale, bool fleeWhenForcedDefault);
    static void SetScareHook(ScareHook hook) { spScareHook = hook; }
    // Scares through the hook, for the props' neighbours (the stun zones).
    static void ScareAI(const Qorv::Vector3& position, float fear, bool additive, CGameOid* source, float rangeScale,
                        bool fleeWhenForcedDefault)
    {
        if (spScareHook)
            spScareHook(position, fear, additive, source, rangeScale, fleeWhenForcedDefault);
    }

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    // Everything the block sets but the idle ambient's random delay.
    void _takePropParameterBlock(const CParamBlockProp* block);
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity) override;
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity) override;

    virtual void _despawn() {}
    virtual void _setTransitionFlags(int from, int to) {}
    virtual void _clearTransitionFlags() {}
    virtual void _physicsBodyStateSet(EPhysicsBodyState state) {}
    virtual EMotionScheme _getMotionSchemeForState(int state) const;
    virtual void _onLeaveState();
    virtual void _onEnterState();
    virtual void _manageState(float dt);
    virtual CAnimObject* _makeVisual();
    virtual void _setPassengersShown(bool shown);
    virtual float _getAlphaFadeDuration(EAlphaFadeState state) const;
    virtual void _adjustAngle(float dt);
    virtual void _adjustSpeed(float dt) { mfSpeed = mfTargetSpeed; }
    virtual bool _canGroundStateMoveUp() const { return miState != kStateDead; }
    virtual void _getPositionForPhysicsBody(Qorv::Vector3& out) const { out = mPosition; }
    virtual float _getPhysicsBoxMoveUp() const { return 0.0f; }
    virtual void _getShadowPositioning(float& altitude, Qorv::Vector3& normal);
    virtual void _setISectHitPoint(const Qorv::Vector3&) {}
    virtual void _drown();
    void _giveCollisionDamage(CGameOid* other);
    void _takeCollisionDamage(const Qorv::Vector3& hitPos);
    void _doCollisionSounds(float speed, const Qorv::Vector3& pos);
    // Scares the humans around the prop (fear and distance multiplier from the world block).
    void _scareHumans(float fear, float distMult);
    // Destroys the weapons the prop owns (none for a plain prop).
    virtual void _deleteWeapons() {}
    // May the prop fly? Not with "Disable Dynamics", nor alive with "Disable Dynamics Until Dead".
    bool _dynamicsAllowed() const;
    void _Throw(int32_t type, const Qorv::Vector3& velocity);
    virtual void _setupThrowMotion(const Qorv::Vector3& velocity, const Qorv::Vector3* angularVelocity);
    void _setupThrowNet(const Qorv::Vector3&, const Qorv::Vector3*) {}
    virtual void _restoreFromThrownState();
    void _forceMovement(const Qorv::Vector3& v);
    void _cleanUpThrownEffect();
    void _onThrownEnterLogic();
    void _onThrownLeaveLogic();
    void _onHoverEnterLogic();
    void _onHoverLeaveLogic();
    void _saveAndSetRenderFlags();
    void _restoreRenderFlags();
    void _shadowBlobFade(bool in);
    virtual void _setupPKCarryEffect();
    virtual void _cleanupPKCarryEffect();
    virtual void _enablePKCarryEffect();
    virtual void _disablePKCarryEffect();
    virtual void _updatePKCarryEffect();
    virtual void _handleDyingLogic() { ChangeState(kStateDead); }
    // "GBL_OnPropDeath" once per life.
    void _reportDeath();
    void _modifyHealth(float delta, EInflictorType inflictor);
    // A new contact with an avatar body: the alien, the saucer or another one.
    bool _contactWithAvatar(CGameOid* avatar, const Qorv::Vector3& normal, const Qorv::Vector3& point,
                            float impactSpeed);
    void _makeSplash();

    void _enablePhysicsBody(bool withRotation);
    void _disablePhysicsBody();
    void _updatePhysicsBody(float dt);
    void _updateDynamics(float dt);
    void _updateMovement(float dt);
    void _updateGroundState(float dt);
    void _updateCollision(float dt);
    void _updateShadow();
    void _updateShrinking(float dt);
    void _shrinkVisuals(float scale);
    void _shrinkCollisionBox(float scale);
    void _shrinkIsect(float scale, float dt);
    void _destroyShrink();
    // What the ray that shrinks a prop brings: the times of each eased step
    // and the lifespan once shrunk (seconds), and the effect shown (may be null).
    struct SShrinkTuning
    {
        float mfAccelTime = 0.0f;
        float mfDecelTime = 0.0f;
        float mfPauseTime = 0.0f;
        float mfLifespan = 0.0f;
        CVisualArchetype* mpEffect = nullptr;
    };
    void _startShrinking(int shrinker, const SShrinkTuning& tuning);
    void _takeTransmogrifyDamage(float amount);
    virtual void _updatePKTransmogrifyCrush(float ratio);
    void _enablePKTransmogrifyEffect(int stage);
    void _disablePKTransmogrifyEffect();
    void _attachTransmogrifyEffect(CVisual* effect, const CPhysicsParams* params);
    void _stopTransmogrifyEffectAndSound();
    const CParamBlockTransmog* _getTransmogStage(int stage) const;
    void _updateTransmogDespawn(float dt);
    void _updateHealthRegen(float dt);
    void _setPhase(uint32_t phase, bool on);

    void _setPos(const Qorv::Vector3& pos);
    void _setRot(const Qorv::Quat& rot);
    void _setMotionScheme(EMotionScheme scheme);
    void _setPhysicsBodyState(EPhysicsBodyState state);
    // The prop manager's alpha phase for this prop: one step of the fade.
    void _updateAlpha(float dt);
    void _callDeathFinished();

    // State handlers, indexed by state through the class's three tables.
    void OnIdleEnter();
    void OnIdleLeave();
    void OnIdle(float dt) {}
    void OnDeadEnter();
    void OnDeadLeave() {}
    void OnDead(float dt);
    void OnFadeOutEnter();
    void OnFadeOutLeave() {}
    void OnFadeOut(float dt);
    void OnThrownEnter();
    void OnThrownLeave();
    void OnThrown(float dt);
    void OnThrownRemoteEnter() { OnThrownEnter(); }
    void OnThrownRemoteLeave() { OnThrownLeave(); }
    void OnThrownRemote(float) {}
    void OnPKHoverEnter();
    void OnPKHoverLeave();
    void OnPKHover(float dt);
    void OnPKHoverRemoteEnter() { OnPKHoverEnter(); }
    void OnPKHoverRemoteLeave() { OnPKHoverLeave(); }
    void OnPKHoverRemote(float) { _updatePKCarryEffect(); }
    void OnCarriedEnter();
    void OnCarriedLeave();
    void OnCarried(float) {}

    using TransitionHandler = void (CGameOidProp::*)();
    using TickHandler = void (CGameOidProp::*)(float);
    static const TickHandler sStateHandlers[kStateCount];
    static const TransitionHandler sEnteringStateHandlers[kStateCount];
    static const TransitionHandler sLeavingStateHandlers[kStateCount];

    std::unique_ptr<CPhysicsBody> mpPhysicsBody;
    Qorv::Vector3 mProposedPosition;
    Qorv::Vector3 mVelocity;
    CPropArchetype* mpArchetype = nullptr;
    int32_t miDesignerType = 0;
    const CPhysicsParams* mpPhysicsParams = nullptr;
    float mfIdleAmbientTimer = 0.0f;
    float mfMovementYaw = 0.0f;
    float mfTargetMovementYaw = 0.0f;
    float mfSpeed = 0.0f;
    float mfTargetSpeed = 0.0f;
    float mfTargetFacingYaw = 0.0f;
    float mfFacingYaw = 0.0f;
    float mfObstructionYaw = 0.0f;
    void* mpSpatialEntry = nullptr;
    float mfAlpha = 1.0f; // a prop without a visual counts as opaque
    EAlphaFadeState meAlphaFadeState = kFadeNone;
    bool mbAlphaPhase = false;
    uint16_t muCollisionGroup = 0;
    uint8_t muStatusA = 0;
    uint8_t muStatusB = kStatusBHitByMechZones;
    uint8_t muStatusC = 0;
    int32_t miState = kStateNone;
    int32_t miCollisionDamageType = 0;
    CGameOid* mpLastCollidedActor = nullptr;
    uint32_t muLastCollisionTime = 0;
    uint32_t muCollisionRepeatInterval = kCollisionRepeatIntervalMs;
    EMotionScheme meMotionScheme = kMotionNone;
    EPhysicsBodyState mePhysicsBodyState = kBodyRemoved;
    uint32_t muFlags = kFlagBodyOutOfWorld;
    const CParamBlockProp* mpParamBlock = nullptr;
    float mfTimeInState = 0.0f;
    Qorv::Vector3 mHoverTarget;
    Qorv::Vector3 mForcedMovement;
    Qorv::Vector3 mThrowVelocity;
    uint32_t muLastCollisionSoundTime = 0;
    uint32_t muCollisionSoundInterval = kCollisionSoundIntervalMs;
    EInflictorType meThrower = kInflictorNone;
    float mfTorsoHeight = 0.0f;
    float mfHealth = 100.0f;
    float mfRegenerationDelay = 0.0f;
    EDamageAction meLastDamageAction = kDamageActionPlain;
    EDamageType meLastDamageType = kDamageStandard;
    int32_t miClubUsesLeft = 3;
    float mfTransmogrifyHealth = 0.0f;
    int32_t miTransmogrifyIndex = -1;
    uint32_t muTransmogrifyDespawnStart = 0;
    uint32_t muTransmogrifyDespawnTime = 0;
    int32_t miPKController = -1;
    CAnimObject* mpMesh = nullptr;
    CAnimObject* mpVisual = nullptr;                   // owned
    CGroundFindPhantom* mpGroundFindPhantom = nullptr; // owned
    CGroundFindPhantom* mpShadowPhantom = nullptr;     // owned
    bool mbGroundPhantomInWorld = false;
    bool mbShadowPhantomInWorld = false;
    uint32_t muPropManagerSlot = 0xFFFFFFFFu;
    CGameObject* mpAmbientSound = nullptr; // owned
    CISectOwner mISect;                    // resolves the prop's own movement against the world
    float mfISectRadius = 0.0f;
    float mfSettleMeasure = 0.0f;
    CMotionGroundState mGroundState;
    std::unique_ptr<CTextureSelector> mpTextureSelector;
    std::unique_ptr<CInteractable> mpInteractable;
    std::unique_ptr<CShield> mpShield;
    CEffect* mpThrownEffect = nullptr;  // owned
    CVisual* mpPKCarryEffect = nullptr; // owned
    float mfHoverSpeed = 0.0f;
    struct SShrinkRecord;
    SShrinkRecord* mpShrink = nullptr; // owned, while shrinking or shrunk
    float mfPendingTransmogrifyDamage = 0.0f;
    CVisual* mpTransmogrifyEffect = nullptr; // owned
    CSound* mpTransmogrifySound = nullptr;   // owned

    static CSoundArchetype* spTransmogrifyLoopingSoundArchetype;
    static float sfTransmogrifyDespawnTime;
    static uint32_t suBlockFadeInOnSpawn;
    static ScareHook spScareHook;

private:
    void _removePhantoms();
};
