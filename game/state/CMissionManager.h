#pragma once
// The missions of the loaded level. The manager owns one mission object per
// mission definition of the level's sequence, knows which mission runs and which story
// mission comes next, and which mission triggers may be offered. A start
// asks the player (confirm box), fades to black and reloads the placed
// instances; the current indices survive that reload's flush, and the set-up
// after it starts the mission. Complete and fail requests are carried out on
// the system tick; the end of a mission calls the scripts, cleans up what the
// mission made and returns to the open world without a reload. The game's
// level hooks call it at every load step. Main thread only.
//
// The data and RequestFailCurrentMission are defined in
// state/CMissionManagerData.cpp for the rooms below the missions; the rest
// with the missions.
#include <cstdint>

#include "game/state/MissionType.h"

class CConversation;
class CDistanceListener;
class CGameObject;
class CGameOidProp;
class CHealthListener;
class CMission;
class CMissionSequence;
class CMissionTrigger;
class CObjectiveManager;
class CMPMission;
class CSideMission;
class CSimpleTimer;
class CStoryMission;
class CVisualObject;

namespace Qorv {
class Event;
}

class CMissionManager
{
public:
    static constexpr unsigned int kNoMission = 0xFFFF;
    static constexpr unsigned int kMaxEventIDs = 100;
    static constexpr unsigned int kMaxSpawns = 50;
    static constexpr unsigned int kMaxTimers = 30;
    static constexpr unsigned int kMaxHealthListeners = 40;
    static constexpr unsigned int kMaxConversations = 30;
    static constexpr unsigned int kMaxVisualObjects = 30;
    static constexpr unsigned int kMaxDistanceListeners = 10;
    static constexpr unsigned int kStateSize = 16;
    static constexpr float kStartFadeSeconds = 0.5f;

    // ---- Level hooks ----
    static void Init();
    static void PreLoadStream(bool full);
    // The loaded level's sequence (its constructor calls this while the
    // stream loads); null when the level has none.
    static void SetMissionSequence(CMissionSequence* sequence) { spSequence = sequence; }
    static CMissionSequence* GetMissionSequence() { return spSequence; }
    static void PreInitPlacedObjects();
    static void PostInitPlacedObjects();
    static void PostLevelLoad(bool full);
    static void FlushLevel(bool full);
    static void SystemTickUpdate();

    // ---- Requests ----
    // Starts without asking; nothing while a mission runs.
    static void RequestStartMission(Mission::EType type, unsigned int index);
    // The current mission starts again through a reload.
    static void RequestRestartCurrentMission();
    static void RequestCompleteCurrentMission();
    static void RequestFailCurrentMission();
    // Kind 1..3 sets only that kind's index; kind 0 clears all three. Clears the mission state.
    static void SetCurrentMission(Mission::EType type, unsigned int index);
    // Tests: a mission runs (story index 0, no mission object) or none.
    static void SetCurrentMission(bool inMission, bool failOnDeath);
    static void SetFailLockedOut(bool on) { sbFailLockedOut = on; }
    static void SetFailOnPlayerDeath(bool on) { sbFailOnDeath = on; }
    static bool IsMissionFailOnDeath() { return IsInAMission() && sbFailOnDeath; }
    static void SetAutosaveOnCompletion(bool on);
    static bool GetAutosaveOnCompletion() { return sbAutosaveOnCompletion; }
    // Stores at most 15 characters; calls "OnMissionState_<name>" with the whole name.
    static void RequestSetCurrentMissionState(const char* name);
    static const char* GetCurrentMissionState() { return sacMissionState; }

    // ---- Queries ----
    static bool IsInAMission() { return siCurrentStory >= 0 || siCurrentSide >= 0 || siCurrentMP >= 0; }
    static bool IsInAStoryMission() { return siCurrentStory >= 0; }
    static bool IsInASideMission() { return siCurrentSide >= 0; }
    static bool IsInAMPMission() { return siCurrentMP >= 0; }
    static bool IsStartFadeRunning() { return sbStartFade; }
    static bool IsRestartPending() { return sbRestartPending; }
    static CMission* GetCurrentMission();
    // The running mission's objective manager (its definition's "Objective Manager"); null when none runs.
    static CObjectiveManager* GetObjectives();
    static int GetCurrentMissionIndex();
    static const char* GetCurrentMissionName();
    // Null for kind 0 or above 3, without a sequence, or past the kind's count.
    static CMission* GetMission(Mission::EType type, unsigned int index);
    static CSideMission* GetSideMission(unsigned int index);
    static unsigned int GetNumStoryMissionsCompleted() { return static_cast<unsigned int>(siStoryProgress); }
    static void SetNumStoryMissionsCompleted(unsigned int count) { siStoryProgress = static_cast<int>(count); }
    static bool IsStoryLocked() { return sbStoryLocked; }
    // Index of the first mission of that kind so named (case ignored); -1 without a sequence,
    // for a null or empty name, or when none matches.
    static int FindStoryMissionByName(const char* name);
    static int FindSideMissionByName(const char* name);
    static int FindMPMissionByName(const char* name);
    // True with kind and index when the trigger is a mission's; else kind 0, index -1.
    static bool FindMissionFromTrigger(Mission::EType& type, int& index, const CMissionTrigger* trigger);
    // A story "Mission Sequence" number as the save slot's title number.
    static unsigned int SequenceToID(unsigned int sequence);

    // ---- Offer ----
    static void TriggerBodyEntered(const CMissionTrigger* trigger);
    static void ConfirmBoxCallback(void* manager, bool yes);

    // One mission object per definition in the sequence (the old ones go).
    static void CreateMissions();

    // ---- World from progress ----
    static void ManageTriggers();
    static void ManageGroups();

    // ---- Mission-scoped objects: cleaned up when the mission ends ----
    // False (logged) when the list is full: the caller must not make the object.
    static bool AddMissionEventID(uint64_t id);
    static void RemoveMissionEventID(uint64_t id);
    static bool AddMissionSpawn(CGameOidProp* prop);
    static bool AddMissionTimer(CSimpleTimer* timer);
    static bool AddMissionHealthListener(CHealthListener* listener);
    static unsigned int GetMissionEventIDCount() { return suEventIDs; }
    static unsigned int GetMissionSpawnCount() { return suSpawns; }
    static unsigned int GetMissionTimerCount() { return suTimers; }
    static unsigned int GetMissionHealthListenerCount() { return suHealthListeners; }
    static bool AddMissionVisualObject(CVisualObject* object);
    static bool AddMissionDistanceListener(CDistanceListener* listener);
    // Watched through its end event, which takes it off the list.
    static bool AddMissionConversation(CConversation* conversation);
    // Empties the conversation list, then keeps the conversation playing now, if any.
    static void ClearQueuedMissionConversations();
    static void EndMissionConvCallback(Qorv::Event& event, void* conversation);
    static unsigned int GetMissionVisualObjectCount() { return suVisualObjects; }
    static unsigned int GetMissionDistanceListenerCount() { return suDistanceListeners; }
    static unsigned int GetMissionConversationCount() { return suConversations; }

    // ---- Flow (public for the script library) ----
    static void EndCurrentMission(const char* result);
    static void ExitCurrentMission();
    static void EnterOpenWorld();
    static void LoadLuaScript();
    // A kept object was destroyed: it leaves the first list its class names.
    static void ForgetObject(CGameObject* object);
    // Tests: the start fade has ended.
    static void MissionStartFadeoutDone();

private:
    static void _resetProgress();
    static void _destroyMissions();
    static void _repointMissions();
    static void _setLevelProgressionFromInventory();
    static int _getStartingStoryMission();
    static int _findNextEnabledStoryMission();
    static void _chooseStartingMission();
    static void _confirmStartMission(Mission::EType type, int index);
    static void _beginStartFade();
    static void _doFailCurrentMission();
    static void _exitConversations();
    static void _exitPlayerState();
    static void _loadScript(const void* script, const char* role);
    static int _findConversation(const CConversation* conversation);
    static void _doCompleteCurrentMission();
    static bool _isMultiplayer();
    static unsigned int _storyCount();
    static unsigned int _sideCount();
    static unsigned int _mpCount();

    static inline CMissionSequence* spSequence = nullptr;
    static inline CStoryMission* sapStory[8] = {};
    static inline CSideMission* sapSide[50] = {};
    static inline CMPMission* sapMP[20] = {};
    static inline int siCurrentStory = -1;
    static inline int siCurrentSide = -1;
    static inline int siCurrentMP = -1;
    static inline int siStoryProgress = 0;
    static inline char sacMissionState[kStateSize] = {};
    static inline CMission* spPendingMission = nullptr;
    static inline bool sbFailLockedOut = false;
    static bool sbAutosaveOnCompletion;
    static inline bool sbFailOnDeath = false;
    static inline bool sbRestartPending = false;
    static inline bool sbCompleteRequest = false;
    static inline bool sbFailRequest = false;
    static inline bool sbFullLoad = false;
    static inline bool sbStartFade = false;
    static inline bool sbStoryLocked = false;
    static inline uint64_t sauEventIDs[kMaxEventIDs] = {};
    static inline unsigned int suEventIDs = 0;
    static inline CGameOidProp* sapSpawns[kMaxSpawns] = {};
    static inline unsigned int suSpawns = 0;
    static inline CSimpleTimer* sapTimers[kMaxTimers] = {};
    static inline unsigned int suTimers = 0;
    static inline CHealthListener* sapHealthListeners[kMaxHealthListeners] = {};
    static inline unsigned int suHealthListeners = 0;
    static inline CVisualObject* sapVisualObjects[kMaxVisualObjects] = {};
    static inline unsigned int suVisualObjects = 0;
    static inline CDistanceListener* sapDistanceListeners[kMaxDistanceListeners] = {};
    static inline unsigned int suDistanceListeners = 0;
    // A conversation can go with its level or its language file while listed:
    // its handle says whether it is still there.
    struct SConversationEntry
    {
        CConversation* mpConversation;
        uint32_t muHandle;
        uint64_t muEndEventID;
    };
    static inline SConversationEntry saConversations[kMaxConversations] = {};
    static inline unsigned int suConversations = 0;
};
