#pragma once
// The missions of the game. A least body: it knows no missions (story
// missions can be added by tests with their "Mission Sequence"), mission
// objects are not made, and its level hooks go to the call trace.
class CGameOidProp;

class CMissionManager
{
public:
    static constexpr unsigned int kNoMission = 0xFFFF;
    static constexpr unsigned int kMaxStoryMissions = 32;

    static void Init();
    static void PreLoadStream(bool full);
    static void PreInitPlacedObjects();
    static void PostInitPlacedObjects();
    static void PostLevelLoad(bool full);
    static void FlushLevel(bool full);
    static void SystemTickUpdate();
    static void SetAutosaveOnCompletion(bool on);
    static bool GetAutosaveOnCompletion() { return sbAutosaveOnCompletion; }

    // The story mission of that name (case-insensitive), or kNoMission.
    static unsigned int FindStoryMissionByName(const char* name);
    // Whether the story mission's object exists in the level; its sequence number.
    static bool StoryMissionExists(unsigned int index);
    static int GetStoryMissionSequence(unsigned int index);

    // Tests: a known story mission, with its object present or not. False when full.
    static bool AddStoryMission(const char* name, int sequence, bool objectExists);
    static void ClearStoryMissions();
    // Whether a mission runs, and whether it fails when the player dies. The
    // least body runs none unless a test sets one.
    static bool IsInAMission() { return sbInAMission; }
    static bool IsMissionFailOnDeath() { return sbInAMission && sbFailOnDeath; }
    static void SetCurrentMission(bool inMission, bool failOnDeath)
    {
        sbInAMission = inMission;
        sbFailOnDeath = failOnDeath;
    }
    // The running mission is to fail (on the next mission tick).
    static void RequestFailCurrentMission();
    // Keeps a spawn that goes when the mission ends. False when it is
    // refused: the caller must not keep the object. The least body keeps
    // nothing; the call goes to the call trace.
    static bool AddMissionSpawn(CGameOidProp* prop);
    static unsigned int GetNumStoryMissionsCompleted() { return suStoryMissionsCompleted; }
    static void SetNumStoryMissionsCompleted(unsigned int count) { suStoryMissionsCompleted = count; }

private:
    static bool sbAutosaveOnCompletion;
    static inline unsigned int suStoryMissionsCompleted = 0;
    static inline bool sbInAMission = false;
    static inline bool sbFailOnDeath = false;
};
