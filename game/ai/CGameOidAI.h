#pragma once
// The AI actor: the prop that every AI drives (humans, vehicles, bosses), with
// what all of them share. Its engine agent perceives and acts on the game's
// schedule (AIManager); after each perception the actor picks one of eight
// behaviour slots by fear, focus and target kind (UpdateAIState). It keeps
// the object it attends to (the focus, whose destruction it listens for),
// the last thing that scared it, its fear, the last time it was hurt and the
// weapon it owns. Scripts and levels steer all actors at once through the
// class statics: the forced default mode and the behaviour-change callbacks.
//
// Time stamps are game-timer milliseconds compared by unsigned difference;
// they start 2^31 ms in the past, so they read as long expired.
//
// Behaviours are counted (B_Base): each filled slot holds one reference, the
// agent one more for the behaviour it runs. The agent holds the shared
// default behaviour and perception from the start.
//
// Perception (CGameOidAIPerception.cpp) feeds the focus object and the fear:
// a scan every third tick through the spatial grid and one sight ray per
// player's avatar, heard scares, and targets forced by scripts.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObjectListener.h"
#include "game/props/CGameOidProp.h"

class B_Base;
class CNavigationMesh;
class CParamBlockAI_Base;
class CParamBlockAISounds;
class CParamBlockBehavior;
class CParamBlockBehavior_Base;
class CWaypoint;
class CWeapon;
class GameAIAgent;
class P_FocusObject;

// What the focus object is to the actor; perception assigns it.
enum EInterestingObjectType : int32_t
{
    kInterestNone = -1,
    kInterestHostile = 0,
    kInterestDeadBody = 1,
    kInterestFrightenedActor = 2,
    kInterestWalkingActor = 3,
    kInterestUnidentified = 4,
};

class CGameOidAI : public CGameOidProp, public CGameObjectListener
{
public:
    enum EAIBehaviors : int32_t
    {
        kBehaviorNone = -1, // no slot set: the next selection sets one
        kBehaviorDefault = 0,
        kBehaviorInvestigate = 1,
        kBehaviorCombat = 2,
        kBehaviorCombatMech = 3,
        kBehaviorCombatSaucer = 4,
        kBehaviorFlee = 5,
        kBehaviorCustom = 6,
        kBehaviorHypnotized = 7,
        kBehaviorCount = 8,
    };
    enum EFocusObjectPriority : int32_t
    {
        kFocusNone = 0,
        kFocusInterest = 1,
        kFocusHostile = 2,
        kFocusHostileZombie = 3,
        kFocusForced = 4,
    };
    enum EMovingSubState : int32_t
    {
        kMovingWalk0 = 0,
        kMovingWalk = 1,
        kMovingRun = 2,
        kMovingRun2 = 3,
        kMovingBackup = 4, // moves backwards, facing the given yaw
        kMovingRunFear = 5,
        kMovingInvestigate = 6,
        kMovingSwim = 7,
        kMovingCrawl = 8,
        kMovingNone = 9, // and from here on, a subclass's own
    };
    enum : int32_t
    {
        kStateMoving = kStateCount, // the prop's states, then this one
    };
    // The actor's flag byte.
    enum : uint8_t
    {
        kAIFlagBoss = 0x02,
        kAIFlagFleeWhenForcedDefault = 0x04,
        kAIFlagAvatarSeen = 0x08,
        kAIFlagZombie = 0x10,
        kAIFlagForcedFlee = 0x20,
        kAIFlagScaryObject = 0x40,
        kAIFlagReachedDestination = 0x80,
    };

    static constexpr uint32_t kRecentlyDamagedMs = 1000;
    static constexpr uint32_t kFocusDurationMs = 6000;
    static constexpr uint32_t kScaryDurationMs = 6000;
    static constexpr unsigned int kCallbackNameLength = 63;
    static constexpr float kScanHalfHeight = 2.0f;
    static constexpr float kScareHalfExtent = 40.0f; // the reach of heard events
    static constexpr int kMaxQueryResults = 256;
    static constexpr unsigned int kSightLayer = 14; // the static world and solid objects, not decorations

    CGameOidAI();
    QORV_RUNTIME_CLASS(CGameOidAI)
    ~CGameOidAI() override;
    CGameOidAI(const CGameOidAI&) = delete;
    CGameOidAI& operator=(const CGameOidAI&) = delete;

    int GetFaction() const override { return miFaction; }
    bool IsControllable() const override { return false; }
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerAI; }

    // ---- flags ----
    bool IsZombie() const { return (muAIFlags & kAIFlagZombie) != 0; }
    void SetZombie(bool on) { _setAIFlag(kAIFlagZombie, on); }
    // Whether the last scan saw a player's avatar.
    bool IsPlayerSeen() const { return (muAIFlags & kAIFlagAvatarSeen) != 0; }
    void SetPlayerSeen(bool on) { _setAIFlag(kAIFlagAvatarSeen, on); }
    bool IsBoss() const { return (muAIFlags & kAIFlagBoss) != 0; }
    uint8_t GetAIFlags() const { return muAIFlags; }
    // Only a tank whose tuning says so is a turret.
    virtual bool IsTurret() const { return false; }
    // Whether the actor's tuning is a human's marked "Animal".
    bool IsAnimal() const;
    // The class of the actor's tuning that the shrink ray reads: 1 when the
    // tuning counts the actor as an enemy, else 0 (always shrinkable).
    int GetAIClass() const override;

    // ---- driving ----
    // Cars answer these (a human idles through its own AIDesireIdle); any
    // other actor ignores them and stops nobody. Throttle 0 to 1 of the
    // speed, along the yaw.
    virtual void AIDesireDrive(float throttle, float yaw) {}
    virtual void AIDesireDriveFast(float throttle, float yaw) {}
    virtual void AIDesireIdle() {}
    virtual void AllowAutopilot(bool allow) {}
    // How hard the actor is to stop: 10 or more kills a human it touches.
    virtual uint32_t GetDestroyPriority() const { return 0; }

    // ---- slots and behaviours ----
    // Each setter lets the next selection set a slot again (current -1).
    void SetDefaultBehavior(CParamBlockBehavior* block);
    // Equal blocks share one behaviour object; a null block leaves its slot empty.
    void SetCombatBehaviors(CParamBlockBehavior* combat, CParamBlockBehavior* mechCombat,
                            CParamBlockBehavior* saucerCombat);
    // Takes a reference of its own; null empties the slot.
    void GotoCustomBehavior(B_Base* behavior);
    void GotoCustomBehaviorParams(CParamBlockBehavior* block);
    void GotoHypnotizedBehavior(B_Base* behavior);
    void GotoHypnotizedBehaviorParams(CParamBlockBehavior* block);
    // A human holds its hypnotised slot from the hypnosis on, before its next
    // choice runs it, and answers by the slot.
    virtual bool IsHypnotized() const { return miCurrentBehavior == kBehaviorHypnotized; }
    // A finished behaviour empties the current slot, whichever behaviour calls.
    void BehaviorDone(B_Base* behavior);
    // Travels to the destination over the given mesh, else the wander mesh
    // (with neither, nothing happens), as the custom behaviour; interruptible
    // lets combat or flight take over.
    void SetTraveling(const CWaypoint* destination, bool interruptible, bool run, const CNavigationMesh* mesh);
    // Hands the actor to the debug controls' behaviour (B_Debug) as its
    // custom behaviour; nothing outside the game mode.
    virtual void SetDebugBehavior();
    B_Base* GetBehaviorSlot(EAIBehaviors slot) const;
    int GetCurrentBehavior() const { return miCurrentBehavior; }

    // Every actor is held in its default slot (flight allowed when its scary
    // object asked for it).
    static void ForceDefaultBehavior(bool force) { sbForceDefaultBehavior = force; }
    static bool IsDefaultBehaviorForced() { return sbForceDefaultBehavior; }
    // Stores at most 63 characters of name (null: none) as the script function
    // called with the actor whenever it enters the slot; returns the stored name.
    static const char* SetBehaviorChangeScriptCallback(EAIBehaviors slot, const char* name);
    static const char* GetBehaviorChangeScriptCallback(EAIBehaviors slot);
    // The callbacks and the forced default belong to the level's script: a
    // flushed level's must not act in the next level, nor survive into its
    // re-run script.
    static void FlushLevel();

    // ---- perception and selection ----
    // The periodic scan: clears the avatar-seen flag, drops a stale focus,
    // then senses the actors around and the players' avatars.
    void CalculateInterestingObjects();
    // Picks the slot for what the actor perceives and fears, and sets it.
    virtual void UpdateAIState();
    // A perceived object as a focus candidate and, when hostile, fear.
    virtual void SeeObject(CGameOid* object, EInterestingObjectType type, float distSquared,
                           EFocusObjectPriority priority);
    EInterestingObjectType _getInterestingObjectType(const CGameOid* object, float distSquared,
                                                     EFocusObjectPriority& priority) const;
    // Frightens every local AI actor near the point at once; heard: no view cone, no sight ray.
    static void InstantaneousScaryObject(const Qorv::Vector3& position, float fear, bool additive, CGameOid* source,
                                         float rangeScale, bool fleeWhenForcedDefault);
    void SeeObjectInstantaneous(const Qorv::Vector3& position, float fear, bool additive, CGameOid* source,
                                float rangeScale, bool fleeWhenForcedDefault);
    void ForceAttackObject(CGameOid* object);
    void ForceFleeFromObject(CGameOid* object);
    // The current avatar of the player becomes the forced target; an index
    // outside the player list does nothing (logged).
    void ForceAlertHostile(int player);
    // True when the ray from the eyes to the target is blocked; the game
    // object hit (or null) goes to hit. With ignoreFocus, the focus object
    // blocks nothing.
    bool LineOfSightCheck(float eyeHeight, const Qorv::Vector3& target, CGameOid** hit, bool ignoreFocus) const;
    bool LineOfSightCheckDirection(float eyeHeight, const Qorv::Vector3& direction, CGameOid** hit) const;
    // The first hit of the segment on the layer (system group 0): its point
    // and the game object owning the body hit (or null). False on a miss.
    static bool RayCast(const Qorv::Vector3& from, const Qorv::Vector3& to, unsigned int layer, CGameOid** hit,
                        Qorv::Vector3& hitPoint);
    // Sight rays cast by the scans since the count was last cleared.
    static uint32_t suSightRayCount;
    // A non-null object becomes the actor's forced target, attacked at every
    // perception with nothing else perceived (and the mech fled when the
    // flag says so); null gives the shared perception back. The forced
    // target's process in place before is destroyed, also when it is the
    // caller.
    void SetOverrideHostile(CGameOid* object, bool fleeFromGorbo);
    // The actor's focus while its type is hostile and it is not a zombie and
    // the object lives; else any object whose faction differs from the
    // actor's, where either is 3 or neither is 0.
    bool IsHostile(const CGameOid* object) const;

    // ---- focus, fear and damage ----
    CGameOid* GetMostInterestingObject() const { return mpFocusObject; }
    EInterestingObjectType GetMostInterestingObjectType() const { return meFocusType; }
    EFocusObjectPriority GetFocusPriority() const { return meFocusPriority; }
    uint32_t GetFocusTime() const { return muFocusTime; }
    // The largest finite float without a focus object.
    float CalculateMostInterestingObjectDistSquared() const;
    // The hostile or dead focus object's position, else the scary object's;
    // false with neither.
    bool GetScaryObjectPosition(Qorv::Vector3& out) const;
    void ForgetAboutFocusObject();
    float GetFear() const { return mfFear; }
    float GetScaryAmount() const { return mfScaryAmount; }
    bool HasScaryObject() const { return (muAIFlags & kAIFlagScaryObject) != 0; }
    const Qorv::Vector3& GetScaryPosition() const { return mScaryPosition; }
    uint32_t GetScaryTime() const { return muScaryTime; }
    uint32_t GetLastDamageTime() const { return muLastDamageTime; }
    bool GetRecentlyDamaged() const;
    // The reached-destination event goes out at the next pre-collide update.
    void NotifyReachedDestination() { _setAIFlag(kAIFlagReachedDestination, true); }
    void OnGameObjectDestroyed(CGameObject* object) override;

    // ---- parameters ----
    // Copies the block's faction; null keeps it.
    virtual void SetAIParameterBlock(const CParamBlockAI_Base* block);
    const CParamBlockAI_Base* GetAIParameterBlock() const { return mpAIParams; }
    virtual void SetAISoundsParamBlock(const CParamBlockAISounds*) {}
    void SetWanderNavigationMesh(const CNavigationMesh* mesh) { mpWanderMesh = mesh; }
    const CNavigationMesh* GetWanderNavigationMesh() const { return mpWanderMesh; }
    // Owned from now on; the old one is destroyed.
    void SetWeapon(CWeapon* weapon);
    CWeapon* GetWeapon() const { return mpWeapon; }
    int GetAttackedAvatarMode() const { return miAttackedAvatarMode; }
    int GetMovingSubState() const { return miMovingSubState; }
    void SetMovingSubState(int state) { miMovingSubState = state; }
    void SetStartWaypoint(const CWaypoint* waypoint) { mpStartWaypoint = waypoint; }
    const CWaypoint* GetStartWaypoint() const { return mpStartWaypoint; }
    float GetAimPitch() const { return mfAimPitch; }
    float GetAimDistance() const { return mfAimDistance; }

    // ---- aiming ----
    // The weapon's projectile speeds (1 without a weapon) and gravity (false without one).
    float GetBaseProjectileSpeed() const;
    float GetMaxProjectileSpeed() const;
    bool IsProjectileUsingGravity() const;
    // The block's lead factor for the attacked avatar kind; 0 without a block.
    float GetLeadFactor() const;
    // A unit direction of yaw and pitch, each moved by a uniform draw in
    // [-spread, spread); the pitch is clamped to +-pi/2, the yaw not wrapped.
    void _getAimDirectionFromAngles(Qorv::Vector3& out, float yaw, float pitch, float spreadYaw, float spreadPitch);
    // The shot leaving the weapon: the aim yaw and pitch with the weapon's
    // distance correction and the block's inaccuracy for the attacked avatar kind.
    virtual void _calculateAimDirection(Qorv::Vector3& out);
    // Turns current towards target: a fifth of the remaining difference when it
    // is below 5 steps, else one step; the result lies in [-pi, pi].
    static float _getDampedAngle(float target, float current, float maxStep);

    // ---- prop ----
    void Shrink(int shrinker) override;
    void PreCollideUpdate(float dt) override;
    void PostCollideUpdate(float dt) override;

    // Null only when there was no memory for it (logged).
    GameAIAgent* GetAgent() const { return mpAgent; }
    P_FocusObject* GetFocusProcess() const { return mpFocusProcess; }
    // The actor's name as log lines give it.
    const char* GetAIName() const { return _getAIName(); }
    // Where the actor is, kept up to date: for followers of its position (path finders).
    const Qorv::Vector3& GetPositionReference() const { return mPosition; }

    static EventDefinition sReachedDestinationEvent; // "ReachedDestination"
    static EventDefinition sSpecialAnimEvent;        // "SpecialAnimDone", sent by the subclasses

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    EMotionScheme _getMotionSchemeForState(int state) const override;
    void _onLeaveState() override;
    void _onEnterState() override;
    void _manageState(float dt) override;
    void _deleteWeapons() override;

    virtual B_Base* _createInvestigateBehavior() { return nullptr; }
    virtual B_Base* _createFleeBehavior() { return nullptr; }
    virtual void _onAggroYell() {}
    virtual void _onAttackingAvatarSet();
    // For log lines.
    virtual const char* _getAIName() const { return GetName(); }
    // Puts the agent on the game's schedule (once AIManager has one); warns
    // when the schedule is full.
    void _enableAgent();
    void _disableAgent();

    // Gives the slot's behaviour to the agent when it differs from the current
    // one, calling the slot's script callback first.
    void _setBehavior(EAIBehaviors slot);
    void _setFocusObject(CGameOid* object, float distSquared, EInterestingObjectType type,
                         EFocusObjectPriority priority);
    void _setScaryObject(const Qorv::Vector3& position, float amount, bool additive, bool forceFlee,
                         bool fleeWhenForcedDefault);
    void _setAIFlag(uint8_t flag, bool on)
    {
        muAIFlags = static_cast<uint8_t>(on ? (muAIFlags | flag) : (muAIFlags & ~flag));
    }

    int32_t miMovingSubState = kMovingNone;
    float mfAimPitch = 0.0f; // radians
    float mfAimDistance = 0.0f;
    int32_t miFaction = 0;
    uint8_t muAIFlags = 0;

    // Stores a behaviour whose reference the slot takes over.
    void _storeSlot(EAIBehaviors slot, B_Base* behavior);

private:
    // Releases the slot's reference and empties it.
    void _releaseSlot(EAIBehaviors slot);
    void _gotoSlotBehavior(EAIBehaviors slot, B_Base* behavior);
    void _sendReachedDestination();
    // Calls the level script's function with this actor.
    void _callScript(const char* function);
    void _updateFear(float dt);
    bool _isSensed(const Qorv::Vector3& offset, float distSquared, float awarenessSquared, float peripheralSquared,
                   const Qorv::Vector3& facing) const;
    void _scanPlayers(const Qorv::Vector3& position, const Qorv::Vector3& facing);

    GameAIAgent* mpAgent = nullptr;
    B_Base* mapBehaviors[kBehaviorCount] = {};
    int32_t miCurrentBehavior = kBehaviorNone;
    P_FocusObject* mpFocusProcess = nullptr;
    const CParamBlockAI_Base* mpAIParams = nullptr;
    const CNavigationMesh* mpWanderMesh = nullptr;
    CWeapon* mpWeapon = nullptr;
    const CWaypoint* mpStartWaypoint = nullptr;
    uint32_t muLastDamageTime = 0;
    uint32_t muRecentlyDamagedTime = kRecentlyDamagedMs;
    CGameOid* mpFocusObject = nullptr;
    uint32_t muFocusTime = 0;
    EFocusObjectPriority meFocusPriority = kFocusNone;
    EInterestingObjectType meFocusType = kInterestNone;
    uint32_t muScaryTime = 0;
    uint32_t muScaryDuration = kScaryDurationMs;
    Qorv::Vector3 mScaryPosition;
    float mfScaryAmount = 0.0f;
    float mfFear = 0.0f;
    int32_t miAttackedAvatarMode = 0;
    bool mbEmptyDefaultReported = false;

    static bool sbForceDefaultBehavior;
    static char sacBehaviorCallbacks[kBehaviorCount][kCallbackNameLength + 1];

    // The moving state: nothing on entry or per tick; leaving it stops the moving.
    void OnMovingEnter() {}
    void OnMoving(float) {}
    void OnMovingLeave() { miMovingSubState = kMovingNone; }
};
