#pragma once
// Brings dead players back. Each local player's record runs a death: the
// death time ("Zeth" or "Saucer Death Time- Default"), then the respawn time,
// a fade of the player's view to "Death FadeOut Color" and back, and the
// respawn: as the alien at its respawn point or beside a landing pad (where
// the saucer drops it off), or in the saucer. The spot is cleared of props
// and the mech, and a destroyed saucer comes back. In a mission that fails on
// death the record is held for the mission manager, which may force the
// respawn later. Timers stand still while a cutscene plays.
//
// The main game mode makes the instance after the players (Init, then
// AddLocalPlayer for each) and updates it every tick after them; Shutdown
// comes before the players go. Main thread only.
#include "framework/object/CPlacedLocatable.h"
#include "game/state/CPlayer.h"
#include "game/world/CDistanceListener.h"

namespace Qorv {
class Event;
struct Vector3;
} // namespace Qorv

class CLocalPlayer;

class CPlayerRespawnManager
{
public:
    static constexpr int kMaxRecords = 2;

    enum ERecordState : int
    {
        kStateAlive = 0,
        kStateDying = 1,
        kStateDeathEnd = 2,
        kStateRespawning = 3,
    };

    // One local player's death and respawn; its points are cleared when their
    // objects are destroyed.
    struct SLocalPlayer
    {
        CLocalPlayer* mpPlayer = nullptr;
        float mfTimer = 0.0f;                                          // seconds left in the state
        CGameObjectListenerHelper<CPlacedLocatable> mZethRespawnPoint; // may be a landing pad
        CGameObjectListenerHelper<CPlacedLocatable> mUfoRespawnPoint;
        ERecordState meState = kStateAlive;
        bool mbHeld = false;   // the mission manager took over after the death
        bool mbForced = false; // respawn at the next update, without fading out
    };

    CPlayerRespawnManager() = default;
    CPlayerRespawnManager(const CPlayerRespawnManager&) = delete;
    CPlayerRespawnManager& operator=(const CPlayerRespawnManager&) = delete;
    ~CPlayerRespawnManager();

    // Init makes the instance (no records, respawn mode 3); Shutdown deletes it.
    static void Init();
    static void Shutdown();
    static CPlayerRespawnManager* Instance() { return spInstance; }
    // A record for the player, listening to its "OnPlayerDeath"; false without
    // an instance or a player, or when the records are full.
    static bool AddLocalPlayer(CLocalPlayer* player);
    // The per-tick update; nothing before Init.
    static void Update(float dt);
    // "OnPlayerDeath": the sender's record starts dying.
    static void OnPlayerDeath(Qorv::Event& event, CPlayerRespawnManager* manager);

    // 0 respawns as the alien, 1 in the saucer; any other mode (3 at start)
    // lets the avatar that died decide.
    void SetRespawnMode(CPlayer::EAvatarMode mode) { meRespawnMode = mode; }
    CPlayer::EAvatarMode GetRespawnMode() const { return meRespawnMode; }
    // Mode 0 sets the alien's point, mode 1 the saucer's (null clears); other
    // modes and players without a record are ignored.
    void SetRespawnPoint(int playerIndex, CPlayer::EAvatarMode mode, CPlacedLocatable* point);
    // Respawn mode 3 and no points.
    void ResetPlayerSpawning();
    // Every dead player respawns at the next update, without fading out.
    void ForcePlayerRespawn();

    int GetNumRecords() const { return miNumRecords; }
    // Record i, or null.
    const SLocalPlayer* GetRecord(int i) const { return i >= 0 && i < miNumRecords ? &maRecords[i] : nullptr; }

    // Box half-size around the respawn spot in which props die, and the
    // squared distance within which the mech is sent back.
    static constexpr float kClearHalfSize = 2.0f;
    static constexpr float kMechClearDistanceSqr = 20.25f;
    static constexpr unsigned int kMaxClearedPerType = 32;

private:
    static void _onPlayerDeathEvent(Qorv::Event& event, void* manager);
    void _update(float dt);
    // The view has faded out: every respawning record fades back in and respawns.
    void _onFadeOutDone();
    void _respawnPlayer(SLocalPlayer& record);
    void _respawnAsZeth(SLocalPlayer& record);
    void _respawnAsUFO(SLocalPlayer& record);
    void _respawnUFO();
    void _clearRespawnArea(const Qorv::Vector3& pos);

    SLocalPlayer maRecords[kMaxRecords];
    int miNumRecords = 0;
    CPlayer::EAvatarMode meRespawnMode = CPlayer::kAvatarModeNone;

    static CPlayerRespawnManager* spInstance;

    class FadeOutAgent; // tells the instance of the end of a fade-out
};
