#pragma once
// The AI actor's part of a prop: its engine agent, through which it perceives
// and acts on the game's schedule (AIManager), and what the game's zones and
// mission helpers ask of an AI actor: whether it is a zombie, a turret or an
// animal, whether it sees the player, and its debug behaviour. A least body:
// AI actors answer GetAs for this class with their own instance, and call
// _enableAgent and _disableAgent from their own enable and disable.
//
// The agent holds the shared default perception and behaviour from the start;
// a forced target (SetOverrideHostile) gets a perception process of its own,
// owned here.
//
// Perception (CGameOidAIPerception.cpp) feeds the focus object and the fear:
// a scan every third tick through the spatial grid and one sight ray per
// player's avatar, heard scares, and targets forced by scripts. An actor
// reaches its prop through GetAIProp; one without a prop perceives nothing.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CRuntimeTypeInfo.h"

class B_Base;
class CGameObject;
class CGameOid;
class CGameOidProp;
class CParamBlockAI_Base;
class CParamBlockAISounds;
class CParamBlockBehavior;
class GameAIAgent;
class P_FocusObject;

class CGameOidAI
{
public:
    CGameOidAI();
    virtual ~CGameOidAI();
    CGameOidAI(const CGameOidAI&) = delete;
    CGameOidAI& operator=(const CGameOidAI&) = delete;

    bool IsZombie() const { return mbZombie; }
    bool IsTurret() const { return mbTurret; } // tanks only
    bool IsAnimal() const { return mbAnimal; } // humans only
    bool IsPlayerSeen() const { return mbPlayerSeen; }
    // The class of the actor's tuning that the shrink ray reads: 0 always
    // shrinkable, 1 an enemy, any other never; 0 until AI tuning sets it.
    int GetAIClass() const { return miAIClass; }
    // Hands the actor to the debug controls' behaviour. A least body: it
    // says once that the behaviour is not there yet and records each call.
    void SetDebugBehavior();

    // ---- selection (least body: traced) ----
    virtual void UpdateAIState();
    // A non-null object becomes the actor's forced target, attacked at every
    // perception with nothing else perceived (and the mech fled when the
    // flag says so); null gives the shared perception back. The forced
    // target's process in place before is destroyed, also when it is the
    // caller.
    void SetOverrideHostile(CGameOid* object, bool fleeFromGorbo);

    // Null only when there was no memory for it (logged).
    GameAIAgent* GetAgent() const { return mpAgent; }
    P_FocusObject* GetFocusProcess() const { return mpFocusProcess; }

    static inline CRuntimeTypeInfo s_ClassInfo{"CGameOidAI"};

    bool mbZombie = false;
    bool mbTurret = false;
    bool mbAnimal = false;
    bool mbPlayerSeen = false;
    int miAIClass = 0;

protected:
    // Puts the agent on the game's schedule (once AIManager has one); the
    // actor's name goes into the warning when the schedule is full.
    void _enableAgent();
    // Takes the agent off the schedule.
    void _disableAgent();
    // For log lines.
    virtual const char* _getAIName() const { return "an AI actor"; }

    // ---- tuning, behaviour slots, focus and fear, perception ----
public:
    enum EInterestingObjectType
    {
        kInterestNone = -1,
        kInterestHostile = 0,
        kInterestDeadBody = 1,
        kInterestFrightened = 2,
        kInterestWalking = 3,
        kInterestUnidentified = 4,
    };
    enum EFocusObjectPriority
    {
        kPriorityNone = 0,
        kPriorityInterest = 1,
        kPriorityHostile = 2,
        kPriorityHostileZombie = 3,
        kPriorityForced = 4,
    };
    enum EAIBehaviors
    {
        kSlotDefault,
        kSlotInvestigate,
        kSlotCombat,
        kSlotCombatMech,
        kSlotCombatSaucer,
        kSlotFlee,
        kSlotCustom,
        kSlotHypnotized,
        kSlotCount
    };
    enum EMovingSubState
    {
        kMovingWalk = 1,
        kMovingRunFear = 5,
        kMovingNone = 9,
    };
    enum : uint8_t
    {
        kAIFlagFleeWhenForcedDefault = 0x04,
        kAIFlagAvatarInSight = 0x08,
        kAIFlagFleeForced = 0x20,
        kAIFlagScaryObject = 0x40,
    };
    static constexpr uint32_t kFocusDurationMs = 6000;
    static constexpr float kScanHalfHeight = 2.0f;
    static constexpr float kScareHalfExtent = 40.0f; // the reach of heard events
    static constexpr int kMaxQueryResults = 256;
    static constexpr unsigned int kSightLayer = 14; // the static world and solid objects, not decorations

    // The prop this actor is; null for an actor without one.
    virtual CGameOidProp* GetAIProp() { return nullptr; }
    virtual const CGameOidProp* GetAIProp() const { return nullptr; }

    // Stores the block (not owned) and takes its faction.
    virtual void SetAIParameterBlock(const CParamBlockAI_Base* block);
    virtual void SetAISoundsParamBlock(const CParamBlockAISounds*) {}
    const CParamBlockAI_Base* GetAIParameterBlock() const { return mpAIParams; }
    int GetAIFaction() const { return miAIFaction; }

    // Slot 0 gets the block's behaviour (the block must make one).
    void SetDefaultBehavior(CParamBlockBehavior* block);
    // Slots 2 to 4; one behaviour object serves the slots whose blocks are the same.
    void SetCombatBehaviors(CParamBlockBehavior* combat, CParamBlockBehavior* mechCombat,
                            CParamBlockBehavior* saucerCombat);
    // Slot 6 gets the block's behaviour (empty when it makes none).
    void GotoCustomBehaviorParams(CParamBlockBehavior* block);
    B_Base* GetBehaviorSlot(EAIBehaviors slot) const { return mSlots.mapSlots[slot]; }

    CGameOid* GetMostInterestingObject() const { return mFocus.mpObject; }
    void ForgetAboutFocusObject() { _setFocusObject(nullptr, 0.0f, kInterestNone, kPriorityNone); }
    int GetMostInterestingObjectType() const { return miFocusType; }
    int GetFocusPriority() const { return miFocusPriority; }
    // Squared distance to the focus object; the largest float without one.
    float CalculateMostInterestingObjectDistSquared() const;
    float GetFear() const { return mfFear; }
    bool HasScaryObject() const { return (muAIFlags & kAIFlagScaryObject) != 0; }
    const Qorv::Vector3& GetScaryPosition() const { return mScaryPosition; }
    float GetScaryAmount() const { return mfScaryAmount; }
    uint8_t GetAIFlags() const { return muAIFlags; }
    int GetMovingSubState() const { return miMovingSubState; }
    void SetMovingSubState(int state) { miMovingSubState = state; }

    // Hostile: the living hostile focus of an actor that is no zombie, or
    // another faction where either is 3 or neither is 0.
    bool IsHostile(const CGameOid* object) const;
    // The periodic scan: clears the avatar-in-sight flag, drops a stale
    // focus, then senses the actors around and the players' avatars.
    void CalculateInterestingObjects();
    // A perceived object as a focus candidate and, when hostile, fear.
    virtual void SeeObject(CGameOid* object, int type, float distSquared, int priority);
    int _getInterestingObjectType(const CGameOid* object, float distSquared, int& priority) const;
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

protected:
    void _setFocusObject(CGameOid* object, float distSquared, int type, int priority);
    void _setScaryObject(const Qorv::Vector3& position, float amount, bool additive, bool forceFlee,
                         bool fleeWhenForcedDefault);

private:
    // Hears the focus object's destruction, so a destroyed focus is never read.
    struct SFocusListener : public CGameObjectListener
    {
        explicit SFocusListener(CGameOidAI* owner) : mpOwner(owner) {}
        ~SFocusListener();
        SFocusListener(const SFocusListener&) = delete;
        SFocusListener& operator=(const SFocusListener&) = delete;
        void Set(CGameOid* object);
        void OnGameObjectDestroyed(CGameObject* object) override;
        CGameOidAI* mpOwner;
        CGameOid* mpObject = nullptr;
    };
    // The behaviour slots; each holds one reference.
    struct SSlots
    {
        SSlots() = default;
        ~SSlots();
        SSlots(const SSlots&) = delete;
        SSlots& operator=(const SSlots&) = delete;
        void Put(EAIBehaviors slot, B_Base* behavior); // takes the caller's reference
        B_Base* mapSlots[kSlotCount] = {};
    };
    // Game time 2^31 ms ago: a stamp that reads as long expired.
    static uint32_t _longAgoMs();
    bool _isSensed(const Qorv::Vector3& offset, float distSquared, float awarenessSquared, float peripheralSquared,
                   const Qorv::Vector3& facing) const;
    void _scanPlayers(const Qorv::Vector3& position, const Qorv::Vector3& facing);

    const CParamBlockAI_Base* mpAIParams = nullptr;
    int miAIFaction = 0;
    SSlots mSlots;
    int miCurrentSlot = -1;
    SFocusListener mFocus{this};
    uint32_t muFocusTime = _longAgoMs();
    int miFocusPriority = kPriorityNone;
    int miFocusType = kInterestNone;
    uint32_t muScaryTime = _longAgoMs();
    Qorv::Vector3 mScaryPosition;
    float mfScaryAmount = 0.0f;
    float mfFear = 0.0f;
    uint8_t muAIFlags = 0;
    int miMovingSubState = kMovingNone;

private:
    GameAIAgent* mpAgent = nullptr;
    P_FocusObject* mpFocusProcess = nullptr;
};
