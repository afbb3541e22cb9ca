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

private:
    int miHeatLevel = 0;
    static CHeatManager sInstance;
};
