#pragma once
// The game's kinds of trigger zone, each made by class name from the level:
// - CQexTriggerZone reacts to one kind of actor only and runs its callbacks
//   with an entering on-foot alien as the scripts' contextual alien;
// - CTriggerZoneNPCDetect fires "PlayerSeen" once when the player is seen
//   while something is inside, and "PlayerNotSeen" once when no longer seen;
// - CTriggerZoneOutOfBounds counts each player's avatars inside; that
//   player's COutOfBoundsManager warns the script at once and kills the
//   current avatar after 20 s outside the map;
// - CTriggerZoneSpecialAbduction tells the saucer where drained abductees go.
// Main thread only.
#include <cstdint>

#include "framework/object/EventDefinition.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
class Event;
}

class CGameOid;
class CLocatable;

class CQexTriggerZone : public CTriggerZone
{
public:
    // "Detect Type": who the zone reacts to; any other value: nobody.
    enum EDetectType : int32_t
    {
        kDetectZeth = 0,
        kDetectAI = 1,
        kDetectGorbo = 2,
        kDetectUfo = 3,
        kDetectProp = 4,
        kDetectAnyActor = 5,
    };
    // "AI Type 2": which AI actors pass with kDetectAI; 8 and more: all.
    enum EAIType : int32_t
    {
        kAIAny = 0,
        kAIHumanNotZombie = 1,
        kAIHumanDead = 2,
        kAICar = 3,
        kAITank = 4,
        kAITurret = 5,
        kAIZombie = 6,
        kAIHumanNotAnimal = 7,
    };

    CQexTriggerZone() = default;
    // It keeps the plain zone's identity: scripts and events see a CTriggerZone.
    QORV_PLACEABLE_FACTORY(CQexTriggerZone)

    uint32_t GetDefaultCollisionLayer() const override;
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;

    bool Filter(CRigidBodyOwner* body) const;
    bool FilterAI(CGameOid* oid) const;

    QORV_CLASS_PROPERTY_LIST(CQexTriggerZone)

    int32_t miDetectType = kDetectZeth; // "Detect Type"
    int32_t miAIDetectType = 0;         // "AI Detect Type": a designer type; 0 any
    int32_t miAIType = kAIAny;          // "AI Type 2"

private:
    // Runs the plain zone's handler for a body that passes the filter, with an
    // on-foot alien made the scripts' contextual alien around it.
    void _passOn(CRigidBodyOwner* other, bool entering);
};

class CTriggerZoneNPCDetect : public CTriggerZone
{
public:
    CTriggerZoneNPCDetect() = default;
    QORV_PLACEABLE_CLASS(CTriggerZoneNPCDetect)
    ~CTriggerZoneNPCDetect() override;

    uint32_t GetDefaultCollisionLayer() const override { return 15; }
    void BodyEnter(CRigidBodyOwner* other) override;

    bool IsPlayerSeen() const { return mbPlayerSeen; }
    bool IsTriggered() const { return mbTriggered; }
    uint64_t GetPlayerSeenEventID() const { return MakeEventID(sPlayerSeenEvent); }
    uint64_t GetPlayerNotSeenEventID() const { return MakeEventID(sPlayerNotSeenEvent); }

    static EventDefinition sPlayerSeenEvent;
    static EventDefinition sPlayerNotSeenEvent;

protected:
    uint32_t _onLink() override;

private:
    static void _onHeatPlayerSeen(Qorv::Event& event, void* zone);
    static void _onHeatPlayerNotSeen(Qorv::Event& event, void* zone);
    void _triggerOn();
    void _triggerOff();
    void _fire(const EventDefinition& definition);

    bool mbPlayerSeen = false;
    bool mbTriggered = false;
    // The heat manager's event ids the zone listens to (0: none placed at link).
    uint64_t muHeatSeenID = 0;
    uint64_t muHeatNotSeenID = 0;
};

class CTriggerZoneOutOfBounds : public CTriggerZone
{
public:
    CTriggerZoneOutOfBounds() = default;
    QORV_PLACEABLE_CLASS(CTriggerZoneOutOfBounds)

    uint32_t GetDefaultCollisionLayer() const override { return 15; }
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;
};

// One per local player: counts that player's avatars in out-of-bounds zones,
// by avatar mode (0 on foot, 1 saucer, 2 mech), and is in the update manager
// while any count is above 0.
class COutOfBoundsManager : public CUpdateObject
{
public:
    static constexpr int kModeCount = 3;
    static constexpr uint32_t kGracePeriodMs = 20000;

    COutOfBoundsManager();
    ~COutOfBoundsManager() override = default;

    // The manager of local player 0 or 1; null for any other index.
    static COutOfBoundsManager* Instance(int player);

    void IncreaseCount(int mode);
    void DecreaseCount(int mode);
    int GetCount(int mode) const { return mode >= 0 && mode < kModeCount ? maiCounts[mode] : 0; }
    bool IsWarned() const { return mbWarned; }
    // Back to no counts, unwarned and out of the update manager.
    void Reset();
    // A level's end: its zones go without reporting their occupants leaving.
    static void FlushLevel();

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

private:
    int _total() const { return maiCounts[0] + maiCounts[1] + maiCounts[2]; }

    int maiCounts[kModeCount] = {0, 0, 0};
    uint32_t muWarningTime;
    uint32_t muGracePeriod = kGracePeriodMs;
    bool mbWarned = false;
    int miPlayer = 0;

    static COutOfBoundsManager saInstance[2];
};

class CTriggerZoneSpecialAbduction : public CTriggerZone
{
public:
    CTriggerZoneSpecialAbduction() = default;
    QORV_PLACEABLE_CLASS(CTriggerZoneSpecialAbduction)

    uint32_t GetDefaultCollisionLayer() const override { return 15; }
    void BodyEnter(CRigidBodyOwner* other) override;
    void BodyLeave(CRigidBodyOwner* other) override;

    CLocatable* GetDrainEndPoint() const { return mpDrainEndPoint; }

    QORV_CLASS_PROPERTY_LIST(CTriggerZoneSpecialAbduction)

    CLocatable* mpDrainEndPoint = nullptr; // "Drain End Point Loc", required

protected:
    uint32_t _onLink() override;
};
