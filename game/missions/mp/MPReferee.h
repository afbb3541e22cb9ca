#pragma once
// The two-player referee: scores, timed rounds (competitive, won on points, or
// co-operative around a defended zone), kill and death scoring, capture-beacon
// pay and the respawn-point choice. All static; main thread only. Players are
// indexed 0 and 1 (the avatar's player id). Mission scripts drive it through
// the "mp" table (LuaLibMP.cpp) and learn results through callbacks.
#include <cstdint>

#include "engine/core/system/CallTrace.h"

class CGameOid;
class CMPBeacon;
struct luaL_Reg;
enum EInflictorType : int32_t;

class MPReferee
{
public:
    static constexpr int kMaxPlayers = 2;
    // Round-end and defend-zone callback names keep at most this many characters.
    static constexpr int kMaxCallbackLength = 63;

    // Game-mode entry points. Init registers the "mp" table in the current
    // script state and resets scores, outcomes, texts, kill points and the
    // respawn timer; Shutdown frees the respawn-point list.
    static void Init();
    static void Shutdown();
    // Forgets the capture beacons.
    static void OnLevelFlush();
    static void SystemTickUpdate() { Qorv::CallTrace::Record("MPReferee::SystemTickUpdate"); }
    static void PostCollideUpdate(float) { Qorv::CallTrace::Record("MPReferee::PostCollideUpdate"); }
    // Once per rendered frame with the frame's run time (it passes under a
    // report's simulation pause too): beacon pay, score texts, the round end.
    static void GameRunUpdate(float dt);

    // Scores a death while a round runs. The inflictor is a player index (0 or
    // 1) or negative for no player.
    static void ReportGameOidDying(CGameOid* victim, EInflictorType inflictor);

    // Beacon side. A beacon changed hands: while a round runs its archetype's
    // "Ownership points" leave the old owner (when 0 or above) and go to the new
    // one (when 0 or above). Owners are player indices, -1 for nobody.
    // The referee reads of every listed beacon (CMPBeacon::GetFirst/GetNext):
    // IsEnabled(), GetOwner(), GetOwnershipPoints() and GetPointsPerSecond()
    // (the archetype's values, 0 without one).
    static void ReportMPBeaconChangedOwnership(const CMPBeacon* beacon, int oldOwner, int newOwner);

    // Report side. The last round's outcome of a player (1 won, 0 tie, -1
    // lost); 0 for an index outside 0..1.
    static int GetPlayerOutcome(int player);
    // The player's points; 0 for an index outside 0..1.
    static float GetPlayerScore(int player);
    static bool IsRoundRunning();

    // Every field back to its start-up value, the respawn list freed.
    static void ResetForTests();

    // The "mp" rows, ending with a null entry. The script room installs them
    // at start-up; until then they are null and Init registers no table.
    static void SetFunctions(const luaL_Reg* rows) { spFunctions = rows; }
    static const luaL_Reg* GetFunctions() { return spFunctions; }

private:
    static inline const luaL_Reg* spFunctions = nullptr;
};
