#pragma once
// The heat (alert) level the player's mayhem raises, 0..4, and the spawning
// it drives. A least body: a heat level that tests set, and calls that go to the call trace.
class CHeatManager
{
public:
    static constexpr int kMaxHeatLevel = 4;

    static CHeatManager* Instance() { return &sInstance; }

    int GetHeatLevel() const { return miHeatLevel; }
    void SetHeatLevel(int level) { miHeatLevel = level; }
    void Update(float dt);
    void InitializeSpawnPoints();
    void BeginCutscene();
    void EndCutscene();
    // Squared outer spawn radius around the player.
    float GetOuterRadiusSqr(int player) const { return mfOuterRadius * mfOuterRadius; }
    void SetOuterRadius(float radius) { mfOuterRadius = radius; }

private:
    int miHeatLevel = 0;
    float mfOuterRadius = 100.0f;
    static CHeatManager sInstance;
};
