#pragma once
// The referee's state and the operations of its "mp" rows. Private to the
// referee's room (MPReferee.cpp, LuaLibMP.cpp).
#include <cstdint>

#include "game/missions/mp/MPReferee.h"
#include "game/world/CDistanceListener.h"

class CHudText;
class CHudTimer;
class CObGroup;
class CPlacedLocatable;
class CTriggerZone;

namespace MPRefereeState {

enum EKillClass : int
{
    kKillCivilian = 0,
    kKillLocalHeat = 1,
    kKillEliteHeat = 2,
    kKillMilitary = 3,
    kKillMilitaryVehicle = 4,
    kKillClassCount = 5,
};

constexpr uint32_t kRespawnPointHoldMs = 3000;
// Closer than this (squared) to the other player a respawn point is not chosen.
constexpr float kRespawnExclusionSq = 4.0f;

struct SState
{
    float mafScores[MPReferee::kMaxPlayers] = {0.0f, 0.0f};
    // Per local player; they turn null when the object goes.
    CGameObjectListenerHelper<CHudText> maScoreTexts[MPReferee::kMaxPlayers];
    float mafLastShownScores[MPReferee::kMaxPlayers] = {-1.0f, -1.0f};
    int maiOutcomes[MPReferee::kMaxPlayers] = {0, 0};
    bool mbRoundRunning = false;
    int miRoundDuration = 60;
    int miRoundWarningTime = 10;
    CGameObjectListenerHelper<CHudTimer> mRoundTimer;
    float mfManualRoundTimer = 60.0f;
    int miTimerElapseOutcome = 0;
    bool mbRoundEndForced = false;
    int miForcedOutcome = 0;
    char macRoundEndCallback[MPReferee::kMaxCallbackLength + 1] = {};
    bool mbCoopMode = false;
    CGameObjectListenerHelper<CTriggerZone> mDefendZone;
    uint32_t muPlayersInDefendZone = 0;
    char macDefendZoneCallback[MPReferee::kMaxCallbackLength + 1] = {};
    int maiKillPoints[kKillClassCount] = {0, 0, 0, 0, 0};
    int miPlayerKillPoints = 0;
    int miDeathPoints = 0;
    // Owned ("MPReferee" token); not owned points.
    int miRespawnCount = 0;
    int miRespawnCapacity = 0;
    CPlacedLocatable** mapRespawnPoints = nullptr;
    const CPlacedLocatable* mpLastRespawnPoint = nullptr;
    uint32_t muRespawnTimerStart = 0;
    uint32_t muRespawnTimerDuration = kRespawnPointHoldMs;
    int miDifficulty = 0;
    int miTimeIndex = 0;
};

SState& Get();

// Players the game has, at most two.
int NumPlayers();
// Copies at most 63 characters; null clears.
void SetCallbackName(char (&out)[MPReferee::kMaxCallbackLength + 1], const char* name);
// In co-op mode 0 becomes -1; otherwise negative becomes 0 and above the
// player count becomes 1.
void NormaliseElapseOutcome();
void StartRound();
// Leaves the old zone's events; a new one is enabled and listened to.
void SetCoopDefendZone(CTriggerZone* zone);
// Frees the list; a group makes a new one of its placed-locatable members.
void SetRespawnPoints(CObGroup* group);
// The chosen point (null when none), which becomes its player's alien respawn point.
CPlacedLocatable* SelectNearestRespawnPoint();
// Every field back to its start-up value; the respawn list freed.
void Reset();
// The points of a kill class name; null for a name that is none.
int* KillPoints(const char* className);

} // namespace MPRefereeState
