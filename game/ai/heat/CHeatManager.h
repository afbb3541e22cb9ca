#pragma once
// The world's alert level and everything it drives. The heat value rises with
// the players' mayhem and decays while nobody sees them; the heat level (0..4)
// follows it through per-avatar thresholds with 1.5 of hysteresis, one step a
// tick, rises held by a delay and drops at once. The same object keeps the
// table of everything spawned around the players, its caps per kind and
// avatar mode, the spawn rings (donuts) and the despawning rules.
//
// One is placed per playable level; the newest one answers Instance(), and a
// destroyed one clears the answer only while it is the one answering. Game
// time is the game clock's milliseconds. Main thread only.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/EventDefinition.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CGameClockTimer.h"
#include "game/state/CPlayer.h"

namespace Qorv {
namespace Memory {
class Token;
}
} // namespace Qorv

class CBasePropArchetype;
class CGameOidProp;
class CSoundArchetype;
class CSpawnPoint;
class CSpawner;

class CHeatManager : public CNamedObject, public CGameObjectListener
{
public:
    enum EHeatType : uint32_t
    {
        kHeatCivilianBiped = 0,
        kHeatEnemyBiped = 1,
        kHeatCivilianVehicle = 2,
        kHeatEnemyVehicle = 3,
        kHeatTurret = 4,
        kHeatParked = 5,
        kHeatNone = 6,
        kHeatTypeCount = 7,
    };
    enum EHeatState : int32_t
    {
        kHeatLevel0 = 0,
        kHeatLevel4 = 4,
    };
    enum ERadiusSet : int
    {
        kRadiusOnFoot = 0,
        kRadiusMech = 1,
        kRadiusSaucer = 2,
        kRadiusCutscene = 3,
        kRadiusSetCount = 4,
    };

    static constexpr int kMaxHeatLevel = 4;
    static constexpr float kHysteresis = 1.5f;
    static constexpr uint32_t kAvatarSeenHoldMs = 500;
    static constexpr uint32_t kModeCount = 3;
    static constexpr uint32_t kMaxSpawnPoints = 150;
    static constexpr uint32_t kMaxUnitCap = 256; // objects of one kind alive at once
    static constexpr uint32_t kMaxSpawnPointsForInit = 600;
    static constexpr uint32_t kParkedCap = 20;
    static constexpr uint32_t kExtraTableRoom = 50;
    static constexpr uint32_t kMaxUnionsPerQuery = 256;

    struct SSpawnedInfo
    {
        CGameOidProp* mpProp = nullptr;
        float mfOutOfViewTime = 0.0f;
        EHeatType meCountedType = kHeatNone;
        EHeatType meHeatType = kHeatNone;
        CSpawner* mpSpawner = nullptr;
        int32_t miSpawnPointIndex = -1;
        bool mbSpawnLock = false;
        bool mbRegenerateWhenDead = false;
        bool mbRegenerateWhenAlive = false;
        bool mbCountedAsOwnType = true;
    };

    struct SSpawnBreakInfo
    {
        uint32_t muKillCount = 0;
        uint32_t muKillsNeeded = 0;
        float mfTimeBetweenKills = 1.0f;
        float mfBreakTime = 1.0f;
        CGameClockTimer mLastKill;
        CGameClockTimer mBreak;
        bool mbActive = false;
    };

    CHeatManager();
    QORV_PLACEABLE_CLASS(CHeatManager)
    QORV_CLASS_PROPERTY_LIST(CHeatManager)
    ~CHeatManager() override;

    // The newest heat manager, or null before one is made.
    static CHeatManager* Instance() { return spInstance; }

    // At the end of a run with debug logging: the spawn area unions the
    // spatial grid holds within each local player's outer radius.
    static void LogRunEnd();

    // ---- heat value and level ----
    void Update(float dt);
    // No clamping here: the next update clamps.
    void AddHeat(float amount);
    // Sets the level (at most 4) and puts the heat value in the middle of the
    // band of the level that results.
    void SetHeatLevel(unsigned int level, bool quiet, bool force);
    void AdjustThresholdsForAvatar(CPlayer::EAvatarMode mode);
    void NoteAvatarSeen();
    int GetHeatLevel() const { return miHeatLevel; }
    float GetHeatValue() const { return mfHeat; }
    bool IsAvatarSeen() const { return mbAvatarSeen; }
    const float* GetActiveThresholds() const { return mpActiveThresholds; }
    uint64_t GetPlayerSeenEventID() const { return MakeEventID(sPlayerSeenEvent); }
    uint64_t GetPlayerNotSeenEventID() const { return MakeEventID(sPlayerNotSeenEvent); }

    static EHeatType GetHeatTypeFromArchetype(CBasePropArchetype* archetype);

    // ---- spawned objects ----
    CGameOidProp* SpawnProp(CBasePropArchetype* archetype, const Qorv::Vector3& pos, Qorv::Quat rot,
                            unsigned char& textureCounter, CSpawner* spawner, bool spawnLock, bool regenWhenDead,
                            bool regenWhenAlive, int spawnPointIndex);
    CGameOidProp* SpawnProp(CBasePropArchetype* archetype, const Qorv::Vector3& pos, float yaw,
                            unsigned char& textureCounter, CSpawner* spawner, bool spawnLock, bool regenWhenDead,
                            bool regenWhenAlive, int spawnPointIndex);
    // False when the table had no room left even after the emergency despawn.
    bool OnSpawnForce(CGameOidProp* prop, EHeatType type);
    void ChangeHeatType(CGameOidProp* prop, EHeatType type);
    void OnGameObjectDestroyed(CGameObject* object) override;

    void SetUnitCap(EHeatType type, unsigned int cap, CPlayer::EAvatarMode mode);
    void SetVehicleCap(unsigned int cap, CPlayer::EAvatarMode mode);
    void SetBipedCap(unsigned int cap, CPlayer::EAvatarMode mode);
    unsigned int GetCap(EHeatType type) const;
    unsigned int GetTotalCarCap() const;
    unsigned int GetTotalBipedCap() const;
    unsigned int GetTotalTurretCap() const;
    void GetMaxCaps(unsigned int& bipeds, unsigned int& vehicles, unsigned int& turrets) const;
    unsigned int GetMaxSpawnNum() const;
    bool IsCapHit(EHeatType type) const;
    bool IsSpawnBreakActive(EHeatType type) const;

    bool DespawnBehind(EHeatType type);
    bool ForceDespawn(CGameOidProp* prop);
    void DespawnAll();
    bool SwitchSpawnLock(CGameOidProp* prop, bool lock);
    void EnableSpawnedObjects(bool on);
    void EnableSpawnedHumans(bool on);
    void EnableSpawnedCars(bool on);

    void RegisterSpawnPoint(CSpawnPoint* point);
    void UnregisterSpawnPoint(CSpawnPoint* point);
    // The spawner is going: what it made outlives it and regenerates nothing.
    void ForgetSpawner(const CSpawner* spawner);
    void RegisterSpawnPointForInit(CSpawnPoint* point);
    void InitializeSpawnPoints();

    // Squared radii of the player's ring by its avatar mode (the cutscene set
    // during a cutscene); -1 for a mode outside 0..2.
    float GetOuterRadiusSqr(int player) const;
    float GetOuterRadiusForCarsSqr(int player) const;
    float GetInnerRadiusSqr(int player) const;
    float GetInnerRadiusForCarsSqr(int player) const;
    float GetInnerBackRadiusSqr(int player) const;
    // 0 inside the inner radius, 1 in the ring, 2 beyond the outer radius.
    int CalcPlayerDonutPos(int player, const Qorv::Vector3& pos, const EHeatType& type) const;
    bool IsInPlayerSpawnRegion(const Qorv::Vector3& pos, const EHeatType& type, bool allowInside) const;
    bool IsDonutOrientedTowardMovement() const;
    // Where the player's ring is centred; false when it has no centre.
    static bool GetPlayerSpawnCentre(int player, Qorv::Vector3& out);

    void BeginCutscene();
    void EndCutscene();
    // Set when a player respawns: the next spawned-object update despawns at once.
    void SetPlayerRespawned() { mbDespawnImmediately = true; }

    uint32_t GetSpawnedCount() const { return muSpawnedCount; }
    const SSpawnedInfo* GetSpawned(uint32_t index) const
    {
        return index < muSpawnedCount ? &mpSpawned[index] : nullptr;
    }
    uint32_t GetTableCapacity() const { return muTableCapacity; }
    uint32_t GetLiveCount(EHeatType type) const { return type < kHeatTypeCount ? mauLive[type] : 0; }
    uint32_t GetDeadCount(EHeatType type) const { return type < kHeatTypeCount ? mauDead[type] : 0; }
    uint32_t GetUnitCap(EHeatType type, CPlayer::EAvatarMode mode) const
    {
        return type < kHeatTypeCount && static_cast<uint32_t>(mode) < kModeCount ? mauUnitCap[mode][type] : 0;
    }
    const SSpawnBreakInfo& GetSpawnBreak(EHeatType type) const
    {
        return type == kHeatEnemyVehicle ? mVehicleBreak : mBipedBreak;
    }
    uint32_t GetSpawnPointCount() const { return muSpawnPointCount; }

    // Written directly by scripts and the respawn manager.
    int32_t miMaxHeatLevel = kMaxHeatLevel;
    int32_t miMinHeatLevel = 0;
    bool mbSpawningEnabled = true;
    bool mbDespawnImmediately = false;

    static EventDefinition sPlayerSeenEvent;    // "PlayerSeen"
    static EventDefinition sPlayerNotSeenEvent; // "PlayerNotSeen"
    static Qorv::Memory::Token sMemToken;       // "Heat Manager"

protected:
    uint32_t _onPostStuff() override;
    // Fails when a threshold table does not rise strictly.
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override { CGameObject::_onEnable(); }
    void _onDisable() override { CGameObject::_onDisable(); }

private:
    void _updateHeatState(float dt);
    void _setHeatLevel(int level, bool quiet, bool force);
    void _sendSeenEvent(const EventDefinition& definition);
    static bool _thresholdsRise(const float* table);

    void _updateSpawnedObjects(float dt);
    void _updateSpawnBreaks();
    void _updateSpawnAreas(float dt);
    void _updateDeadCount();
    void _updateCivilianCaps();
    int _radiusSet(int player) const;
    int _CalcPlayerDonutPos(int player, const EHeatType& type, const Qorv::Vector3& pos) const;
    int _findEntry(const CGameObject* object, bool last) const;
    bool _append(CGameOidProp* prop, EHeatType type, CSpawner* spawner, int pointIndex, bool lock, bool regenDead,
                 bool regenAlive);
    void _regenerate(const SSpawnedInfo& entry);
    void _removeEntry(uint32_t index);
    void _despawn(uint32_t index, bool immediate);
    void _despawn(uint32_t index) { _despawn(index, mbDespawnImmediately); }
    bool _despawn(uint32_t count, EHeatType type);
    bool _emergencyDespawnForType(EHeatType type);
    bool _isProtected(const SSpawnedInfo& entry) const;
    static bool _isBodySnatched(const CGameOidProp* prop);
    static bool _isThrownHuman(CGameOidProp* prop);
    static bool _isVisibleInFirstView(const CGameOidProp* prop);
    unsigned int _average(const uint32_t* perMode) const;
    void _moveCount(SSpawnedInfo& entry, EHeatType to);

    static CHeatManager* spInstance;

    CSpawnPoint* mapSpawnPoints[kMaxSpawnPoints] = {};
    uint32_t muSpawnPointCount = 0;
    CSpawnPoint** mppSpawnPointsForInit = nullptr;
    uint32_t muSpawnPointsForInitCount = 0;
    uint32_t mauTotalBipedCap[kModeCount] = {};
    uint32_t mauTotalVehicleCap[kModeCount] = {};
    float mfMultiplayerCapMultiplier = 1.0f;
    SSpawnedInfo* mpSpawned = nullptr;
    uint32_t muSpawnedCount = 0;
    uint32_t muTableCapacity = 0;
    uint32_t mauDead[kHeatTypeCount] = {};
    float mfDespawnDelay = 0.0f;
    // Radius sets by ERadiusSet, squared after post-stuff.
    float mafInnerRadius[kRadiusSetCount] = {};
    float mafInnerRadiusForCars[kRadiusSetCount] = {};
    float mafInnerRadiusToDespawn[kRadiusSetCount] = {};
    float mafOuterRadius[kRadiusSetCount] = {};
    float mafOuterRadiusForCars[kRadiusSetCount] = {};
    uint32_t mauLive[kHeatTypeCount] = {};
    uint32_t mauUnitCap[kModeCount][kHeatTypeCount] = {};
    float mfHeat = 0.0f;
    float mfDecayRate = 0.0f;
    // Entry 0 is 0, entries 1..4 the level thresholds, entry 5 the heat cap.
    float mafThresholdsOnFoot[6] = {};
    float mafThresholdsSaucer[6] = {};
    const float* mpActiveThresholds = mafThresholdsOnFoot;
    int32_t miHeatLevel = 0;
    int32_t miPendingHeatDownSound = -1;
    bool mbOrientDonutTowardMovement = false;
    CSoundArchetype* mapIncreaseSounds[4] = {};
    CSoundArchetype* mapDecreaseSounds[4] = {}; // index: the level dropped to
    CGameClockTimer mAvatarSeenHold;
    CGameClockTimer mLastAvatarSeen;
    CGameClockTimer mLastHeatAdded;
    CGameClockTimer mLastHeatLevelRise;
    CGameClockTimer mHeatDownSoundDelay;
    float mfLastAvatarSeenDelay = 0.2f;
    float mfLastHeatAddedDelay = 5.0f;
    float mfMinDelaySinceLastRise = 3.0f;
    float mfHeatDownSoundDelay = 3.0f;
    uint32_t mauSpawnAreaCursor[2] = {};
    SSpawnBreakInfo mVehicleBreak;
    SSpawnBreakInfo mBipedBreak;
    bool mbAvatarSeen = false;
    bool mbInCutscene = false;

    static unsigned int suSpawnNameCounter;
};
