#pragma once
// The heat (alert) level the player's mayhem raises, 0..4, and the spawning
// it drives. A least body: a heat level that tests set, and calls that go to the call trace.
#include <cstdint>

class CHeatManager
{
public:
    static constexpr int kMaxHeatLevel = 4;
    // The ids of its "PlayerSeen" and "PlayerNotSeen" events: the heat manager
    // is no game object, so they sit below every object's ids (high half 0).
    static constexpr uint64_t kPlayerSeenEventID = 0x50534545u;    // "PSEE"
    static constexpr uint64_t kPlayerNotSeenEventID = 0x504E5345u; // "PNSE"

    static CHeatManager* Instance() { return &sInstance; }

    int GetHeatLevel() const { return miHeatLevel; }
    void SetHeatLevel(int level) { miHeatLevel = level; }
    void Update(float dt);
    void InitializeSpawnPoints();
    void BeginCutscene();
    // The thresholds follow the avatar a player switched to (a CPlayer::EAvatarMode).
    void AdjustThresholdsForAvatar(int mode);
    void EndCutscene();
    // Squared outer spawn radius around the player.
    float GetOuterRadiusSqr(int player) const { return mfOuterRadius * mfOuterRadius; }
    void SetOuterRadius(float radius) { mfOuterRadius = radius; }
    // Whether some human sees a player; a change sends "PlayerSeen" or "PlayerNotSeen".
    void SetPlayerSeen(bool seen);
    // An AI actor identified a player's avatar (traced until the heat comes).
    void NoteAvatarSeen();
    bool IsPlayerSeen() const { return mbPlayerSeen; }
    // Set when a player respawns; the spawning reads and clears it.
    void SetPlayerRespawned();
    bool HasPlayerRespawned() const { return mbPlayerRespawned; }
    void ClearPlayerRespawned() { mbPlayerRespawned = false; }

    // ---- what the AI human needs until the heat comes ----
    // Heat that a human's surprise or flight adds (traced, summed).
    void AddHeat(float amount);
    float GetAddedHeat() const { return mfAddedHeat; }
    void ResetAddedHeat() { mfAddedHeat = 0.0f; }

private:
    float mfAddedHeat = 0.0f;
    int miHeatLevel = 0;
    float mfOuterRadius = 100.0f;
    bool mbPlayerSeen = false;
    bool mbPlayerRespawned = false;
    static CHeatManager sInstance;
};
